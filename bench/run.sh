#!/usr/bin/env bash
# Benchmarks relalg against the floor (echo of the input plus `sort -u` of the
# result's rows) and against the sqlite3 command-line tool, on the inputs of
# bench/generate.py. Checks that all three give the same rows, then prints a
# markdown table of median wall times, relalg's peak memory and the ratios.
set -euo pipefail

BENCH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$BENCH")
ALL_QUERIES="select project union minus intersect product bare nested"

relalg="$ROOT/build/relalg"
sizes="1000000"
sizes_given=0
runs=5
sqlite_runs=""
queries="$ALL_QUERIES"
smoke=0
growth=0
keep=0
timer=auto

usage() {
  cat <<EOF
usage: bench/run.sh [options]
  --sizes N[,N...]      row counts of R and S (default: 1000000)
  --runs K              timed runs per command, median reported (default: 5)
  --sqlite-runs K       timed runs for sqlite3 (default: the --runs value)
  --queries Q[,Q...]    subset of: ${ALL_QUERIES// /,}
  --relalg PATH         the executable to measure (default: build/relalg)
  --keep                keep the result files under bench/work/
  --no-hyperfine        time with a loop over /usr/bin/time even if hyperfine is there
  --smoke               N=10000, only check that the three agree, no timing
  --growth              relalg alone at each size (default: 1000000,10000000), and
                        how much the largest size costs against the smallest
EOF
}

while [[ $# -gt 0 ]]; do
  case "$1" in
  --sizes) sizes="${2:?--sizes needs a value}"; sizes_given=1; shift 2 ;;
  --runs) runs="${2:?--runs needs a value}"; shift 2 ;;
  --sqlite-runs) sqlite_runs="${2:?--sqlite-runs needs a value}"; shift 2 ;;
  --queries) queries="${2:?--queries needs a value}"; shift 2 ;;
  --relalg) relalg="${2:?--relalg needs a value}"; shift 2 ;;
  --keep) keep=1; shift ;;
  --no-hyperfine) timer="time"; shift ;;
  --smoke) smoke=1; shift ;;
  --growth) growth=1; shift ;;
  -h | --help) usage; exit 0 ;;
  *) echo "bench: unknown argument: $1" >&2; usage >&2; exit 2 ;;
  esac
done

die() {
  echo "bench: error: $*" >&2
  exit 1
}
note() { echo "bench: $*" >&2; }

[[ $growth -eq 1 && $sizes_given -eq 0 ]] && sizes="1000000,10000000"
sizes=${sizes//,/ }
queries=${queries//,/ }
[[ $smoke -eq 1 ]] && sizes="10000"
[[ -n "$sqlite_runs" ]] || sqlite_runs=$runs
for value in $sizes $runs $sqlite_runs; do
  [[ "$value" =~ ^[1-9][0-9]*$ ]] || die "not a positive whole number: $value"
done
for query in $queries; do
  [[ " $ALL_QUERIES " == *" $query "* ]] || die "unknown query: $query"
done
[[ "$relalg" == /* ]] || relalg="$PWD/$relalg"
[[ -x "$relalg" ]] || die "no executable at $relalg (build it first, or pass --relalg PATH)"

# --- tools ------------------------------------------------------------------

apt_updated=0
install_packages() {
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  if [[ $apt_updated -eq 0 ]]; then
    $sudo apt-get update -qq >&2 || return 1
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >&2
}

command -v python3 >/dev/null || die "python3 is needed"
if ! command -v sqlite3 >/dev/null; then
  note "installing sqlite3"
  install_packages sqlite3 || die "could not install sqlite3"
fi
use_hyperfine=0
if [[ $smoke -eq 0 ]]; then
  if [[ ! -x /usr/bin/time ]]; then
    note "installing time"
    install_packages time || die "could not install /usr/bin/time"
  fi
  if [[ $timer == auto ]]; then
    if ! command -v hyperfine >/dev/null; then
      note "installing hyperfine"
      install_packages hyperfine || note "no hyperfine; timing with /usr/bin/time"
    fi
    command -v hyperfine >/dev/null && use_hyperfine=1
  fi
fi

# --- data -------------------------------------------------------------------

# The smoke check uses small product tables so that it stays fast.
data_root="$BENCH/data"
generate_options=()
if [[ $smoke -eq 1 ]]; then
  data_root="$BENCH/data/smoke"
  generate_options=(--product-rows "100,300")
fi
generator_stamp="$(sha256sum "$BENCH/generate.py" | cut -d' ' -f1) ${generate_options[*]}"

# Generates the inputs for N rows unless they exist from this same generator.
ensure_data() {
  local n=$1 dir="$data_root/$1"
  if [[ -f "$dir/.stamp" && "$(cat "$dir/.stamp")" == "$generator_stamp" ]]; then
    return
  fi
  rm -rf "$dir"
  python3 -B "$BENCH/generate.py" "$n" --out "$data_root" "${generate_options[@]}" ||
    die "generate.py failed for N=$n"
  echo "$generator_stamp" >"$dir/.stamp"
}

# settle_command FILE: a shell command line that writes back dirty pages and leaves FILE in the
# page cache the way a first read from disk does. How the kernel holds a cached file (in small
# pages or large ones) follows how the file got there, and it decides whether a mapped input is
# covered by large pages or small ones: a file just written in small writes is held in small
# pages, one read back from disk mostly in large ones, and the system may evict and reread parts
# of a file at any time. On a 10^7-row input that alone moves a run's time by about 6 %.
# Evicting the file and reading it back before every run gives every run, on every machine, the
# same starting point.
settle_command() {
  local file
  file=$(printf %q "$1")
  echo "sync; { dd if=$file iflag=nocache count=0 status=none 2>/dev/null || true; }; cat $file >/dev/null"
}

# --- timing -----------------------------------------------------------------

# median_seconds COMMAND RUNS JSON [INPUT]: runs COMMAND (a shell command line) RUNS
# times after one warm-up run, each after a sync (and with INPUT settled in the page cache, see
# settle_command), and prints the median wall time in seconds.
median_seconds() {
  local command=$1 count=$2 json=$3 prepare=sync
  [[ -z "${4:-}" ]] || prepare=$(settle_command "$4")
  if [[ $use_hyperfine -eq 1 ]]; then
    # Each run starts with the dirty pages of the one before written back, so that no run pays
    # for another's writes.
    hyperfine --style none --warmup 1 --runs "$count" --prepare "$prepare" --export-json "$json" \
      "$command" >/dev/null || die "timing failed: $command"
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
  else
    local times=() i
    for ((i = 0; i <= count; i++)); do
      sh -c "$prepare"
      /usr/bin/time -f '%e' -o "$json.time" sh -c "$command" >/dev/null ||
        die "timing failed: $command"
      [[ $i -eq 0 ]] || times+=("$(tail -n 1 "$json.time")")
    done
    python3 -c 'import statistics,sys; print(statistics.median(map(float, sys.argv[1:])))' "${times[@]}"
  fi
}

# --- one case ---------------------------------------------------------------

# check_case QUERY N: runs the three once and fails loudly unless they agree.
check_case() {
  local query=$1 n=$2 data="$data_root/$2" work="$BENCH/work/$2/$1"
  local input="$data/$query.txt"
  rm -rf "$work"
  mkdir -p "$work"
  python3 -B "$BENCH/prepare.py" "$query" "$data" "$work" || die "prepare.py failed for $query N=$n"

  local status=0
  "$relalg" "$input" "$work/relalg.out" >"$work/relalg.stdout" 2>"$work/relalg.stderr" || status=$?
  if [[ $status -ne 0 ]]; then
    cat "$work/relalg.stderr" >&2
    die "$query N=$n: relalg exited with status $status"
  fi
  cat "$input" >"$work/floor.out"
  LC_ALL=C sort -u "$work/floor_rows.txt" >>"$work/floor.out"
  sqlite3 -batch <"$work/sqlite.sql" >"$work/sqlite.log" 2>&1 ||
    { cat "$work/sqlite.log" >&2; die "$query N=$n: sqlite3 failed"; }

  tail -n +2 "$work/relalg.stdout" >"$work/relalg.rows"
  tail -c +$(($(stat -c %s "$input") + 1)) "$work/floor.out" >"$work/floor.rows"
  local failed=0
  if ! cmp -s "$work/floor.rows" "$work/sqlite.out"; then
    note "$query N=$n: the floor's rows and sqlite3's rows differ"
    diff "$work/floor.rows" "$work/sqlite.out" | head -n 6 >&2 || true
    failed=1
  fi
  if ! cmp -s "$work/floor.rows" "$work/relalg.rows"; then
    note "$query N=$n: relalg's rows (standard output) differ from the floor's and sqlite3's"
    diff "$work/floor.rows" "$work/relalg.rows" | head -n 6 >&2 || true
    failed=1
  fi
  # The output file is the echo (the input and one empty line) and the result.
  if ! cmp -s "$work/relalg.out" <(cat "$input" && echo && cat "$work/relalg.stdout"); then
    note "$query N=$n: relalg's output file is not the echo of the input followed by the result"
    failed=1
  fi
  [[ $failed -eq 0 ]] || die "$query N=$n: results differ (files kept in $work)"
  note "$query N=$n: relalg, floor and sqlite3 agree ($(wc -l <"$work/relalg.rows") rows)"
}

mb() { python3 -c 'import sys; print(f"{float(sys.argv[1]) / 1e6:.1f}")' "$1"; }
ratio() { python3 -c 'import sys; a, b = map(float, sys.argv[1:]); print(f"{a / b:.2f}" if b > 0 else "-")' "$1" "$2"; }
secs() { python3 -c 'import sys; print(f"{float(sys.argv[1]):.3f}")' "$1"; }

# time_case QUERY N: prints one markdown table row.
time_case() {
  local query=$1 n=$2 data="$data_root/$2" work="$BENCH/work/$2/$1"
  local input="$data/$query.txt" q_input q_work q_relalg
  q_input=$(printf %q "$input")
  q_work=$(printf %q "$work")
  q_relalg=$(printf %q "$relalg")

  note "$query N=$n: timing relalg"
  local t_relalg t_floor t_sqlite
  t_relalg=$(median_seconds "$q_relalg $q_input $q_work/relalg.out" "$runs" "$work/relalg.json" "$input")
  note "$query N=$n: timing the floor"
  t_floor=$(median_seconds "cat $q_input > $q_work/floor.out && LC_ALL=C sort -u $q_work/floor_rows.txt >> $q_work/floor.out" "$runs" "$work/floor.json" "$input")
  note "$query N=$n: timing sqlite3"
  t_sqlite=$(median_seconds "sqlite3 -batch < $q_work/sqlite.sql" "$sqlite_runs" "$work/sqlite.json")

  /usr/bin/time -f '%M' -o "$work/relalg.rss" "$relalg" "$input" "$work/relalg.out" >/dev/null ||
    die "$query N=$n: relalg failed while measuring memory"
  local peak_bytes input_bytes result_bytes
  peak_bytes=$(($(tail -n 1 "$work/relalg.rss") * 1024))
  input_bytes=$(stat -c %s "$input")
  result_bytes=$(stat -c %s "$work/relalg.stdout")

  echo "| $query | $n | $(secs "$t_relalg") | $(secs "$t_floor") | $(secs "$t_sqlite") |" \
    "$(ratio "$t_relalg" "$t_floor") | $(ratio "$t_sqlite" "$t_relalg") |" \
    "$(mb "$peak_bytes") | $(mb "$input_bytes") | $(ratio "$peak_bytes" "$input_bytes") |" \
    "$(mb "$result_bytes") | $(ratio "$peak_bytes" "$result_bytes") |"
}

clean_case() {
  local work="$BENCH/work/$2/$1"
  [[ $keep -eq 1 ]] || rm -f "$work"/*.out "$work"/*.rows "$work"/*.stdout "$work"/floor_rows.txt
}

# --- main -------------------------------------------------------------------

for n in $sizes; do
  ensure_data "$n"
done

if [[ $smoke -eq 1 ]]; then
  passed=0
  for n in $sizes; do
    for query in $queries; do
      check_case "$query" "$n"
      clean_case "$query" "$n"
      passed=$((passed + 1))
    done
  done
  echo "bench smoke: relalg, the floor and sqlite3 agree on all $passed cases"
  exit 0
fi

# growth_case QUERY: prints one markdown table row: relalg's median time at every size, the
# largest size's time over the smallest's, and the peak memory at the largest size.
growth_case() {
  local query=$1 n row="" first="" last="" work input
  for n in $sizes; do
    work="$BENCH/work/$n/$query"
    input="$data_root/$n/$query.txt"
    mkdir -p "$work"
    note "$query N=$n: timing relalg"
    last=$(median_seconds "$(printf %q "$relalg") $(printf %q "$input") $(printf %q "$work/relalg.out")" \
      "$runs" "$work/relalg.json" "$input")
    [[ -n "$first" ]] || first=$last
    row="$row $(secs "$last") |"
  done
  /usr/bin/time -f '%M' -o "$work/relalg.rss" "$relalg" "$input" "$work/relalg.out" >/dev/null ||
    die "$query N=$n: relalg failed while measuring memory"
  rm -f "$work/relalg.out"
  echo "| $query |$row $(ratio "$last" "$first") | $(mb $(($(tail -n 1 "$work/relalg.rss") * 1024))) |"
}

if [[ $growth -eq 1 ]]; then
  mkdir -p "$BENCH/work"
  {
    echo "relalg at $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown), $(nproc) cores," \
      "median of $runs runs after one warm-up, each after a sync, the input read back into the page cache."
    echo
    header="| query |"
    rule="|---|"
    for n in $sizes; do
      header="$header relalg s, N=$n |"
      rule="$rule---:|"
    done
    echo "$header largest / smallest | peak MB, N=$n |"
    echo "$rule---:|---:|"
  } >"$BENCH/work/growth.md"
  for query in $queries; do
    [[ $query == product ]] && continue # the same two small tables at every N
    growth_case "$query" >>"$BENCH/work/growth.md"
  done
  cat "$BENCH/work/growth.md"
  exit 0
fi

table="$BENCH/work/results.md"
mkdir -p "$BENCH/work"
{
  commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
  if [[ -n "$(git -C "$ROOT" status --porcelain -- src CMakeLists.txt 2>/dev/null)" ]]; then
    commit="$commit with uncommitted changes in src/"
  fi
  timer="hyperfine $(hyperfine --version 2>/dev/null | cut -d' ' -f2)"
  [[ $use_hyperfine -eq 1 ]] || timer="/usr/bin/time"
  echo "relalg at $commit, $(sqlite3 --version | cut -d' ' -f1-2 | sed 's/^/sqlite3 /'), $(nproc) cores," \
    "median of $runs runs (sqlite3: $sqlite_runs) after one warm-up, timed with $timer."
  echo
  echo "| query | N | relalg s | floor s | sqlite3 s | relalg/floor | sqlite3/relalg | relalg peak MB | input MB | peak/input | result MB | peak/result |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
} >"$table"
for n in $sizes; do
  for query in $queries; do
    check_case "$query" "$n"
    time_case "$query" "$n" >>"$table"
    clean_case "$query" "$n"
  done
done
cat "$table"
