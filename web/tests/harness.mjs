// What the browser tests, the performance measurement and the screenshots share: a static file
// server for the site on a free local port, headless Chromium driven by puppeteer-core, and
// loading the page with an input in its fragment and waiting for the run to end.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the folder on 127.0.0.1; resolves to {url, close}.
export function serve(folder) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? `${path}index.html` : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

export function launch() {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    // As root (CI) Chromium runs only without its sandbox; /dev/shm may be small in containers.
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--no-first-run'],
    defaultViewport: { width: 1400, height: 860 },
  });
}

// Percent-encodes bytes as the page's share link does: all but A-Z a-z 0-9 - . _ ~.
export function percentEncode(bytes) {
  let out = '';
  for (const byte of bytes) {
    const c = String.fromCharCode(byte);
    out += /[A-Za-z0-9\-._~]/.test(c) ? c : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

// What the contract's elements hold once the run has ended: {stdout, stderr, status} as texts,
// and the exact bytes where an output is not UTF-8 (null otherwise).
export async function readConsole(page) {
  return page.evaluate(() => {
    const read = (id) => {
      const element = document.getElementById(id);
      return { text: element.textContent, percentEncoded: element.dataset.percentEncoded ?? null };
    };
    return { stdout: read('stdout'), stderr: read('stderr'), status: document.getElementById('status').textContent };
  });
}

// Waits until more runs than `runsBefore` have ended.
export async function waitForRun(page, runsBefore, timeout = 60000) {
  await page.waitForFunction(
    (before) => Number(document.body.dataset.runs) > before && document.body.dataset.state === 'done'
      && document.getElementById('status').textContent !== '',
    { timeout, polling: 'mutation' },
    runsBefore,
  );
}

// Loads the page afresh with the input in its fragment and waits for the run. (Going from the
// page to itself with another fragment would not load it again, and the run would start after
// the wait began.)
export async function openWithInput(page, siteUrl, bytes) {
  await page.goto('about:blank');
  await page.goto(`${siteUrl}index.html#input=${percentEncode(bytes)}`);
  await waitForRun(page, 0);
  return readConsole(page);
}

// Runs another input on an open page by changing its fragment. The same fragment again is no
// change, so the fragment is emptied first then.
export async function runByFragment(page, bytes) {
  const fragment = `input=${percentEncode(bytes)}`;
  const before = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.evaluate((wanted) => {
    if (location.hash === `#${wanted}`) location.hash = '';
    location.hash = wanted;
  }, fragment);
  await waitForRun(page, before);
  return readConsole(page);
}
