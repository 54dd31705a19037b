// Builds the site: node web/build.mjs ENGINE_FOLDER SITE_FOLDER
//
// ENGINE_FOLDER holds relalg-web.js and relalg-web.wasm (the emscripten build's web/ folder).
// SITE_FOLDER is made anew with index.html, style.css, app.js (the page and its editor,
// bundled), worker.js, the engine, the examples with examples/index.json listing them, and
// third-party-licenses.txt for the libraries bundled into app.js. Nothing in it is fetched from
// elsewhere.
import { build } from 'esbuild';
import {
  copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [engine, site] = process.argv.slice(2).map((path) => resolve(path));
if (!engine || !site) {
  console.error('usage: node web/build.mjs ENGINE_FOLDER SITE_FOLDER');
  process.exit(2);
}

rmSync(site, { recursive: true, force: true });
mkdirSync(join(site, 'examples'), { recursive: true });

const bundled = await build({
  entryPoints: { app: join(here, 'src/main.js'), worker: join(here, 'src/worker.js') },
  outdir: site,
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  metafile: true,
  legalComments: 'none',
  logLevel: 'warning',
});

for (const name of ['index.html', 'style.css']) copyFileSync(join(here, name), join(site, name));
for (const name of ['relalg-web.js', 'relalg-web.wasm']) copyFileSync(join(engine, name), join(site, name));

// The examples, quick-start first.
const examples = join(here, '../examples');
const names = readdirSync(examples).filter((name) => name.endsWith('.txt')).sort();
names.sort((a, b) => (b === 'quick-start.txt') - (a === 'quick-start.txt'));
for (const name of names) copyFileSync(join(examples, name), join(site, 'examples', name));
writeFileSync(join(site, 'examples/index.json'), JSON.stringify(names) + '\n');

// The licences of the packages whose code went into the bundle.
const packages = new Set();
for (const input of Object.keys(bundled.metafile.inputs)) {
  const match = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)\//);
  if (match) packages.add(match[1]);
}
const notices = [];
for (const name of [...packages].sort()) {
  const folder = join(here, 'node_modules', name);
  const version = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8')).version;
  const file = readdirSync(folder).find((entry) => /^licen[cs]e/i.test(entry));
  const text = file && existsSync(join(folder, file)) ? readFileSync(join(folder, file), 'utf8').trim() : '(no licence file)';
  notices.push(`${name} ${version}\n\n${text}\n`);
}
writeFileSync(join(site, 'third-party-licenses.txt'), notices.join('\n' + '-'.repeat(72) + '\n\n'));

// What the site weighs in all.
let total = 0;
let files = 0;
const weigh = (folder) => {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      weigh(path);
    } else {
      total += statSync(path).size;
      files += 1;
    }
  }
};
weigh(site);
console.log(`site: ${site}, ${files} files, ${total} bytes`);
