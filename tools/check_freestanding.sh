#!/bin/sh
# Compiles every core source as the DOS host does: 16-bit, freestanding, no
# runtime, with the DOS host's include directory (its work buffer accessors).
# Any host dependency that creeps into the core fails here.
set -e
CXX=${1:-g++}
ROOT=${2:-$(dirname "$0")/..}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
status=0
for src in "$ROOT"/src/frame/*.cpp "$ROOT"/src/cmdline/*.cpp "$ROOT"/src/textform/*.cpp \
           "$ROOT"/src/editing/*.cpp "$ROOT"/src/patch/*.cpp; do
  [ -e "$src" ] || continue
  if ! "$CXX" -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
       -fno-asynchronous-unwind-tables -Wall \
       -I "$ROOT/src" -I "$ROOT/src/platform/dos" -c "$src" -o "$OUT/$(basename "$src").o"; then
    echo "not freestanding: $src"
    status=1
  fi
done
# The editing rules also for the browser page: wasm32, freestanding.
if command -v clang++ >/dev/null 2>&1; then
  for src in "$ROOT"/src/editing/*.cpp; do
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
[ $status -eq 0 ] && echo "core compiles freestanding for -m16"
exit $status
