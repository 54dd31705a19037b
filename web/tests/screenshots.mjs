// Pictures of the page for its documentation and reviews:
//
//   node web/tests/screenshots.mjs [--site build-web/site | --url URL] [--out build-web/screenshots]
//
// With --url, the page is taken from that server (such as `python3 -m http.server -d
// build-web/site`) instead of one of the script's own.
// run.png, quick-start-tree.png and quick-start-sql.png (the quick start's result, its tree of
// calls with a call chosen, its SQL script), error.png (a misspelt operator: the message with its caret
// and the place marked in the editor), tree.png (the tree of calls of a nested query with a call
// chosen), sql.png (the SQL tab).
import { mkdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { launch, openWithInput, serve } from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string', default: 'build-web/site' },
    out: { type: 'string', default: 'build-web/screenshots' },
    url: { type: 'string' },
  },
});
const repository = resolve(new URL('../..', import.meta.url).pathname);
const out = resolve(options.out);
mkdirSync(out, { recursive: true });
const server = options.url
  ? { url: options.url.endsWith('/') ? options.url : `${options.url}/`, close: () => {} }
  : await serve(resolve(options.site));
const browser = await launch();
const page = await browser.newPage();
try {
  await openWithInput(page, server.url, readFileSync(join(repository, 'examples/quick-start.txt')));
  await page.screenshot({ path: join(out, 'run.png') });
  await page.click('[data-tab=tree]');
  await page.click('#tree g.call[data-result=tabl_1]');
  await page.screenshot({ path: join(out, 'quick-start-tree.png') });
  await page.click('[data-tab=sql]');
  await page.waitForFunction(() => document.body.dataset.sql === 'sqlite');
  await page.screenshot({ path: join(out, 'quick-start-sql.png') });
  await page.click('[data-tab=result]');

  await openWithInput(page, server.url, Buffer.from(
    'project(selct(emp,true),name)\n\nemp(id int,name text,dept text)\n1,ann,sales\n2,bob,it\n'));
  await page.screenshot({ path: join(out, 'error.png') });

  const nested = 'project(join(select(emp,GT(salary,1000)),rename(dept,d(dept,floor))),name,floor)\n\n' +
    'emp(id int,name text,dept text,salary int)\n1,ann,sales,0900\n2,bob,it,1200\n3,cid,sales,1500\n' +
    '4,dan,it,1100\n\ndept(dept text,floor int)\nsales,2\nit,3\n';
  await openWithInput(page, server.url, Buffer.from(nested));
  await page.click('[data-tab=tree]');
  await page.click('#tree g.call[data-result=tabl_2]');
  await page.screenshot({ path: join(out, 'tree.png') });

  await page.click('[data-tab=sql]');
  await page.waitForFunction(() => document.body.dataset.sql === 'sqlite');
  await page.screenshot({ path: join(out, 'sql.png') });
  console.log(`screenshots in ${out}`);
} finally {
  await browser.close();
  server.close();
}
