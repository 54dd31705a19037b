#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while; fails on any finding.
#   fuzz/run.sh [SECONDS_PER_TARGET]     (default 20)
# Seeds come from the examples and the test fixtures; each target keeps its corpus under
# fuzz/corpus-<target>/ (not committed) so that longer sessions build on earlier ones.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz

CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRELALG_FUZZ=ON \
  -DRELALG_SANITIZE=ON -DRELALG_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_run fuzz_query fuzz_condition

inputs=$(ls examples/*.txt tests/e2e/cases/*/input.txt 2>/dev/null || true)
seed() {  # seed TARGET: fills fuzz/corpus-TARGET from the inputs, cut to what the target reads
  local dir=fuzz/corpus-$1 n=0
  mkdir -p "$dir"
  for file in $inputs; do
    n=$((n + 1))
    case $1 in
      fuzz_run) cp "$file" "$dir/seed-$n" ;;
      fuzz_query) head -n 1 "$file" >"$dir/seed-$n" ;;
      fuzz_condition) head -n 1 "$file" | grep -o 'select(.*' | sed 's/^select([^,]*,//; s/)$//' \
                        >"$dir/seed-$n" || true ;;
    esac
  done
}

status=0
for target in fuzz_run fuzz_query fuzz_condition; do
  seed "$target"
  mkdir -p "$build/artifacts"
  echo "== $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "fuzz/corpus-$target" 2>"$build/$target.log"; then
    echo "$target: finding, see $build/$target.log and $build/artifacts/"; tail -40 "$build/$target.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/$target.log" || true
  fi
done
exit $status
