// Runs every SCRIPT.sql of a folder on DuckDB, as relalg-sql's scripts are meant to be run
// through DuckDB's API, and writes what came of it beside the script: SCRIPT.out holds the rows
// of its last statement, one line each (values joined by "|"), or SCRIPT.err the error when it
// failed.
//
// Each script runs on a connection of its own in an empty schema of its own (its tables and
// steps are unqualified names, so they land there), in one in-memory database: a fresh
// database per script would cost a hundred milliseconds each.
//
//   node run_scripts.mjs FOLDER
import fs from 'node:fs';
import path from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';

const folder = process.argv[2];
// A script that is not UTF-8 must fail, not be read with replacement characters.
const decoder = new TextDecoder('utf-8', { fatal: true });
const instance = await DuckDBInstance.create(':memory:');

let count = 0;
for (const name of fs.readdirSync(folder).filter((n) => n.endsWith('.sql')).sort()) {
  const base = path.join(folder, name.slice(0, -'.sql'.length));
  const connection = await instance.connect();
  try {
    const script = decoder.decode(fs.readFileSync(path.join(folder, name)));
    const schema = `script_${++count}`;
    await connection.run(`CREATE SCHEMA ${schema}; USE ${schema};`);
    const reader = await connection.runAndReadAll(script);
    const lines = reader
      .getRows()
      .map((row) => row.map((value) => (value === null ? '' : String(value))).join('|') + '\n');
    fs.writeFileSync(base + '.out', lines.join(''));
  } catch (error) {
    fs.writeFileSync(base + '.err', String(error && error.message ? error.message : error) || '?');
  } finally {
    connection.closeSync();
  }
}
instance.closeSync();
