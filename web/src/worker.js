// The engine's worker: loads the WebAssembly module (relalg-web.js beside this script) and runs
// the programs on the page's requests, one at a time, so that the page stays responsive while a
// large query runs. The programs read and write files in the module's in-memory file system, in
// the folder /run (see the engine's web_entry.cpp).
//
// Requests: {type: "run", id, input: Uint8Array} and {type: "sql", id, input, dialect}.
// Answers: {type: "ready", keywords} once, {type: "failed", message} when the module cannot load,
// and for each request {type: "ran" | "sql", id, status, ...files as Uint8Array, ms}.
/* global createRelalgModule */
importScripts('relalg-web.js');

const loading = createRelalgModule().then((module) => {
  module.FS.mkdir('/run');
  module.FS.chdir('/run');
  return module;
});

loading.then(
  (module) => {
    const [operators, rest] = module.UTF8ToString(module._relalg_web_keywords()).split('\n');
    const words = rest.split(' ');
    postMessage({
      type: 'ready',
      keywords: { operators: operators.split(' '), conditions: words.slice(0, -2), truths: words.slice(-2) },
    });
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

function run(module, request) {
  forget(module, ['output.txt']);
  module.FS.writeFile('input.txt', request.input);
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
  module.FS.writeFile('input.txt', request.input);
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

onmessage = async (event) => {
  const module = await loading;
  const request = event.data;
  const answer = request.type === 'sql' ? sql(module, request) : run(module, request);
  const buffers = Object.values(answer).filter((v) => v instanceof Uint8Array).map((v) => v.buffer);
  postMessage(answer, buffers);
};
