#!/usr/bin/env bash
# Installs the Node packages the tests and the page need, as pinned by their lock files, in each
# folder where they are missing or older than the lock file:
#   tests/sql/duckdb   DuckDB's Node package, for relalg-sql's DuckDB test; when it cannot be
#                      installed (no npm, or no registry), this says so and that test is skipped
#   web                the page's editor, its bundler and the browser tests' driver; `make web`
#                      cannot go on without them
#   scripts/install-node-deps.sh         both
#   scripts/install-node-deps.sh web     the page's alone
set -uo pipefail
root="$(dirname "$0")/.."

# Runs npm ci in the folder unless its packages are as new as its lock file; fails when npm does.
install() {
  local folder="$root/$1"
  local installed="$folder/node_modules/.package-lock.json"
  if [ -f "$installed" ] && [ ! "$folder/package-lock.json" -nt "$installed" ]; then return 0; fi
  command -v npm >/dev/null 2>&1 || { echo "npm is missing"; return 1; }
  echo "installing the Node packages of $1 (npm ci)"
  (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
}

if [ "${1:-all}" = all ]; then
  if ! install tests/sql/duckdb; then
    echo "warning: DuckDB's Node package is not installed and its test is skipped"
  fi
fi
if ! install web; then
  echo "error: the page's Node packages could not be installed (npm ci in web/)" >&2
  exit 1
fi
exit 0
