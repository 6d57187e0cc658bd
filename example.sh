#!/bin/sh
# Builds mirzel and walks through one edit of a program's message: HELLO.COM,
# a tiny DOS program that prints "Hello, world!", becomes HELLO.FFF; the
# message is changed with sed, as with an editor; HELLO.FFF becomes
# HELLO.COM again, now saying "Hello, there!".  Needs only cmake, a C++
# compiler and make: none of the lanes beside the program is built.
set -eu
ROOT=$(cd "$(dirname "$0")" && pwd)
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DMIRZEL_REQUIRE_ALL_LANES=OFF >/dev/null
cmake --build "$ROOT/build" --target mirzel -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
MIRZEL="$ROOT/build/mirzel"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir original
cp "$ROOT/examples/HELLO.COM" original/
touch -d "1992-06-15 12:30:00" original/HELLO.COM

echo "\$ mirzel Foriginal/hello.com"
"$MIRZEL" Foriginal/hello.com
# The form holds code page 437 bytes (the program's code) beside its text
# and escapes; iconv shows them as a DOS editor does, without adding marks
# of its own that could pass for escapes.
echo "\$ iconv -f CP437 -t UTF-8 HELLO.FFF    # the form as a DOS editor shows it"
iconv -f CP437 -t UTF-8 HELLO.FFF | tr -d '\r'
echo "\$ sed -i 's/world/there/' HELLO.FFF    # overtype: same length"
sed -i 's/world/there/' HELLO.FFF
echo "\$ mirzel Fhello.fff"
"$MIRZEL" Fhello.fff
echo "\$ cmp -l original/HELLO.COM HELLO.COM"
cmp -l original/HELLO.COM HELLO.COM || true
ls -l --time-style=+%Y-%m-%d\ %H:%M original/HELLO.COM HELLO.COM
echo "\$ grep -ao 'Hello, [a-z]*!' HELLO.COM    # the message the program prints"
grep -ao 'Hello, [a-z]*!' HELLO.COM
