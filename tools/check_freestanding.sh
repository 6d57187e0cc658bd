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
           "$ROOT"/src/patch/*.cpp; do
  [ -e "$src" ] || continue
  if ! "$CXX" -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
       -fno-asynchronous-unwind-tables -Wall \
       -I "$ROOT/src" -I "$ROOT/src/platform/dos" -c "$src" -o "$OUT/$(basename "$src").o"; then
    echo "not freestanding: $src"
    status=1
  fi
done
[ $status -eq 0 ] && echo "core compiles freestanding for -m16"
exit $status
