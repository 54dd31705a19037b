#!/usr/bin/env bash
# Installs DuckDB's Node package for relalg-sql's DuckDB test, as pinned by the lock file in
# tests/sql/duckdb, when it is missing or older than the lock file. When it cannot be installed
# (no npm, or no registry), this says so and the DuckDB test is skipped with the same reason.
set -uo pipefail
folder="$(dirname "$0")/../tests/sql/duckdb"
installed="$folder/node_modules/.package-lock.json"
if [ -f "$installed" ] && [ ! "$folder/package-lock.json" -nt "$installed" ]; then exit 0; fi
if ! command -v npm >/dev/null 2>&1; then
  echo "warning: npm is missing; DuckDB's Node package is not installed and its test is skipped"
  exit 0
fi
echo "installing DuckDB's Node package (npm ci in tests/sql/duckdb)"
if ! (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error); then
  echo "warning: npm ci failed; DuckDB's Node package is not installed and its test is skipped"
fi
exit 0
