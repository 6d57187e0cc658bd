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
# "mirzel" rows run the program itself (MIRZEL, else build/mirzel) as a
# user does: --patch of the two files (and of the changed text form, for the
# change in place), writing NAME.BPS, and --apply of that patch to a copy of
# the original, in place behind its .BAK, flushed to the disk; the copy is
# made before each run, outside its time.  The form's rows end with the
# times of --check and --find on the same form, which read it as --patch
# does.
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
mirzel=$(readlink -f "${MIRZEL:-$here/../build/mirzel}")
[ -x "$mirzel" ] || { echo "no mirzel at $mirzel" >&2; exit 2; }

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

# The program itself, in a directory of its own.
mkdir "$tmp/run"
cd "$tmp/run"
cp "$tmp/GAME.EXE" GAME.EXE
touch -d '1994-03-11 12:00:00' GAME.EXE
# the changed text form of the change in place: the form of in_place.exe
# under the original's name and date
mkdir "$tmp/form"
cp "$tmp/in_place.exe" "$tmp/form/GAME.EXE"
touch -d '1994-03-11 12:00:00' "$tmp/form/GAME.EXE"
(cd "$tmp/form" && "$mirzel" FGAME.EXE </dev/null >/dev/null)
mv "$tmp/form/GAME.FFF" GAME.FFF
# ptimed OUT_VAR SETUP COMMAND...: the median of RUNS runs in ms; SETUP (a
# shell command) runs before each, outside the time.
ptimed() {
  local var=$1 setup=$2; shift 2
  local all="" t0 t1
  for ((i = 0; i <= runs; i++)); do
    eval "$setup"
    t0=$(now); "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; t1=$(now)
    [ "$i" -eq 0 ] || all="$all $(( (t1 - t0) / 1000 ))"
  done
  printf -v "$var" '%s' "$(echo $all | median | awk '{ printf "%.1f", $1 / 1000 }')"
}
for case in in_place shorter; do
  cp "$tmp/$case.exe" "$case.exe"
  touch -d '1994-03-11 12:00:00' "$case.exe"  # the date the form records
  timed xe "$tmp/x.vcdiff" xdelta3 -e -s GAME.EXE "$case.exe" "$tmp/x.vcdiff"
  timed xd "$tmp/x.out" xdelta3 -d -s GAME.EXE "$tmp/x.vcdiff" "$tmp/x.out"
  name=$(echo "$case" | tr a-z A-Z)
  ptimed me "rm -f $name.BPS" "$mirzel" --patch GAME.EXE "$case.exe"
  ptimed ma "cp GAME.EXE FILE.EXE; rm -f FILE.EXE.BAK" "$mirzel" --apply "$name.BPS" FILE.EXE
  cmp -s FILE.EXE "$case.exe" || { echo "mirzel --apply did not make $case" >&2; exit 1; }
  msize=$(( $(stat -c %s "$name.BPS") - line ))
  printf '%-22s %9s %9s %11s %7.2f %7.2f\n' "$case mirzel" "$me" "$ma" "$msize" \
    "$(echo "$xe / $me" | bc -l)" "$(echo "$xd / $ma" | bc -l)"
  if [ "$case" = in_place ]; then
    ptimed mf "rm -f GAME.BPS" "$mirzel" --patch GAME.FFF
    cmp -s GAME.BPS "$name.BPS" || { echo "the form's patch differs from the files' one" >&2; exit 1; }
    printf '%-22s %9s %9s %11s %7.2f\n' "$case mirzel FORM" "$mf" "-" "$msize" "$(echo "$xe / $mf" | bc -l)"
    # what else reads the whole form: --check (beside the original, one
    # change to show) and --find of the changed message
    ptimed mc ":" "$mirzel" --check GAME.FFF
    ptimed mfind ":" "$mirzel" --find GAME.FFF 'Aufruf:'
    printf '%-22s %9s\n' "$case --check FORM" "$mc" "$case --find FORM" "$mfind"
  fi
done
