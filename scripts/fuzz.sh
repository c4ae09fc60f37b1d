#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (ASan + UBSan) in build-fuzz/ and runs each one.
#
#   scripts/fuzz.sh [SECONDS] [HARNESS ...]
#
# SECONDS per harness (default 5); harnesses by name (layout settings remote_records locale
# qa_input command_line save_store; default all). FUZZ_JOBS harnesses run at once (default 1).
# Each starts from its seed corpus in tests/fuzz/corpus/<name> plus what earlier runs found
# (build-fuzz/corpus/<name>); a crash, leak or hang is written to build-fuzz/crashes/<name>/ and
# makes the script fail. Keep a crasher as a regression case by copying it to
# tests/fuzz/regressions/<name>/ once it is fixed: every ordinary test run replays those.
# A long run, e.g. ten minutes each, three at a time:  FUZZ_JOBS=3 scripts/fuzz.sh 600
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${AGESPRINT_FUZZ_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-5}"
shift || true
HARNESSES=("$@")
[ ${#HARNESSES[@]} -eq 0 ] && HARNESSES=(layout settings remote_records locale qa_input command_line save_store)
JOBS="${FUZZ_JOBS:-1}"

source "$ROOT/scripts/common.sh"
CC=clang CXX=clang++ configure_folder "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAGESPRINT_FUZZ=ON
cmake --build "$OUT" --target fuzzers --parallel "${FUZZ_BUILD_JOBS:-8}" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
  local name="$1"
  local corpus="$OUT/corpus/$name" crashes="$OUT/crashes/$name" log="$OUT/logs/$name.log"
  mkdir -p "$corpus" "$crashes" "$OUT/logs"
  local rc=0
  # Runs in its own scratch folder: the harnesses write temporary files there (in memory when it can).
  local scratch="$OUT/logs"
  [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
  scratch="$(mktemp -d "$scratch/agesprint-fuzz-run-XXXXXX")"
  (cd "$OUT/logs" && TMPDIR="$scratch" "$OUT/fuzz_$name" "$corpus" "$ROOT/tests/fuzz/corpus/$name" \
      -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$crashes/" >"$log" 2>&1) || rc=$?
  rm -rf "$scratch"
  local execs cov
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  if [ $rc -eq 0 ]; then
    printf '%-15s ok      %12s executions  coverage %s edges\n' "$name" "$execs" "$cov"
  else
    printf '%-15s FAILED  %12s executions  (see %s and %s)\n' "$name" "$execs" "$log" "$crashes"
  fi
  return $rc
}

failed=0
pids=()
names=()
for name in "${HARNESSES[@]}"; do
  [ -x "$OUT/fuzz_$name" ] || { echo "no harness named '$name'" >&2; exit 2; }
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$JOBS" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
