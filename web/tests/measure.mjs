// The page's run time against the native program's on the benchmark's inputs (bench/generate.py):
//
//   node web/tests/measure.mjs [--site build-web/site] [--relalg build/relalg]
//       [--data bench/data] [--sizes 10000,100000,1000000] [--queries select,union,...] [--runs 5]
//
// For each size and query, the same input file, `runs` rounds after one that warms up; each round
// runs, one after the other, relalg natively (wall time of the process, from its start to its
// end), relalg natively with RELALG_TRACE=calls (which counts the rows of every call's sources
// and result, as the page's tree of calls does), and the page, given the file once through
// "Open…", by its Run button. For the page it reports the engine's time in the worker (the call
// of relalg_web_run: reading the input from the in-memory file system to writing the output
// file) and the page's whole time (from the request to the result, the tree and the table on
// display). The rounds interleave, so that a machine shared with other work slows all of them
// alike; the table gives the median and, after "/", the minimum of each. Standard output must be
// the native one's bytes (compared by SHA-256). Prints a Markdown table.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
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

const plain = Object.fromEntries(
  Object.entries(process.env).filter(([name]) => !name.startsWith('RELALG_')));

// One native run: its wall time and standard output.
function nativeRun(path, variables = {}) {
  const start = process.hrtime.bigint();
  const run = spawnSync(resolve(options.relalg), [path, join(work, 'out.txt')],
    { maxBuffer: 1 << 30, env: { ...plain, ...variables } });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`relalg failed on ${path}: ${run.stderr}`);
  return { ms, stdout: run.stdout };
}

// Loads the file into the page through "Open…" and waits for its first run.
async function openInPage(page, server, path) {
  await page.goto(`${server.url}index.html`);
  await waitForRun(page, 0);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  const before = await page.evaluate(() => Number(document.body.dataset.runs));
  await chooser.accept([path]);
  await waitForRun(page, before, 600000);
  return page.evaluate(() => Number(document.body.dataset.pageMs));
}

async function pageRun(page) {
  const before = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.click('#run');
  await waitForRun(page, before, 600000);
  return page.evaluate(() => ({
    engine: Number(document.body.dataset.engineMs),
    whole: Number(document.body.dataset.pageMs),
  }));
}

async function pageDigest(page) {
  return page.evaluate(async () => {
    const bytes = new TextEncoder().encode(document.getElementById('stdout').textContent);
    const hash = await crypto.subtle.digest('SHA-256', bytes);
    return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
  });
}

const both = (values) => `${median(values).toFixed(1)} / ${Math.min(...values).toFixed(1)}`;

const server = await serve(resolve(options.site));
const browser = await launch();
const page = await browser.newPage();
console.log('| rows | query | native ms | native, traced ms | page: engine ms | page: whole ms | ' +
  'page: first run ms | whole / native (medians) | whole / native (minima) |');
console.log('|---:|---|---:|---:|---:|---:|---:|---:|---:|');
try {
  for (const size of options.sizes.split(',')) {
    for (const query of options.queries.split(',')) {
      const path = resolve(options.data, size, `${query}.txt`);
      const first = await openInPage(page, server, path);
      const times = { native: [], traced: [], engine: [], whole: [] };
      let stdout = null;
      for (let round = 0; round <= runs; ++round) {
        const native = nativeRun(path);
        const traced = nativeRun(path, { RELALG_TRACE: 'calls' });
        const shown = await pageRun(page);
        if (round === 0) continue;  // warms the page cache and the page's compiled code
        stdout = native.stdout;
        times.native.push(native.ms);
        times.traced.push(traced.ms);
        times.engine.push(shown.engine);
        times.whole.push(shown.whole);
      }
      if (await pageDigest(page) !== sha256(stdout)) throw new Error(`${size} ${query}: the page's standard output differs`);
      const ratio = (pick) => (pick(times.whole) / pick(times.native)).toFixed(1);
      console.log(`| ${Number(size).toLocaleString('en-US')} | ${query} | ${both(times.native)} | ` +
        `${both(times.traced)} | ${both(times.engine)} | ${both(times.whole)} | ${first.toFixed(1)} | ` +
        `${ratio(median)} | ${ratio((values) => Math.min(...values))} |`);
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
