#!/bin/sh
# Builds MIRZEL and runs every test: the README's first command as on a
# machine with nothing but cmake, a C++ compiler and make; the Linux program
# through a real pseudo-terminal; MIRZEL.EXE, taken out of MIRZEL.ZIP, under
# DOSBox; mirzel.exe, taken out of MIRZEL-WIN64.ZIP, under Wine; the Linux
# program cross-built for aarch64 and its tests under qemu-user; the whole
# suite once more under AddressSanitizer and UndefinedBehaviorSanitizer; the
# Debian package, built, linted, installed, used and purged; and a short
# fuzzing run.  Every lane must run:
# a lane switched off for want of a package, or a skipped test, fails.
# As root it installs the Debian packages that are missing; the package lane
# needs root.
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

PACKAGES="cmake g++ make pkg-config libgtest-dev libvterm-dev libbenchmark-dev dosbox zlib1g-dev
  clang libclang-rt-14-dev sharutils xxd time groff-base man-db zip unzip vim dpkg-dev lintian
  git nano vim-editorconfig dos2unix tmux strace
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user googletest
  g++-mingw-w64-x86-64-posix wine wine64
  lld nodejs chromium"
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
cmake --build build --target dos-dist win-dist
run_ctest --test-dir build

echo "== the Debian package"
# Built, linted (no error, no warning), installed and used as a user would,
# then purged; and built again from two other copies of the tree, which
# must give the same bytes, as must MIRZEL.ZIP.
[ "$(id -u)" = 0 ] || { echo "test.sh: the Debian package lane installs it: run as root" >&2; exit 1; }
cmake --build build --target deb
deb=$(ls build/mirzel_*_*.deb)
lintian --fail-on error,warning "$deb"
apt="apt-get -q -y -o DPkg::Lock::Timeout=600"
$apt install "./$deb"
(
  set -e
  dpkg -L mirzel >"$WORK/package-files"
  [ "$(mirzel --version)" = "$(printf 'mirzel %s (text form 0000)\r' "$(dpkg-query -W -f='${Version}' mirzel)")" ]
  [ "$(man -w mirzel)" = /usr/share/man/man1/mirzel.1.gz ]
  # vim as Debian sets it up (defaults.vim: file-type plugins on; plugins
  # and packages loaded, as for a user without a vimrc) knows a text form by
  # its first line, and has the plugin's help.
  cd "$WORK" && printf 'x' >X.BIN && mirzel Fx.bin >/dev/null
  vim -N -u DEFAULTS --cmd 'set loadplugins' -i NONE -es -c 'edit X.FFF' \
    -c 'if &filetype !=# "mirzel" | cquit | endif' -c 'qall!' </dev/null ||
    { echo "test.sh: the installed vim plugin does not know X.FFF as a text form" >&2; exit 1; }
  vim -N -u DEFAULTS --cmd 'set loadplugins' -i NONE -es -c 'help mirzel' \
    -c 'if &buftype !=# "help" | cquit | endif' -c 'qall!' </dev/null ||
    { echo "test.sh: :help mirzel finds no help in the installed package" >&2; exit 1; }
) || { $apt purge mirzel; exit 1; }
$apt purge mirzel
left=""
while read -r f; do
  if [ -f "$f" ] || [ -L "$f" ] || { [ -d "$f" ] && [ "${f#*mirzel}" != "$f" ]; }; then left="$left $f"; fi
done <"$WORK/package-files"
[ -z "$left" ] || { echo "test.sh: left after apt-get purge mirzel:$left" >&2; exit 1; }
for copy in one two/deeper; do
  mkdir -p "$WORK/$copy"
  tar -cf - --exclude='./build*' --exclude=./.git . | tar -xf - -C "$WORK/$copy"
  cmake -S "$WORK/$copy" -B "$WORK/$copy/b" -DMIRZEL_TESTS=OFF -DMIRZEL_BENCH=OFF >/dev/null
  cmake --build "$WORK/$copy/b" --target deb >/dev/null
  cmake --build "$WORK/$copy/b" --target dos-dist win-dist -j"$JOBS" >/dev/null
done
for made in "$(basename "$deb")" dos/MIRZEL.ZIP windows/MIRZEL-WIN64.ZIP; do
  cmp "$WORK/one/b/$made" "$WORK/two/deeper/b/$made"
  cmp "build/$made" "$WORK/one/b/$made"
done
rm -rf "$WORK/one" "$WORK/two"

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRZEL_SANITIZE=ON -DMIRZEL_DOS=OFF -DMIRZEL_WINDOWS=OFF -DMIRZEL_BENCH=OFF \
  -DMIRZEL_AARCH64=OFF -DMIRZEL_REQUIRE_ALL_LANES=ON
cmake --build build-asan -j"$JOBS"
(export ASAN_OPTIONS=detect_leaks=0; run_ctest --test-dir build-asan)

if [ "$FUZZ_SECONDS" -gt 0 ]; then
  echo "== fuzzing, $FUZZ_SECONDS s a target"
  fuzz/run_fuzzers.sh "$FUZZ_SECONDS"
fi
echo "== all tests passed"
