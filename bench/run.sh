#!/bin/bash
# Times mirzel beside the usual converters on three 16,777,215-byte inputs
# (random bytes, ELF programs, text) and prints, per input, the median wall
# time, the throughput in MB/s of the binary file's bytes (1 MB = 10^6 bytes),
# the peak memory (maximum resident set size) and, for mirzel, the ratios to
# the fastest peer and to cat:
#   vs peer  the fastest peer's time over mirzel's (encoders: base64, uuencode,
#            xxd; decoders: base64 -d, uudecode, xxd -r)
#   vs cat   cat's time over mirzel's: the share of cat's throughput
#   memory   "ok" when mirzel's peak is no larger than the smallest peer's
#   vs I/O   the time of the run's input and output alone over mirzel's
#
# The "I/O only" rows are that floor: bench/io_floor.cpp reads the file that
# mirzel reads in the same 32,768-byte reads and writes as many bytes as
# mirzel writes, in writes of 98,304 bytes (the POSIX host sends the
# converters' writes out in pieces of 96 KB that end on a page), with no
# conversion at all.
#
#   bench/run.sh [-n RUNS] [-k] [MIRZEL]
#
#   MIRZEL   the binary to time (default: build/mirzel beside this script)
#   -n RUNS  timed runs per figure (default 5); the median is shown
#   -k       keep the temporary directory
#
# The inputs and every output lie in one temporary directory under $TMPDIR
# (default /tmp), so that all tools read and write the same file system.
# Each command runs once untimed first (warming the page cache; its peak
# memory is taken then, with /usr/bin/time -f %M), then RUNS times timed, in
# rounds that take every command once.
# Needs: bash 5, coreutils (base64), sharutils (uuencode, uudecode), xxd,
# GNU time, util-linux (setsid), a C++ compiler (c++) for the I/O floor.
set -euo pipefail

# mirzel shows its screen on standard output, which the timed runs send to
# /dev/null.
. "$(dirname "$0")/detach.sh"

runs=5
keep=0
while getopts "n:k" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    k) keep=1 ;;
    *) echo "usage: $0 [-n RUNS] [-k] [MIRZEL]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")" && pwd)
mirzel=$(readlink -f "${1:-$here/../build/mirzel}")
[ -x "$mirzel" ] || { echo "no mirzel binary at $mirzel" >&2; exit 2; }
for tool in base64 uuencode uudecode xxd /usr/bin/time setsid c++; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

size=16777215
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirzel-bench.XXXXXX")
if [ $keep -eq 0 ]; then trap 'rm -rf "$tmp"' EXIT; else echo "keeping $tmp"; fi

c++ -O2 -o "$tmp/io_floor" "$here/io_floor.cpp" || { echo "cannot build io_floor" >&2; exit 2; }

# --- inputs -------------------------------------------------------------------

. "$here/inputs.sh"
make_inputs "$tmp/in" random.bin elf.bin text.bin

# --- timing -------------------------------------------------------------------

keys=(cat base64 base64-d uuencode uudecode xxd xxd-r enc enc+ dec dec+ io-enc io-enc+ io-dec io-dec+)

# run_key KEY [PREFIX...]: runs the command of KEY once on the current input,
# with PREFIX (a timer) in front of it.  A decoder follows its encoder in
# `keys`, so its input is there.  A tool that writes its result to standard
# output has it sent to the result file.
run_key() {
  local key=$1; shift
  case $key in
    cat) "$@" cat "$bin" >"$out/cat" ;;
    base64) "$@" base64 "$bin" >"$out/b64" ;;
    base64-d) "$@" base64 -d "$out/b64" >"$out/b64.bin" ;;
    uuencode) "$@" uuencode "$bin" "$input.bin" >"$out/uu" ;;
    uudecode) "$@" uudecode -o "$out/uu.bin" "$out/uu" ;;
    xxd) "$@" xxd "$bin" "$out/hex" ;;
    xxd-r) "$@" xxd -r "$out/hex" "$out/hex.bin" ;;
    enc) cd "$tmp/enc-d" && "$@" "$mirzel" "F$bin" ;;
    enc+) cd "$tmp/enc-p" && "$@" "$mirzel" "F$bin" + ^^31 ;;
    dec) cd "$tmp/dec-d" && "$@" "$mirzel" "F$tmp/enc-d/$name.FFF" ;;
    dec+) cd "$tmp/dec-p" && "$@" "$mirzel" "F$tmp/enc-p/$name.FFF" ;;
    io-enc) "$@" "$tmp/io_floor" "$bin" "$out/io" "$text_size" 98304 ;;
    io-enc+) "$@" "$tmp/io_floor" "$bin" "$out/io" "$text_size_plus" 98304 ;;
    io-dec) "$@" "$tmp/io_floor" "$tmp/enc-d/$name.FFF" "$out/io" $size 98304 ;;
    io-dec+) "$@" "$tmp/io_floor" "$tmp/enc-p/$name.FFF" "$out/io" $size 98304 ;;
  esac </dev/null >/dev/null 2>&1
  cd "$tmp"
}

# The file each command makes, removed before each run: mirzel refuses an
# existing result or asks before replacing it.
result_of() {
  case $1 in
    cat) echo "$out/cat" ;; base64) echo "$out/b64" ;; base64-d) echo "$out/b64.bin" ;;
    uuencode) echo "$out/uu" ;; uudecode) echo "$out/uu.bin" ;;
    xxd) echo "$out/hex" ;; xxd-r) echo "$out/hex.bin" ;;
    enc) echo "$tmp/enc-d/$name.FFF" ;; enc+) echo "$tmp/enc-p/$name.FFF" ;;
    dec) echo "$tmp/dec-d/$name.BIN" ;; dec+) echo "$tmp/dec-p/$name.BIN" ;;
    io-*) echo "$out/io" ;;
  esac
}

failed() { echo "$1 failed on the $input input" >&2; exit 1; }

check_same() {  # check_same ORIGINAL RESTORED NAME
  cmp -s "$1" "$2" || { echo "MISMATCH: $3 did not restore the input" >&2; status=1; }
}

declare -A time rss times
status=0
for input in random elf text; do
  bin=$tmp/in/$input.bin
  name=$(echo "$input" | tr a-z A-Z)
  out=$tmp/out
  mkdir -p "$out" "$tmp/enc-d" "$tmp/enc-p" "$tmp/dec-d" "$tmp/dec-p"

  # A first round untimed, with the peak memory of each command; then RUNS
  # rounds, each timing every command once, so that a passing disturbance
  # touches all of them alike.
  for key in "${keys[@]}"; do
    rm -f "$(result_of "$key")"
    run_key "$key" /usr/bin/time -f %M -o "$tmp/rss" || failed "$key"
    rss[$key]=$(tail -n 1 "$tmp/rss")
    # The text forms' sizes, for the I/O floor, taken here and not in a
    # timed run.
    case $key in
      enc) text_size=$(stat -c %s "$tmp/enc-d/$name.FFF") ;;
      enc+) text_size_plus=$(stat -c %s "$tmp/enc-p/$name.FFF") ;;
    esac
    times[$key]=""
  done
  for ((round = 0; round < runs; round++)); do
    for key in "${keys[@]}"; do
      rm -f "$(result_of "$key")"
      t0=$EPOCHREALTIME
      run_key "$key" || failed "$key"
      t1=$EPOCHREALTIME
      times[$key]+=" $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')"
    done
  done
  for key in "${keys[@]}"; do
    time[$key]=$(printf '%s\n' ${times[$key]} | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  done
  check_same "$bin" "$out/b64.bin" "base64 -d"
  check_same "$bin" "$out/uu.bin" uudecode
  check_same "$bin" "$out/hex.bin" "xxd -r"
  check_same "$bin" "$tmp/dec-d/$name.BIN" "mirzel (default text form)"
  check_same "$bin" "$tmp/dec-p/$name.BIN" "mirzel (+ ^^31 text form)"

  # The table: one row per command; the ratios are speed-ups (a peer's time,
  # or cat's, over mirzel's) and memory against the smallest peer.
  {
    for key in cat base64 uuencode xxd base64-d uudecode xxd-r enc enc+ dec dec+ io-enc io-enc+ io-dec io-dec+; do
      echo "$key ${time[$key]} ${rss[$key]}"
    done
  } | awk -v size=$size -v input="$input" -v runs="$runs" \
          -v tsize="$text_size" -v tsizep="$text_size_plus" '
    function label(k) {
      if (k == "enc") return "mirzel (encode)"
      if (k == "enc+") return "mirzel + ^^31 (encode)"
      if (k == "dec") return "mirzel (decode)"
      if (k == "dec+") return "mirzel + ^^31 (decode)"
      if (k ~ /^io-/) return "I/O only, " label(substr(k, 4))
      if (k == "base64-d") return "base64 -d"
      if (k == "xxd-r") return "xxd -r"
      return k
    }
    { key[NR] = $1; t[$1] = $2; m[$1] = $3 }
    END {
      fastEnc = t["base64"]; if (t["uuencode"] < fastEnc) fastEnc = t["uuencode"]
      if (t["xxd"] < fastEnc) fastEnc = t["xxd"]
      fastDec = t["base64-d"]; if (t["uudecode"] < fastDec) fastDec = t["uudecode"]
      if (t["xxd-r"] < fastDec) fastDec = t["xxd-r"]
      leastMem = m["base64"]
      split("uuencode xxd base64-d uudecode xxd-r", peers, " ")
      for (i in peers) if (m[peers[i]] < leastMem) leastMem = m[peers[i]]
      printf "\n%s input, %d bytes; text forms %d bytes (default), %d bytes (+ ^^31); median of %d runs\n", \
        input, size, tsize, tsizep, runs
      printf "%-34s %9s %9s %9s %10s %8s %7s %7s\n", "command", "median s", "MB/s", "max kB", "vs peer", "vs cat", "memory", "vs I/O"
      for (i = 1; i <= NR; i++) {
        k = key[i]
        printf "%-34s %9.4f %9.1f %9d", label(k), t[k], size / t[k] / 1e6, m[k]
        if (k ~ /^(enc|dec)/) {
          peer = (k ~ /^enc/) ? fastEnc : fastDec
          printf " %9.2fx %7.2f %7s %7.2f", peer / t[k], t["cat"] / t[k], (m[k] <= leastMem) ? "ok" : "OVER", t["io-" k] / t[k]
        }
        printf "\n"
      }
    }'
done
exit $status
