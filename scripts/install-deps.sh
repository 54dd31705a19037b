#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
#   scripts/install-deps.sh          everything: the build, the tests, the fuzz targets, the benchmark,
#                                    the Windows cross-build and Wine to run it
#   scripts/install-deps.sh build    only what building relalg needs
#   scripts/install-deps.sh web      only what building the page needs (make web): emscripten,
#                                    and Node with npm for its bundler
set -euo pipefail

mode=${1:-all}
case "$mode" in
  build) packages=(cmake make g++) ;;
  web) packages=(cmake make emscripten) ;;
  all) packages=(cmake make g++ libgtest-dev clang libclang-rt-14-dev sqlite3 libsqlite3-dev python3
    postgresql postgresql-client g++-mingw-w64-x86-64-posix wine64 emscripten chromium) ;;
  *) echo "usage: $0 [build|web]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# relalg-sql's DuckDB test runs DuckDB's Node package, the page's build bundles its scripts and
# its tests drive Chromium with Node; any Node from 18 on will do.
if [ "$mode" = all ] || [ "$mode" = web ]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
