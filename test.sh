#!/bin/sh
# Builds MIRZEL and runs every test: the Linux program through a real
# pseudo-terminal, MIRZEL.EXE under DOSBox, the whole suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run.
# As root it installs the Debian packages that are missing.
set -eu
cd "$(dirname "$0")"
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

PACKAGES="cmake g++ make pkg-config libgtest-dev libvterm-dev libbenchmark-dev dosbox
  clang libclang-rt-14-dev sharutils xxd time groff-base man-db vim"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "installing:$missing"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
  else
    echo "missing Debian packages:$missing (run as root to install them)" >&2
    exit 1
  fi
fi

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRZEL_SANITIZE=ON -DMIRZEL_DOS=OFF -DMIRZEL_BENCH=OFF
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j"$JOBS"

if [ -x fuzz/run_fuzzers.sh ] && [ "$FUZZ_SECONDS" -gt 0 ]; then
  echo "== fuzzing, $FUZZ_SECONDS s a target"
  fuzz/run_fuzzers.sh "$FUZZ_SECONDS"
fi
echo "== all tests passed"
