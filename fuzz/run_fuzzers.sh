#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60) from its
# seed corpus.  Fails on any crash, failed check, leak or timeout; the input
# that did it is kept as <target>-crash-* (or -leak-, -timeout-) in the work
# directory, to be added to fuzz/corpus/<target>/ once the fault is fixed.
#
#   fuzz/run_fuzzers.sh [SECONDS]
#   MIRZEL_FUZZ_BUILD  build directory (default build-fuzz)
#   MIRZEL_FUZZ_WORK   grown corpora, logs, crashes (default <build>/fuzz-runs)
set -eu
SECONDS_PER_TARGET=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${MIRZEL_FUZZ_BUILD:-$ROOT/build-fuzz}
WORK=${MIRZEL_FUZZ_WORK:-$BUILD/fuzz-runs}
JOBS=$(nproc 2>/dev/null || echo 2)
TARGETS="option_scanner text_form_decode round_trip decode_kernels bps_reader ips_reader"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRZEL_FUZZ=ON -DMIRZEL_TESTS=OFF -DMIRZEL_DOS=OFF -DMIRZEL_WINDOWS=OFF -DMIRZEL_BENCH=OFF \
  -DMIRZEL_REQUIRE_ALL_LANES=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target $(for t in $TARGETS; do printf 'fuzz_%s ' "$t"; done)

mkdir -p "$WORK"
status=0
for target in $TARGETS; do
  # New inputs go to the grown corpus; the committed seeds are only read.
  mkdir -p "$WORK/$target"
  options=""
  [ -f "$ROOT/fuzz/$target.dict" ] && options="-dict=$ROOT/fuzz/$target.dict"
  # A command tail of 126 bytes, its CR, and a few keys.
  [ "$target" = option_scanner ] && options="$options -max_len=160"
  log="$WORK/$target.log"
  echo "== $target, $SECONDS_PER_TARGET s"
  if (cd "$WORK" && "$BUILD/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
        -print_final_stats=1 $options -artifact_prefix="$WORK/$target-" \
        "$WORK/$target" "$ROOT/fuzz/corpus/$target") >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1
    grep -E 'stat::number_of_executed_units' "$log" | tail -1
  else
    status=1
    echo "$target FAILED (log: $log)"
    grep -E -m1 -A12 '^\*\*\*|ERROR:' "$log"
    grep -E 'Test unit written to' "$log"
  fi
done
exit $status
