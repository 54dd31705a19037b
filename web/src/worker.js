// The engine's worker: loads the WebAssembly module (relalg-web.js beside this script) and runs
// the programs on the page's requests, one at a time, so that the page stays responsive while a
// large query runs. The programs read and write files in the module's in-memory file system, in
// the folder /run (see the engine's web_entry.cpp).
//
// Requests: {type: "run", id, input: Uint8Array} and {type: "sql", id, input, dialect}.
// Answers: {type: "ready", keywords} once, {type: "failed", message} when the module cannot load,
// and for each request {type: "ran" | "sql", id, status, ...files as Uint8Array, ms}, or
// {type: "stopped", id, message} once the module has trapped.
/* global createRelalgModule */
importScripts('relalg-web.js');

// The browser compiles each function of the module when it is first called: a small run before
// the page's first one compiles the common ones, so that the first run the page asks for is not
// slowed by it.
const WARM_UP = 'project(union(select(t,AND(EQ(a,b),NOT(LT(a,b)))),minus(t,t)),a)\n\nt(a text,b text)\n1,1\n2,3\n';

const loading = createRelalgModule().then((module) => {
  module.FS.mkdir('/run');
  module.FS.chdir('/run');
  run(module, { input: new TextEncoder().encode(WARM_UP) });
  return module;
});

loading.then(
  (module) => {
    const [operators, conditions, truths] = module.UTF8ToString(module._relalg_web_keywords())
      .split('\n').map((line) => line.split(' '));
    postMessage({ type: 'ready', keywords: { operators, conditions, truths } });
  },
  (error) => postMessage({ type: 'failed', message: String(error) }),
);

function readFile(module, name) {
  try {
    return module.FS.readFile(name);
  } catch {
    return new Uint8Array(0);
  }
}

function forget(module, names) {
  for (const name of names) {
    try {
      module.FS.unlink(name);
    } catch {
      // not there
    }
  }
}

// The in-memory file system grows a file past 1 MB by an eighth at a time, copying it whole each
// time; the programs write their files over from the start and cut them where they end, so room
// made beforehand saves those copies. The output file holds the input and the result.
function makeRoom(module, name, bytes) {
  module.FS.writeFile(name, new Uint8Array(bytes), { canOwn: true });
}

// The file system keeps the request's own copy of the input instead of copying it again.
function writeInput(module, request) {
  module.FS.writeFile('input.txt', request.input, { canOwn: true });
}

function run(module, request) {
  writeInput(module, request);
  makeRoom(module, 'output.txt', 2 * request.input.length + 4096);
  makeRoom(module, 'stdout.txt', request.input.length + 4096);
  const start = performance.now();
  const status = module._relalg_web_run();
  const ms = performance.now() - start;
  const answer = {
    type: 'ran',
    id: request.id,
    status,
    ms,
    stdout: readFile(module, 'stdout.txt'),
    stderr: readFile(module, 'stderr.txt'),
    output: readFile(module, 'output.txt'),
    calls: readFile(module, 'calls.json'),
  };
  // Only the result stays in memory with the page.
  forget(module, ['input.txt', 'output.txt', 'stdout.txt', 'stderr.txt', 'calls.json']);
  return answer;
}

function sql(module, request) {
  writeInput(module, request);
  makeRoom(module, 'script.sql', request.input.length + 65536);
  const start = performance.now();
  const status = module.ccall('relalg_web_sql', 'number', ['string'], [request.dialect]);
  const ms = performance.now() - start;
  const answer = {
    type: 'sql',
    id: request.id,
    status,
    ms,
    script: readFile(module, 'script.sql'),
    stderr: readFile(module, 'sql-stderr.txt'),
  };
  forget(module, ['input.txt', 'script.sql', 'sql-stderr.txt']);
  return answer;
}

// A request the module cannot finish (it trapped: the module is then in no state to go on)
// is answered with {type: "stopped", id, message}.
let stopped = null;

onmessage = async (event) => {
  const module = await loading;
  const request = event.data;
  if (stopped !== null) {
    postMessage({ type: 'stopped', id: request.id, message: stopped });
    return;
  }
  let answer;
  try {
    answer = request.type === 'sql' ? sql(module, request) : run(module, request);
  } catch (error) {
    stopped = String(error);
    postMessage({ type: 'stopped', id: request.id, message: stopped });
    return;
  }
  const buffers = Object.values(answer).filter((v) => v instanceof Uint8Array).map((v) => v.buffer);
  postMessage(answer, buffers);
};
