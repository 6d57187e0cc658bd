#!/bin/bash
# Compares two mirzel binaries byte for byte: a reference (for example the
# build before a change to the loops) and a candidate.  For random files
# (from /dev/urandom; SEED picks their sizes, byte mixes, settings and
# damage) both encode the same file, then both decode the text form, and then both decode damaged copies of it (bytes overwritten with
# escape characters, CR, LF and the like, the body cut short, the header's
# characters changed).  Every run must give the same exit code, the same
# screen output and the same files; every undamaged round trip must restore
# the file.
#
#   bench/compare_outputs.sh REFERENCE CANDIDATE [CASES] [SEED]
#
# A grid of sizes around the block boundaries, every line length and a range
# of settings comes first (MIRZEL_COMPARE_NO_GRID=1 leaves it out), then
# CASES random cases (default 200).
# Prints one line per difference and a summary; exit code 1 on any difference.
# The files of each difference are kept in ${TMPDIR:-/tmp}/mirzel-compare-failure.N.
set -uo pipefail

. "$(dirname "$0")/detach.sh"

[ $# -ge 2 ] || { echo "usage: $0 REFERENCE CANDIDATE [CASES] [SEED]" >&2; exit 2; }
reference=$(readlink -f "$1")
candidate=$(readlink -f "$2")
cases=${3:-200}
RANDOM=${4:-1}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirzel-compare.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
runs=0

# Both leave their answer in REPLY (a command substitution would run them in
# a subshell, whose RANDOM does not advance the caller's).
pick() { local a=("$@"); REPLY=${a[RANDOM % ${#a[@]}]}; }
below() { REPLY=$(((RANDOM * 32768 + RANDOM) % $1)); }  # a number below $1

make_input() {  # make_input FILE SIZE MIX
  local file=$1 size=$2 mix=$3
  case $mix in
    random) head -c "$size" /dev/urandom ;;
    printable) head -c "$size" /dev/urandom | tr '\000-\377' ' -~ -~ -~' ;;
    control) head -c "$size" /dev/urandom |
               tr '\040-\377' '\000-\037\000-\037\000-\037\000-\037\000-\037\000-\037\000-\037' ;;
    high) head -c "$size" /dev/urandom | tr '\000-\177' '\200-\377' ;;
    marks) head -c "$size" /dev/urandom | tr '\000-\377' '^+#~!2\r\n\032\033A a\000\212\336' ;;
    text) cat /usr/share/common-licenses/* /usr/share/common-licenses/* | head -c "$size" ;;
    zeros) head -c "$size" /dev/zero ;;
  esac >"$file"
}

random_options() {  # leaves them in `options`
  local list=() carat
  case $((RANDOM % 3)) in
    0) ;;
    1) pick '^' '~' '!' '%' '&' '\' '*' '^'; carat=$REPLY
       pick '' 0 5 9 10 13 25 26 27 30 31 100; list+=("^$carat$REPLY") ;;
    2) pick 0 13 31 100; list+=("^^$REPLY") ;;
  esac
  case $((RANDOM % 4)) in
    0) ;;
    1) list+=("+") ;;
    2) pick '+' '!' '~' '2' 'Z' '='; carat=$REPLY
       pick '' 128 130 138 139 200 250 255; list+=("+$carat$REPLY") ;;
    3) list+=("+ ^^31") ;;
  esac
  if [ $((RANDOM % 4)) -eq 0 ]; then pick '#' '=' '@' '!' '~'; list+=("#$REPLY"); fi
  if [ $((RANDOM % 2)) -eq 0 ]; then pick 0 35 72 125 $((35 + RANDOM % 91)); list+=("L$REPLY"); fi
  options="${list[*]}"
}

# run_both NAME STDIN ARGS...: runs each binary in its own directory (files
# copied in beforehand by the caller) and compares exit code, screen and files.
run_both() {
  local name=$1 input=$2; shift 2
  local which dir
  runs=$((runs + 1))
  for which in ref cand; do
    dir=$tmp/$which
    local binary=$reference
    [ $which = cand ] && binary=$candidate
    printf '%s' "$input" >"$tmp/keys"
    (cd "$dir" && "$binary" "$@" <"$tmp/keys" >"$tmp/$which.out" 2>&1; echo $? >"$tmp/$which.rc")
  done
  local same=1
  cmp -s "$tmp/ref.rc" "$tmp/cand.rc" || same=0
  cmp -s "$tmp/ref.out" "$tmp/cand.out" || same=0
  diff -r "$tmp/ref" "$tmp/cand" >/dev/null || same=0
  if [ $same -eq 0 ]; then
    failures=$((failures + 1))
    echo "DIFFERENT: $name: mirzel $*"
    mkdir -p "$tmp/../mirzel-compare-failure.$failures"
    cp -r "$tmp/ref" "$tmp/cand" "$tmp/ref.out" "$tmp/cand.out" "$tmp/ref.rc" "$tmp/cand.rc" \
      "$tmp/../mirzel-compare-failure.$failures/" 2>/dev/null
  fi
  return $((1 - same))
}

reset_dirs() { rm -rf "$tmp/ref" "$tmp/cand"; mkdir -p "$tmp/ref" "$tmp/cand"; }
put() { cp -p "$1" "$tmp/ref/$2"; cp -p "$1" "$tmp/cand/$2"; }

# compare_case SIZE MIX OPTIONS: one binary file, its encoding, the decoding
# of its text form and of three damaged copies.
compare_case() {
  local size=$1 mix=$2 options=$3 label textSize damage at k
  make_input "$tmp/input" "$size" "$mix"
  label="$size bytes, $mix"

  # Encoding.
  reset_dirs
  put "$tmp/input" IN.BIN
  # shellcheck disable=SC2086
  run_both "$label, encode" "" FIN.BIN $options || return
  [ -f "$tmp/ref/IN.FFF" ] || return
  cp -p "$tmp/ref/IN.FFF" "$tmp/text"

  # Decoding the text form as it is.
  reset_dirs
  put "$tmp/text" IN.FFF
  run_both "$label, decode" "" FIN.FFF || return
  if ! cmp -s "$tmp/input" "$tmp/cand/IN.BIN"; then
    failures=$((failures + 1))
    echo "NOT RESTORED: $label: options $options"
  fi

  # Decoding damaged copies; the answer Y goes to every question.
  textSize=$(stat -c %s "$tmp/text")
  for damage in 1 2 3; do
    cp "$tmp/text" "$tmp/damaged"
    case $((RANDOM % 4)) in
      0 | 1) # overwrite a few body bytes
        for ((k = 0; k < 1 + RANDOM % 4; k++)); do
          below $((textSize - 75 + 1)); at=$((75 + REPLY))
          pick '^' '^' '+' '#' '\r' '\n' '2' 'a' '@' '`' '{' '1' ' ' '\0' '~' '\377' '_'
          printf "$REPLY" |
            dd of="$tmp/damaged" bs=1 seek=$at conv=notrunc status=none
        done ;;
      2) # cut the body short
        below $((textSize - 75 + 1)); truncate -s $((75 + REPLY)) "$tmp/damaged" ;;
      3) # change the header's carat, plus or hash character
        pick '^' '+' '#' '2' 'M' 'a' '\r' '~'
        printf "$REPLY" |
          dd of="$tmp/damaged" bs=1 seek=$((30 + RANDOM % 3)) conv=notrunc status=none ;;
    esac
    reset_dirs
    put "$tmp/damaged" IN.FFF
    pick '' '' '--'
    run_both "$label, damaged decode $damage" "yy" FIN.FFF $REPLY
  done
}

# Every line length and a range of settings on the sizes around the blocks.
if [ -z "${MIRZEL_COMPARE_NO_GRID:-}" ]; then
  for size in 1 32767 32768 32769 65536 200000; do
    for lines in "" L0 L35 L72 L125; do
      for settings in "" "+" "+ ^^31" "^^100" "^^5 +" "^~9 +!130 #="; do
        pick random marks text control high; compare_case "$size" "$REPLY" "$settings $lines"
      done
    done
  done
fi

# Random sizes, byte mixes and settings.
sizes=(1 2 3 75 1000 16383 16384 16385 32767 32768 32769 65535 65536 65537 200000)
mixes=(random printable control high marks text zeros)
for ((c = 0; c < cases; c++)); do
  if [ $((c % 3)) -eq 0 ]; then pick "${sizes[@]}"; size=$REPLY; else below 300000; size=$((1 + REPLY)); fi
  pick "${mixes[@]}"; mix=$REPLY
  random_options
  compare_case "$size" "$mix" "$options"
done
echo "$runs runs compared, $failures differences"
[ $failures -eq 0 ]
