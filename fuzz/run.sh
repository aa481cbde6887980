#!/usr/bin/env bash
# Builds the clang preset and runs every fuzz target (or the ones named) for
# SECONDS each, on a copy of its seed corpus in a temporary directory, so
# that nothing the fuzzer finds or keeps lands in the source tree.  Stops
# with status 1 when a target crashes, fails a property or a sanitizer
# reports; the input that did it is kept in build/clang/artifacts/.
#
#   fuzz/run.sh SECONDS [TARGET ...]     e.g. fuzz/run.sh 60 text_reader
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET ...]" >&2
  exit 2
fi
seconds=$1
shift

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset fuzz >/dev/null

bin=build/clang/fuzz
artifacts=$root/build/clang/artifacts
mkdir -p "$artifacts"
if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kit-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A failed UBSan check aborts as a crash does; ASan's reports already do.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  exe=$bin/fuzz_$target
  if [[ ! -x $exe ]]; then
    echo "no fuzz target named $target" >&2
    exit 2
  fi
  corpus=$work/$target
  mkdir -p "$corpus"
  cp fuzz/corpus/"$target"/* "$corpus"/
  log=$work/$target.log
  status=0
  (cd "$work" && "$root/$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" >"$log" 2>&1) || status=$?
  # The last status line holds the coverage; the final stats the speed.
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' || true)
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  speed=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  if [[ $status -ne 0 ]]; then
    echo "FAILED  $target (status $status)"
    grep -E 'ERROR|property failed|runtime error|SUMMARY|Test unit written' "$log" | head -20 || true
    failed+=("$target")
  else
    printf '%-22s %10s runs %8s exec/s  %s\n' "$target" "$runs" "$speed" "$cov"
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
