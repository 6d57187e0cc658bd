#!/bin/sh
# Builds MIRZEL and runs every test: the README's first command as on a
# machine with nothing but cmake, a C++ compiler and make; the Linux program
# through a real pseudo-terminal; MIRZEL.EXE, taken out of MIRZEL.ZIP, under
# DOSBox; the Linux program cross-built for aarch64 and its tests under
# qemu-user; the whole suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer; and a short fuzzing run.  Every lane must run:
# a lane switched off for want of a package, or a skipped test, fails.
# As root it installs the Debian packages that are missing.
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

PACKAGES="cmake g++ make pkg-config libgtest-dev libvterm-dev libbenchmark-dev dosbox
  clang libclang-rt-14-dev sharutils xxd time groff-base man-db zip unzip vim
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user googletest"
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

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# ctest, failing also when a test was skipped (it exits 0 then).
run_ctest() {
  status=0
  ctest "$@" --output-on-failure -j"$JOBS" >"$WORK/ctest.log" 2>&1 || status=$?
  cat "$WORK/ctest.log"
  [ $status -eq 0 ] || return $status
  if grep -q '^The following tests did not run:' "$WORK/ctest.log"; then
    echo "test.sh: tests were skipped; every test must run here" >&2
    return 1
  fi
}

echo "== the README's first command, with the test packages hidden"
# A copy of the tree without build directories, as a new clone has it.
mkdir "$WORK/src"
tar -cf - --exclude='./build*' --exclude=./.git . | tar -xf - -C "$WORK/src"
if ! tools/without_test_packages.sh sh -c '
    cd "$1" && ./example.sh && cmake -S . -B build && cmake --build build -j"$2"' \
    sh "$WORK/src" "$JOBS" >"$WORK/example.log" 2>&1; then
  cat "$WORK/example.log"
  echo "test.sh: ./example.sh or the plain build failed without the test packages" >&2
  exit 1
fi
grep -m1 'Hello, there!' "$WORK/example.log" || { cat "$WORK/example.log"; exit 1; }
grep -q 'MIRZEL: tests off' "$WORK/example.log" ||
  { cat "$WORK/example.log"; echo "test.sh: the test packages were not hidden" >&2; exit 1; }
grep 'MIRZEL: .* off' "$WORK/example.log"
rm -rf "$WORK/src"

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRZEL_REQUIRE_ALL_LANES=ON
cmake --build build -j"$JOBS"
cmake --build build --target dos-dist
run_ctest --test-dir build

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRZEL_SANITIZE=ON -DMIRZEL_DOS=OFF -DMIRZEL_BENCH=OFF \
  -DMIRZEL_AARCH64=OFF -DMIRZEL_REQUIRE_ALL_LANES=ON
cmake --build build-asan -j"$JOBS"
(export ASAN_OPTIONS=detect_leaks=0; run_ctest --test-dir build-asan)

if [ "$FUZZ_SECONDS" -gt 0 ]; then
  echo "== fuzzing, $FUZZ_SECONDS s a target"
  fuzz/run_fuzzers.sh "$FUZZ_SECONDS"
fi
echo "== all tests passed"
