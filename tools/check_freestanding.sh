#!/bin/sh
# Compiles every core source as the DOS host does: 16-bit, freestanding, no
# runtime, with the DOS host's include directory (its work buffer accessors).
# Any host dependency that creeps into the core fails here.  The sources are
# those of cmake/sources.cmake (the core and the rooms beside it): ctest hands
# them over; run by hand, the script takes them from there itself.
#
#   tools/check_freestanding.sh [CXX [ROOT [SOURCE...]]]
set -e
CXX=${1:-g++}
ROOT=${2:-$(dirname "$0")/..}
[ $# -gt 2 ] && shift 2 || {
  sources=$(cmake -DMIRZEL_ROOT="$ROOT" -P "$ROOT/cmake/freestanding_sources.cmake" 2>&1) ||
    { echo "$sources" >&2; echo "$0: the sources of cmake/sources.cmake could not be listed" >&2; exit 2; }
  # shellcheck disable=SC2086 # one source a line, no blanks in the tree's names
  set -- $sources
}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
status=0
for src in "$@"; do
  if ! "$CXX" -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
       -fno-asynchronous-unwind-tables -Wall \
       -I "$ROOT/src" -I "$ROOT/src/platform/dos" -c "$src" -o "$OUT/$(basename "$src").o"; then
    echo "not freestanding: $src"
    status=1
  fi
done
# The editing rules also for the browser page: wasm32, freestanding.
if command -v clang++ >/dev/null 2>&1; then
  for src in "$@"; do
    case $src in */src/editing/*) ;; *) continue ;; esac
    if ! clang++ --target=wasm32 -ffreestanding -nostdlib -std=c++17 -fno-exceptions -fno-rtti \
         -O2 -Wall -I "$ROOT/src" -c "$src" -o "$OUT/$(basename "$src").wasm.o"; then
      echo "not freestanding for wasm32: $src"
      status=1
    fi
  done
  # The shared host of the hosts over ordinary memory, which the browser's
  # host takes as it is (ordinary memory: the flat work buffer accessors).
  for src in "$ROOT"/src/platform/shared/*.cpp; do
    if ! clang++ --target=wasm32 -ffreestanding -nostdlib -std=c++17 -fno-exceptions -fno-rtti \
         -O2 -Wall -I "$ROOT/src" -I "$ROOT/src/platform/flat" -c "$src" -o "$OUT/$(basename "$src").wasm.o"; then
      echo "not freestanding for wasm32: $src"
      status=1
    fi
  done
else
  echo "clang++ not found: the editing rules not compiled for wasm32"
fi
[ $status -eq 0 ] && echo "core compiles freestanding for -m16: $# sources"
exit $status
