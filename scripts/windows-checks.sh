#!/usr/bin/env bash
# Runs the Windows build under Wine and compares it with the Linux build.
#   scripts/windows-checks.sh WINE WINDOWS_BUILD LINUX_BUILD CASES
# WINEPREFIX names the Wine folder to use (made on first use). Runs the end-to-end fixtures
# through relalg.exe, then CASES generated inputs through batch_differential.exe (in-process, and
# every twentieth through relalg.exe), and requires the same digest as the Linux build's
# batch_differential on the same inputs.
set -euo pipefail
wine=$1 windows=$2 linux=$3 cases=$4
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEDEBUG=${WINEDEBUG:--all}
cd "$(dirname "$0")/.."

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine folder $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
work=$windows/wine-work
rm -rf "$work"
mkdir -p "$work"

echo "end-to-end fixtures through relalg.exe under Wine"
python3 tests/windows/run_e2e_cases.py --wine "$wine" --variants 2 \
  "$windows/relalg.exe" tests/e2e/cases "$work/e2e"

echo "differential whole runs under Wine: $cases inputs"
status=0
"$wine" "$windows/batch_differential.exe" 1 "$cases" "$work/diff" "$windows/relalg.exe" \
  >"$work/diff.log" 2>"$work/diff.err" || status=$?
# Whatever the check printed besides its last line (inputs that differ, process runs that needed a
# second start, a file it could not write) belongs in the log of this run, not only in the file.
if [ "$(wc -l <"$work/diff.log")" -gt 1 ] || [ -s "$work/diff.err" ] || [ "$status" -ne 0 ]; then
  echo "batch_differential.exe (status $status) printed:" >&2
  head -c 20000 "$work/diff.log" >&2
  head -c 4000 "$work/diff.err" >&2
fi
windows_line=$(tail -n 1 "$work/diff.log")
echo "Windows: $windows_line"
linux_line=$("$linux/batch_differential" 1 "$cases" "$work/diff-linux" | tail -n 1)
echo "Linux:   $linux_line"
if [ "$status" -ne 0 ]; then
  echo "the Windows build's differential check failed (see above and $work/diff.log)" >&2
  exit 1
fi
if [ "$windows_line" != "$linux_line" ]; then
  echo "the Windows build differs from the Linux build (see $work/diff.log)" >&2
  exit 1
fi
case "$windows_line" in
  *", differing 0, "*) ;;
  *) echo "inputs differ from the model (see $work/diff.log)" >&2; exit 1 ;;
esac
