#!/bin/bash
# Times the patch room (build/bench/patch_files) beside xdelta3 on a
# 16,777,215-byte program (the ELF programs of /usr/bin one after another)
# with one message changed, once in place and once made 8 bytes shorter (the
# rest moves), and prints per case the median wall time of making and of
# applying the patch, the patch sizes (the room's less its metadata line),
# and the ratios:
#   make x   xdelta3 -e's time over the room's making (target: 3 or more)
#   apply x  xdelta3 -d's time over the room's applying (target: 1 or more)
# "portable" rows use the portable CRC32, the others the kernel the CPU runs.
#
#   bench/patch_run.sh [-n RUNS] [PATCH_FILES]
#
# Needs: bash, coreutils, grep, xdelta3.
set -euo pipefail
runs=5
while getopts "n:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [PATCH_FILES]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")" && pwd)
tool=$(readlink -f "${1:-$here/../build/bench/patch_files}")
[ -x "$tool" ] || { echo "no patch_files at $tool" >&2; exit 2; }
command -v xdelta3 >/dev/null || { echo "missing: xdelta3" >&2; exit 2; }

size=16777215
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirzel-patch-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$here/inputs.sh"
fill "$tmp/GAME.EXE" elf_programs

# The first "Usage: " behind the middle: the message changed.
at=$(LC_ALL=C grep -abo 'Usage: ' "$tmp/GAME.EXE" | awk -F: '$1 > 8000000 { print $1; exit }')
[ -n "$at" ] || { echo "no message to change" >&2; exit 2; }
edit() {  # edit OUT OLD_LENGTH NEW_TEXT
  { head -c "$at" "$tmp/GAME.EXE"; printf '%s' "$3"; tail -c +$((at + $2 + 1)) "$tmp/GAME.EXE"; } >"$1"
}
edit "$tmp/in_place.exe" 7 'Aufruf:'
edit "$tmp/shorter.exe" 15 'Aufruf:'

now() { date +%s%N; }
median() { tr ' ' '\n' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# timed OUT_VAR RESULT COMMAND...: the median of RUNS runs in ms, RESULT
# removed before each.
timed() {
  local var=$1 result=$2; shift 2
  local all="" t0 t1
  rm -f "$result"; "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  for ((i = 0; i < runs; i++)); do
    rm -f "$result"
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    all="$all $(( (t1 - t0) / 1000 ))"
  done
  printf -v "$var" '%s' "$(echo $all | median | awk '{ printf "%.1f", $1 / 1000 }')"
}

line=$(printf 'mirzel 1.0 GAME.EXE %s 1994-03-11T12:00:00' "$size" | wc -c)
lscpu | grep 'Model name' | sed 's/^Model name: */CPU: /'
printf '%-22s %9s %9s %11s %7s %7s\n' case make_ms apply_ms patch_bytes make_x apply_x
for case in in_place shorter; do
  changed=$tmp/$case.exe
  timed xe "$tmp/x.vcdiff" xdelta3 -e -s "$tmp/GAME.EXE" "$changed" "$tmp/x.vcdiff"
  timed xd "$tmp/x.out" xdelta3 -d -s "$tmp/GAME.EXE" "$tmp/x.vcdiff" "$tmp/x.out"
  cmp -s "$tmp/x.out" "$changed" || { echo "xdelta3 did not restore $case" >&2; exit 1; }
  xsize=$(stat -c %s "$tmp/x.vcdiff")
  printf '%-22s %9s %9s %11s\n' "$case xdelta3" "$xe" "$xd" "$xsize"
  for crc in kernel portable; do
    timed me "$tmp/m.bps" "$tool" make "$tmp/GAME.EXE" "$changed" "$tmp/m.bps" $crc
    timed ma "$tmp/m.out" "$tool" apply "$tmp/m.bps" "$tmp/GAME.EXE" "$tmp/m.out" $crc
    cmp -s "$tmp/m.out" "$changed" || { echo "the room did not restore $case" >&2; exit 1; }
    msize=$(( $(stat -c %s "$tmp/m.bps") - line ))
    printf '%-22s %9s %9s %11s %7.2f %7.2f\n' "$case room ($crc)" "$me" "$ma" "$msize" \
      "$(echo "$xe / $me" | bc -l)" "$(echo "$xd / $ma" | bc -l)"
  done
done
