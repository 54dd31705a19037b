// The page's run time against the native program's on the benchmark's inputs (bench/generate.py):
//
//   node web/tests/measure.mjs [--site build-web/site] [--relalg build/relalg]
//       [--data bench/data] [--sizes 10000,100000,1000000] [--queries select,union,...] [--runs 5]
//
// For each size and query, the same input file: relalg run natively `runs` times (wall time of
// the process, from its start to its end), also with RELALG_TRACE=calls, which counts the rows
// of every call's sources and result as the page's tree of calls does; and the page, given the file through "Open…", run
// once and then `runs` times more by its Run button. For the page it reports the engine's time in
// the worker (the call of relalg_web_run: reading the input from the in-memory file system to
// writing the output file) and the page's time (from the request to the result, tree and table on
// display). Medians; the page's first run apart. Standard output must be the native one's bytes
// (compared by SHA-256). Prints a Markdown table.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { launch, serve, waitForRun } from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string', default: 'build-web/site' },
    relalg: { type: 'string', default: 'build/relalg' },
    data: { type: 'string', default: 'bench/data' },
    sizes: { type: 'string', default: '10000,100000,1000000' },
    queries: { type: 'string', default: 'select,project,union,minus,nested' },
    runs: { type: 'string', default: '5' },
  },
});
const runs = Number(options.runs);
const work = mkdtempSync(join(tmpdir(), 'relalg-web-measure-'));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The median time of `runs` runs of relalg on the file (after one that warms the page cache),
// with the environment variables given; and its standard output.
function nativeRuns(path, variables = {}) {
  const environment = Object.fromEntries(
    Object.entries(process.env).filter(([name]) => !name.startsWith('RELALG_')));
  const times = [];
  let stdout = null;
  for (let i = 0; i <= runs; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(resolve(options.relalg), [path, join(work, 'out.txt')],
      { maxBuffer: 1 << 30, env: { ...environment, ...variables } });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (run.status !== 0) throw new Error(`relalg failed on ${path}: ${run.stderr}`);
    if (i > 0) times.push(ms);
    stdout = run.stdout;
  }
  return { ms: median(times), stdout };
}

async function pageRuns(page, server, path) {
  await page.goto(`${server.url}index.html`);
  await waitForRun(page, 0);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  let before = await page.evaluate(() => Number(document.body.dataset.runs));
  await chooser.accept([path]);
  await waitForRun(page, before, 600000);
  const read = () => page.evaluate(() => ({
    engine: Number(document.body.dataset.engineMs),
    page: Number(document.body.dataset.pageMs),
  }));
  const first = await read();
  const engine = [];
  const whole = [];
  for (let i = 0; i < runs; ++i) {
    before = await page.evaluate(() => Number(document.body.dataset.runs));
    await page.click('#run');
    await waitForRun(page, before, 600000);
    const times = await read();
    engine.push(times.engine);
    whole.push(times.page);
  }
  const digest = await page.evaluate(async () => {
    const bytes = new TextEncoder().encode(document.getElementById('stdout').textContent);
    const hash = await crypto.subtle.digest('SHA-256', bytes);
    return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
  });
  return { first: first.page, engine: median(engine), page: median(whole), digest };
}

const server = await serve(resolve(options.site));
const browser = await launch();
const page = await browser.newPage();
console.log('| rows | query | native ms | native, traced ms | page: engine ms | page: whole ms | page: first run ms | whole / native |');
console.log('|---:|---|---:|---:|---:|---:|---:|---:|');
try {
  for (const size of options.sizes.split(',')) {
    for (const query of options.queries.split(',')) {
      const path = resolve(options.data, size, `${query}.txt`);
      const native = nativeRuns(path);
      const traced = nativeRuns(path, { RELALG_TRACE: 'calls' });
      const shown = await pageRuns(page, server, path);
      if (shown.digest !== sha256(native.stdout)) throw new Error(`${size} ${query}: the page's standard output differs`);
      const ratio = shown.page / native.ms;
      console.log(`| ${Number(size).toLocaleString('en-US')} | ${query} | ${native.ms.toFixed(1)} | ${traced.ms.toFixed(1)} | ` +
        `${shown.engine.toFixed(1)} | ${shown.page.toFixed(1)} | ${shown.first.toFixed(1)} | ${ratio.toFixed(1)} |`);
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
