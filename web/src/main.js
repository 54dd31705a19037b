// The page: an input file in the editor, run by the engine in a worker; the result as a table,
// the diagnostics as relalg writes them, the tree of calls, the SQL script, the output file.
//
// The contract for scripts (kept in the README): opening index.html#input=<the input file,
// percent-encoded> loads that input and runs it, and so does a later change of the fragment.
// Once the run has ended, the elements #stdout and #stderr hold as their text what relalg would
// have printed on standard output and standard error, decoded as UTF-8, and #status its exit
// status; #status is empty while a run is under way and is written last. Where an output is not
// UTF-8, its element also has the attribute data-percent-encoded with its exact bytes.
import { createEditor } from './editor.js';
import { drawTree } from './tree.js';
import {
  decodeText, diagnostics, editorPosition, encodeText, exactText, percentDecode, percentEncode,
  queryBytes,
} from './bytes.js';

const SHOWN_RESULT_ROWS = 500;
const $ = (id) => document.getElementById(id);

// --- The engine ------------------------------------------------------------------------------

const worker = new Worker('worker.js');
let nextRequest = 1;
const waiting = new Map();
let engineReady;
const ready = new Promise((resolve) => { engineReady = resolve; });

worker.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'ready') {
    engineReady(message.keywords);
  } else if (message.type === 'failed') {
    showFailure(`The engine could not be loaded: ${message.message}`);
  } else if (message.type === 'stopped') {
    waiting.delete(message.id);
    document.body.dataset.state = 'stopped';
    showFailure(`The engine stopped (${message.message}); reload the page to run again.`);
  } else {
    waiting.get(message.id)(message);
    waiting.delete(message.id);
  }
};
worker.onerror = (event) => showFailure(`The engine could not be loaded: ${event.message || 'an error'}`);

function ask(request) {
  return new Promise((resolve) => {
    const id = nextRequest++;
    waiting.set(id, resolve);
    worker.postMessage({ ...request, id });
  });
}

function showFailure(text) {
  $('run-info').textContent = text;
  $('run-info').classList.add('failed');
}

// --- The input ------------------------------------------------------------------------------

// The bytes the page runs: as given until the editor's text is edited, then that text in UTF-8.
const input = { bytes: new Uint8Array(0), edited: false };

const editor = createEditor($('editor'), {
  onRun: () => run(),
  onEdit: () => {
    input.edited = true;
    $('share-box').hidden = true;
  },
});
ready.then((keywords) => editor.setKeywords(keywords));

function setInput(bytes) {
  input.bytes = bytes;
  input.edited = false;
  editor.setText(decodeText(bytes));
}

function currentInput() {
  if (input.edited) {
    input.bytes = encodeText(editor.text());
    input.edited = false;
  }
  return input.bytes;
}

// --- Running --------------------------------------------------------------------------------

let runsStarted = 0;
let shown = null;  // {input, answer}: the run on display

async function run() {
  const bytes = currentInput();
  const number = ++runsStarted;
  $('status').textContent = '';
  document.body.dataset.state = 'running';
  $('run-info').textContent = 'running…';
  $('run-info').classList.remove('failed');
  const start = performance.now();
  const answer = await ask({ type: 'run', input: bytes });
  if (number !== runsStarted) return;  // a later run replaces this one
  const answered = performance.now() - start;
  shown = { input: bytes, answer };
  showRun(bytes, answer, answered);
  // From the request to the result on display, the drawing of the tree and the table included.
  document.body.dataset.pageMs = (performance.now() - start).toFixed(1);
  document.body.dataset.runs = String(number);
  document.body.dataset.state = 'done';
}

// Puts the bytes into a contract element and returns its text.
function setContractText(element, bytes) {
  let text = exactText(bytes);
  if (text === null) {
    text = decodeText(bytes);
    element.dataset.percentEncoded = percentEncode(bytes);
  } else {
    delete element.dataset.percentEncoded;
  }
  element.textContent = text;
  return text;
}

function showRun(bytes, answer, answeredMs) {
  const stdout = setContractText($('stdout'), answer.stdout);
  setContractText($('stderr'), answer.stderr);

  const calls = JSON.parse(decodeText(answer.calls)).calls;
  showDiagnostics(bytes, answer.stderr);
  showResult(stdout, answer.status);
  showTree(bytes, calls);
  showOutputFile(answer.output);
  $('run-info').textContent =
    `exit status ${answer.status} · engine ${answer.ms.toFixed(1)} ms · answered in ${answeredMs.toFixed(1)} ms`;
  document.body.dataset.engineMs = answer.ms.toFixed(1);
  sqlShown = null;
  if (currentTab === 'sql') showSql();
  // The contract's last step: the status says the run has ended.
  $('status').textContent = String(answer.status);
}

// Standard error as relalg writes it, each message coloured by its kind; the places the messages
// point at are marked in the editor.
function showDiagnostics(bytes, stderr) {
  const box = $('diagnostics');
  box.replaceChildren();
  const query = queryBytes(bytes);
  const list = diagnostics(stderr, query.bytes);
  const marks = [];
  for (const entry of list) {
    const block = document.createElement('div');
    block.className = `diagnostic ${entry.kind}`;
    // The message wraps; the query and its caret keep their lines, so that the caret stays under
    // its byte.
    block.appendChild(cell('span', entry.lines[0], 'message'));
    if (entry.lines.length > 1) block.appendChild(document.createTextNode(`\n${entry.lines.slice(1).join('\n')}`));
    if (entry.position !== null) {
      const offset = entry.position < query.offsets.length
        ? query.offsets[entry.position]
        : (query.offsets.length ? query.offsets[query.offsets.length - 1] + 1 : 0);
      const from = editorPosition(bytes, offset);
      const end = wordEnd(query.bytes, entry.position);
      const to = end > entry.position ? editorPosition(bytes, query.offsets[end - 1] + 1) : from + 1;
      marks.push({ from, to, kind: entry.kind });
      block.classList.add('placed');
      block.title = 'Show the place in the editor';
      block.addEventListener('click', () => editor.reveal(from));
    }
    box.appendChild(block);
  }
  box.hidden = list.length === 0;
  editor.mark(marks);
  const first = marks.find((mark) => mark.kind === 'error');
  if (first) editor.reveal(first.from);
}

// Where the word a message points at ends: the next "(", "," or ")" of the query.
function wordEnd(query, position) {
  let end = position;
  while (end < query.length && query[end] !== 0x28 && query[end] !== 0x2c && query[end] !== 0x29) ++end;
  return end;
}

// The first `count` lines of the text and how many more there are.
function firstLines(text, count) {
  const lines = [];
  let start = 0;
  while (start < text.length && lines.length < count) {
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    lines.push(text.slice(start, end));
    start = end + 1;
  }
  let more = 0;
  for (let at = start; at < text.length; at = text.indexOf('\n', at) + 1 || text.length) ++more;
  return { lines, more };
}

function cell(tag, text, className) {
  const node = document.createElement(tag);
  node.textContent = text;
  if (className) node.className = className;
  return node;
}

// A table from its header line "name(column type,...)" and rows "v1,v2,...".
function tableElement(header, rows, moreRows) {
  const table = document.createElement('table');
  table.className = 'rows';
  const open = header.indexOf('(');
  const caption = cell('caption', header);
  table.appendChild(caption);
  const columns = open >= 0 && header.endsWith(')') ? header.slice(open + 1, -1).split(',') : [];
  const head = table.createTHead().insertRow();
  for (const column of columns) {
    const space = column.indexOf(' ');
    const th = cell('th', space >= 0 ? column.slice(0, space) : column);
    if (space >= 0) th.appendChild(cell('span', column.slice(space + 1), 'type'));
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (const row of rows) {
    const tr = body.insertRow();
    for (const value of row.split(',')) tr.appendChild(cell('td', value));
  }
  if (moreRows > 0) {
    const tr = body.insertRow();
    const td = cell('td', `… ${moreRows.toLocaleString('en-US')} more ${moreRows === 1 ? 'row' : 'rows'}`, 'more');
    td.colSpan = Math.max(1, columns.length);
    tr.appendChild(td);
  }
  return table;
}

function showResult(stdout, status) {
  const box = $('result');
  box.replaceChildren();
  if (stdout.length === 0) {
    box.appendChild(cell('p', status === 0 ? 'No output.' : 'No result: see the messages.', 'none'));
    return;
  }
  const { lines, more } = firstLines(stdout, 1 + SHOWN_RESULT_ROWS);
  box.appendChild(tableElement(lines[0], lines.slice(1), more));
}

function showTree(bytes, calls) {
  const rowsBox = $('node-rows');
  rowsBox.replaceChildren(cell('p', calls.length ? 'Click a call to see the first rows of its table.' : 'The query calls no operator.', 'none'));
  const query = queryBytes(bytes);
  const toEditor = (position) => editorPosition(bytes, position < query.offsets.length
    ? query.offsets[position] : bytes.length);
  drawTree($('tree'), calls, (call) => {
    rowsBox.replaceChildren();
    if (!call.returned) {
      rowsBox.appendChild(cell('p', `${call.keyword}(${call.arguments}) failed: see the messages.`, 'none'));
    } else if (call.header === '') {
      rowsBox.appendChild(cell('p', `${call.result} names no table.`, 'none'));
    } else {
      rowsBox.appendChild(tableElement(call.header, call.firstRows, call.rows - call.firstRows.length));
    }
    const from = toEditor(call.from);
    editor.mark([{ from, to: toEditor(call.to) + 1, kind: 'call' }]);
    editor.reveal(from);
  });
}

let outputUrl = null;
function showOutputFile(output) {
  if (outputUrl) URL.revokeObjectURL(outputUrl);
  outputUrl = URL.createObjectURL(new Blob([output], { type: 'text/plain' }));
  const link = $('download');
  link.href = outputUrl;
  link.classList.remove('disabled');
}

// --- SQL --------------------------------------------------------------------------------------

let sqlShown = null;  // the dialect of the script on display, for the run on display
let scriptUrl = null;

async function showSql() {
  if (!shown) return;
  const dialect = $('dialect').value;
  if (sqlShown === dialect) return;
  sqlShown = dialect;
  const forRun = shown;
  const answer = await ask({ type: 'sql', input: forRun.input, dialect });
  if (shown !== forRun || $('dialect').value !== dialect) return;
  $('sql-script').textContent = decodeText(answer.script);
  $('sql-stderr').textContent = decodeText(answer.stderr);
  $('sql-stderr').hidden = answer.stderr.length === 0;
  if (scriptUrl) URL.revokeObjectURL(scriptUrl);
  scriptUrl = URL.createObjectURL(new Blob([answer.script], { type: 'application/sql' }));
  $('sql-download').href = scriptUrl;
  $('sql-download').download = `query-${dialect}.sql`;
  $('sql-download').classList.toggle('disabled', answer.status !== 0);
  document.body.dataset.sql = dialect;
}

$('dialect').addEventListener('change', () => showSql());

// --- Tabs -----------------------------------------------------------------------------------

let currentTab = 'result';
function chooseTab(name) {
  currentTab = name;
  for (const tab of document.querySelectorAll('[role=tab]')) {
    const chosen = tab.dataset.tab === name;
    tab.setAttribute('aria-selected', String(chosen));
    $(`panel-${tab.dataset.tab}`).hidden = !chosen;
  }
  if (name === 'sql') showSql();
}
for (const tab of document.querySelectorAll('[role=tab]')) {
  tab.addEventListener('click', () => chooseTab(tab.dataset.tab));
}

// --- Loading inputs ---------------------------------------------------------------------------

function inputFromFragment() {
  const fragment = location.hash;
  return fragment.startsWith('#input=') ? percentDecode(fragment.slice('#input='.length)) : null;
}

function loadFragment() {
  const bytes = inputFromFragment();
  if (bytes === null) return false;
  setInput(bytes);
  run();
  return true;
}

window.addEventListener('hashchange', () => loadFragment());

// An input from elsewhere than the link: the link's fragment goes, so that reloading the page
// does not bring back the input it held.
function leaveFragment() {
  if (location.hash) history.replaceState(null, '', location.pathname + location.search);
}

async function loadExample(name) {
  const response = await fetch(`examples/${encodeURIComponent(name)}`);
  if (!response.ok) return;
  setInput(new Uint8Array(await response.arrayBuffer()));
  run();
}

async function listExamples() {
  const response = await fetch('examples/index.json');
  if (!response.ok) return [];
  const names = await response.json();
  for (const name of names) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name.replace(/\.txt$/, '');
    $('examples').appendChild(option);
  }
  return names;
}

$('examples').addEventListener('change', (event) => {
  if (event.target.value) {
    leaveFragment();
    loadExample(event.target.value);
  }
  event.target.value = '';
});

$('open').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (!file) return;
  setInput(new Uint8Array(await file.arrayBuffer()));
  event.target.value = '';
  leaveFragment();
  run();
});

$('run').addEventListener('click', () => run());

$('share').addEventListener('click', async () => {
  const link = `${location.origin}${location.pathname}#input=${percentEncode(currentInput())}`;
  $('share-link').value = link;
  $('share-note').textContent = link.length > 2e6
    ? `This link is ${link.length.toLocaleString('en-US')} characters long; browsers open links up to about 2 MB.`
    : '';
  $('share-box').hidden = false;
  $('share-link').select();
  try {
    await navigator.clipboard.writeText(link);
    $('share-note').textContent ||= 'Copied.';
  } catch {
    // no clipboard here: the link stays selected in its field
  }
});

// --- Start ------------------------------------------------------------------------------------

const examples = listExamples();
if (!loadFragment()) {
  examples.then((names) => {
    if (names.includes('quick-start.txt')) loadExample('quick-start.txt');
  });
}
