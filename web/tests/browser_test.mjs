// The page in headless Chromium against the native build, byte for byte:
//
//   node web/tests/browser_test.mjs --site build-web/site --build build [--cases N] [--seed S]
//
// - every example, and N generated inputs (from the seed S on, written by the native build's
//   write_generated_inputs), opened through the URL contract (index.html#input=...): the texts of
//   #stdout and #stderr and of #status must be what build/relalg prints and returns for the same
//   input file; for output that is not UTF-8, data-percent-encoded must hold its exact bytes; the
//   output file offered for download must be relalg's output file;
// - inputs whose bytes a text box would change (CR LF, a byte-order mark, bytes that are not
//   UTF-8, "%" and "#", no final line feed);
// - the SQL tab against build/relalg-sql in each dialect;
// - a click on a node of the tree of calls shows its table's first rows;
// - the places messages point at are marked in the editor;
// - an input edited in the editor runs with Ctrl+Enter, and the share link holds it;
// - an example chosen from the list, and a file opened with "Open…".
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import {
  launch, openWithInput, percentEncode, readConsole, runByFragment, serve, waitForRun,
} from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string', default: 'build-web/site' },
    build: { type: 'string', default: 'build' },
    cases: { type: 'string', default: '300' },
    seed: { type: 'string', default: '1' },
  },
});
const repository = resolve(new URL('../..', import.meta.url).pathname);
const site = resolve(options.site);
const relalg = resolve(options.build, 'relalg');
const relalgSql = resolve(options.build, 'relalg-sql');
const writeInputs = resolve(options.build, 'tests/write_generated_inputs');
const work = mkdtempSync(join(tmpdir(), 'relalg-web-test-'));

// relalg's environment variables are left out, as the page runs with none of them.
const environment = Object.fromEntries(
  Object.entries(process.env).filter(([name]) => !name.startsWith('RELALG_')));

// What the command line prints for the input, run as `relalg input.txt output.txt`.
function native(bytes) {
  writeFileSync(join(work, 'input.txt'), bytes);
  rmSync(join(work, 'output.txt'), { force: true });
  const run = spawnSync(relalg, ['input.txt', 'output.txt'], { cwd: work, env: environment });
  let output = Buffer.alloc(0);
  try {
    output = readFileSync(join(work, 'output.txt'));
  } catch {
    // none written
  }
  return { stdout: run.stdout, stderr: run.stderr, status: run.status, output };
}

function nativeSql(bytes, dialect) {
  writeFileSync(join(work, 'input.txt'), bytes);
  const run = spawnSync(relalgSql, ['--dialect', dialect, 'input.txt'], { cwd: work, env: environment });
  return { script: run.stdout, stderr: run.stderr, status: run.status };
}

const strict = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const lenient = new TextDecoder('utf-8', { ignoreBOM: true });

// Why the element's text (and exact bytes) differ from what relalg wrote; null when they agree.
function elementDiffers(name, element, bytes) {
  let exact = null;
  try {
    exact = strict.decode(bytes);
  } catch {
    // not UTF-8: the element's text is the lenient decoding, its attribute the bytes
  }
  if (exact !== null) {
    if (element.percentEncoded !== null) return `${name}: data-percent-encoded set for UTF-8 output`;
    if (element.text !== exact) return `${name}: ${JSON.stringify(element.text)} instead of ${JSON.stringify(exact)}`;
    return null;
  }
  if (element.percentEncoded !== percentEncode(bytes)) {
    return `${name}: data-percent-encoded ${element.percentEncoded} instead of ${percentEncode(bytes)}`;
  }
  if (element.text !== lenient.decode(bytes)) return `${name}: text is not the UTF-8 decoding`;
  return null;
}

function consoleDiffers(page, expected) {
  const problems = [
    elementDiffers('stdout', page.stdout, expected.stdout),
    elementDiffers('stderr', page.stderr, expected.stderr),
    page.status === String(expected.status) ? null : `status ${page.status} instead of ${expected.status}`,
  ].filter((problem) => problem !== null);
  return problems.length ? problems.join('\n') : null;
}

// The bytes behind the page's "Output file" link.
async function downloadedOutput(page) {
  const bytes = await page.evaluate(async () => {
    const response = await fetch(document.getElementById('download').href);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  });
  return Buffer.from(bytes);
}

let server;
let browser;
const pageErrors = [];

async function newPage() {
  const page = await browser.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  return page;
}

before(async () => {
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
  assert.deepEqual(pageErrors, [], 'the page threw');
});

const examples = readdirSync(join(repository, 'examples')).filter((name) => name.endsWith('.txt')).sort();

test('every example through the link gives relalg\'s output, messages, status and output file', async () => {
  const page = await newPage();
  for (const name of examples) {
    const bytes = readFileSync(join(repository, 'examples', name));
    const expected = native(bytes);
    const shown = await openWithInput(page, server.url, bytes);
    assert.equal(consoleDiffers(shown, expected), null, name);
    assert.ok(Buffer.compare(await downloadedOutput(page), expected.output) === 0, `${name}: output file`);
    assert.equal(Buffer.compare(Buffer.from(shown.stdout.text), readFileSync(join(repository, 'examples', name.replace(/\.txt$/, '.stdout')))), 0, `${name}: .stdout`);
  }
  await page.close();
});

test('generated inputs through the link\'s fragment give relalg\'s bytes', async () => {
  const count = Number(options.cases);
  const first = Number(options.seed);
  const folder = join(work, 'generated');
  const written = spawnSync(writeInputs, [String(first), String(count), folder]);
  assert.equal(written.status, 0, written.stderr.toString());
  const page = await newPage();
  await page.goto(`${server.url}index.html#input=`);
  await waitForRun(page, 0);
  const failures = [];
  for (let seed = first; seed < first + count; ++seed) {
    const bytes = readFileSync(join(folder, `${seed}.txt`));
    const expected = native(bytes);
    const shown = await runByFragment(page, bytes);
    let problem = consoleDiffers(shown, expected);
    if (problem === null && seed % 10 === 0 && Buffer.compare(await downloadedOutput(page), expected.output) !== 0) {
      problem = 'the output file differs';
    }
    if (problem !== null) failures.push(`seed ${seed}: ${problem}`);
  }
  await page.close();
  assert.deepEqual(failures.slice(0, 5), [], `${failures.length} of ${count} inputs differ`);
});

// Inputs a text box or a link would change if the page did not keep the bytes.
const awkwardInputs = [
  ['CR LF line ends', 'project(emp,name)\r\n\r\nemp(id int,name text)\r\n1,ann\r\n2,bob\r\n'],
  ['a byte-order mark', '\uFEFFselect(emp,true)\n\nemp(id int)\n1\n'],
  ['bytes that are not UTF-8 in the result', Buffer.from('select(t,true)\n\nt(a text)\n\xff\xfe,x\nok\n', 'latin1')],
  ['a lone CR inside a value', 'select(t,true)\n\nt(a text)\nx\ry\n'],
  ['"%", "#" and "&" in values', 'select(t,EQ(a,%41#&))\n\nt(a text)\n%41#&\n%\n'],
  ['no final line feed', 'select(t,true)\n\nt(a text)\nlast'],
  ['an empty input', ''],
  ['UTF-8 beyond ASCII and a tab', 'select(t,NEQ(a,é))\n\nt(a text)\né\nü\tx\n日本\n'],
  ['an error past the query window',
    'union(emp,union(emp,union(emp,union(emp,union(emp,union(emp,union(emp,selct(emp,true))))))))\n\nemp(id int)\n1\n'],
];

test('awkward bytes reach the engine unchanged', async () => {
  const page = await newPage();
  for (const [label, input] of awkwardInputs) {
    const bytes = Buffer.from(input);
    const shown = await openWithInput(page, server.url, bytes);
    assert.equal(consoleDiffers(shown, native(bytes)), null, label);
  }
  await page.close();
});

test('the README\'s example link, typed as it stands', async () => {
  const page = await newPage();
  await page.goto(`${server.url}index.html#input=R%0A%0AR(a%20int)%0A1%0A`);
  await waitForRun(page, 0);
  const shown = await readConsole(page);
  assert.equal(consoleDiffers(shown, native(Buffer.from('R\n\nR(a int)\n1\n'))), null);
  assert.equal(shown.stdout.text, 'R(a int)\n1\n');
  await page.close();
});

test('the SQL tab shows relalg-sql\'s script in each dialect', async () => {
  const page = await newPage();
  for (const name of ['quick-start.txt', 'intersect-join.txt', 'select-conditions.txt']) {
    const bytes = readFileSync(join(repository, 'examples', name));
    await openWithInput(page, server.url, bytes);
    await page.click('[data-tab=sql]');
    for (const dialect of ['sqlite', 'duckdb', 'postgres']) {
      await page.select('#dialect', dialect);
      await page.waitForFunction((d) => document.body.dataset.sql === d, {}, dialect);
      const script = await page.$eval('#sql-script', (element) => element.textContent);
      const expected = nativeSql(bytes, dialect);
      assert.equal(expected.status, 0);
      assert.equal(script, expected.script.toString(), `${name} ${dialect}`);
    }
  }
  // A refusal shows relalg-sql's message.
  const refused = Buffer.from('union(a,b)\n\na(x int)\n1\n\nb(x int,y int)\n1,2\n');
  await openWithInput(page, server.url, refused);
  await page.select('#dialect', 'sqlite');
  await page.click('[data-tab=sql]');
  await page.waitForFunction(() => document.body.dataset.sql === 'sqlite' && !document.getElementById('sql-stderr').hidden);
  assert.equal(await page.$eval('#sql-stderr', (element) => element.textContent), nativeSql(refused, 'sqlite').stderr.toString());
  await page.close();
});

test('a click on a call in the tree shows the first rows of its table and marks the call', async () => {
  const page = await newPage();
  await openWithInput(page, server.url, readFileSync(join(repository, 'examples/quick-start.txt')));
  await page.click('[data-tab=tree]');
  const nodes = await page.$$eval('#tree g.call', (groups) => groups.map((g) => g.dataset.result));
  assert.deepEqual(nodes.sort(), ['tabl_1', 'tabl_2']);
  assert.deepEqual(await page.$$eval('#tree g.table text', (texts) => texts.map((t) => t.textContent)), ['emp  3 rows']);
  const shownRows = () => page.$eval('#node-rows', (box) => ({
    caption: box.querySelector('caption')?.textContent,
    rows: Array.from(box.querySelectorAll('tbody tr'), (tr) => Array.from(tr.cells, (td) => td.textContent).join(',')),
  }));
  await page.click('#tree g.call[data-result=tabl_1]');
  assert.deepEqual(await shownRows(), { caption: 'tabl_1(id int,name text,dept text)', rows: ['1,ann,sales', '3,cid,sales'] });
  assert.equal(await page.$eval('.rl-mark-call', (mark) => mark.textContent), 'select(emp,EQ(dept,sales))');
  await page.click('#tree g.call[data-result=tabl_2]');
  assert.deepEqual(await shownRows(), { caption: 'tabl_2(name text)', rows: ['ann', 'cid'] });

  // More rows than are kept: the first 20 in row order, then how many more.
  let rows = 'n(v int)\n';
  for (let i = 1; i <= 30; ++i) rows += `${i}\n`;
  await openWithInput(page, server.url, Buffer.from(`select(n,true)\n\n${rows}`));
  await page.click('[data-tab=tree]');
  await page.click('#tree g.call[data-result=tabl_1]');
  const many = await shownRows();
  assert.equal(many.rows.length, 21);
  assert.deepEqual(many.rows.slice(0, 3), ['1', '10', '11']);
  assert.equal(many.rows[20], '… 10 more rows');
  await page.close();
});

test('the places messages point at are marked in the editor, also on a later line', async () => {
  const page = await newPage();
  const cases = [
    ['selct(emp,true)\n\nemp(id int)\n1\n', 'rl-mark-error', 'selct'],
    ['union(emp,\nselct(emp,true))\n\nemp(id int)\n1\n', 'rl-mark-error', 'selct'],
    [awkwardInputs.at(-1)[1], 'rl-mark-error', 'selct'],
    ['select(emp,EQ(dpt,1))\n\nemp(id int,dpt2 text)\n1,x\n', 'rl-mark-warning', null],
  ];
  for (const [input, kind, text] of cases) {
    await openWithInput(page, server.url, Buffer.from(input));
    const marked = await page.$$eval(`.${kind}`, (marks) => marks.map((mark) => mark.textContent));
    assert.ok(marked.length > 0, `${JSON.stringify(input)}: no ${kind}`);
    if (text !== null) assert.deepEqual(marked, [text], JSON.stringify(input));
    const messages = await page.$$eval('#diagnostics .diagnostic', (blocks) => blocks.map((b) => b.textContent).join('\n') + '\n');
    assert.equal(messages, native(Buffer.from(input)).stderr.toString());
  }
  await page.close();
});

test('keywords are highlighted only where relalg reads them as keywords', async () => {
  const page = await newPage();
  await openWithInput(page, server.url, Buffer.from('project(select(emp,AND(EQ(a,select),true)),a)\n\nemp(a text)\nselect\n'));
  assert.deepEqual(await page.$$eval('.rl-operator', (spans) => spans.map((s) => s.textContent)), ['project', 'select']);
  assert.deepEqual(await page.$$eval('.rl-condition', (spans) => spans.map((s) => s.textContent)), ['AND', 'EQ']);
  assert.deepEqual(await page.$$eval('.rl-truth', (spans) => spans.map((s) => s.textContent)), ['true']);
  assert.deepEqual(await page.$$eval('.rl-table', (spans) => spans.map((s) => s.textContent)), ['emp']);
  await page.close();
});

test('an edited input runs with Ctrl+Enter and its share link opens the same input', async () => {
  const page = await newPage();
  const original = Buffer.from('\uFEFFproject(emp,name)\r\n\r\nemp(id int,name text)\r\n1,\xff\r\n', 'latin1');
  // The share link of an input as given keeps its bytes, CR LF and all.
  const given = await openWithInput(page, server.url, original);
  await page.click('#share');
  const link = await page.$eval('#share-link', (field) => field.value);
  assert.equal(link, `${server.url}index.html#input=${percentEncode(original)}`);
  const reopened = await newPage();
  await reopened.goto(link);
  await waitForRun(reopened, 0);
  assert.deepEqual(await readConsole(reopened), given);

  // Typed into the editor: the run and the link use the editor's text.
  await page.bringToFront();  // a page in the background draws no frames, and a click waits for one
  await page.click('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('select(t,GT(a,b))\n\nt(a text)\na\nc\n');
  const runs = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.keyboard.down('Control');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Control');
  await waitForRun(page, runs);
  const typed = Buffer.from('select(t,GT(a,b))\n\nt(a text)\na\nc\n');
  const edited = await readConsole(page);
  assert.equal(consoleDiffers(edited, native(typed)), null);
  await page.click('#share');
  const editedLink = await page.$eval('#share-link', (field) => field.value);
  assert.equal(editedLink, `${server.url}index.html#input=${percentEncode(typed)}`);
  await reopened.bringToFront();
  await reopened.goto('about:blank');
  await reopened.goto(editedLink);
  await waitForRun(reopened, 0);
  assert.deepEqual(await readConsole(reopened), edited);
  await reopened.close();
  await page.close();
});

test('an example chosen from the list and a file opened from the disk run as they are', async () => {
  const page = await newPage();
  await openWithInput(page, server.url, Buffer.from('R\n\nR(a int)\n1\n'));
  const listed = await page.$$eval('#examples option', (options) => options.map((o) => o.value).filter(Boolean));
  assert.deepEqual([...listed].sort(), examples);
  let before = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.select('#examples', 'union-minus.txt');
  await waitForRun(page, before);
  assert.equal(consoleDiffers(await readConsole(page), native(readFileSync(join(repository, 'examples/union-minus.txt')))), null);
  assert.equal(await page.evaluate(() => location.hash), '', 'the link\'s input is left behind');

  const path = join(work, 'opened.txt');
  const bytes = Buffer.from('minus(a,b)\r\n\r\na(x text)\r\n1\r\n2\r\n\r\nb(x text)\r\n2\r\n');
  writeFileSync(path, bytes);
  const chooser = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  before = await page.evaluate(() => Number(document.body.dataset.runs));
  await chooser[0].accept([path]);
  await waitForRun(page, before);
  assert.equal(consoleDiffers(await readConsole(page), native(bytes)), null);
  await page.close();
});
