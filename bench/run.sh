#!/bin/bash
# Times mirzel beside the usual converters on three 16,777,215-byte inputs
# (random bytes, ELF programs, text) and prints, per input, the median wall
# time, the throughput in MB/s of the binary file's bytes (1 MB = 10^6 bytes),
# the peak memory (maximum resident set size) and, for mirzel, the ratios to
# the fastest peer and to cat.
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
# memory is taken then, with /usr/bin/time -f %M), then RUNS times timed.
# Needs: bash 5, coreutils (base64), sharutils (uuencode, uudecode), xxd,
# GNU time, util-linux (setsid).
set -euo pipefail

# mirzel shows its screen on the controlling terminal; without one, on
# standard error, which the timed runs send to /dev/null.
if [ -z "${MIRZEL_BENCH_DETACHED:-}" ]; then
  MIRZEL_BENCH_DETACHED=1 exec setsid -w "$0" "$@"
fi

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
for tool in base64 uuencode uudecode xxd /usr/bin/time setsid; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

size=16777215
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirzel-bench.XXXXXX")
if [ $keep -eq 0 ]; then trap 'rm -rf "$tmp"' EXIT; else echo "keeping $tmp"; fi

# --- inputs -------------------------------------------------------------------

# Repeats the output of a command until `size` bytes, then cuts it there.
fill() {
  local out=$1; shift
  : >"$out"
  while [ "$(stat -c %s "$out")" -lt $size ]; do "$@" >>"$out"; done
  truncate -s $size "$out"
}

elf_programs() {
  local f
  for f in /usr/bin/*; do
    [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] && cat "$f"
  done
}

text_files() {
  cat /usr/share/common-licenses/* 2>/dev/null || true
  find /usr/share/man -name '*.gz' -print0 2>/dev/null | sort -z | xargs -0 zcat -f 2>/dev/null | head -c $size || true
}

mkdir -p "$tmp/in"
head -c $size /dev/urandom >"$tmp/in/random.bin"
fill "$tmp/in/elf.bin" elf_programs
fill "$tmp/in/text.bin" text_files

# --- timing -------------------------------------------------------------------

# time_command OUTPUT STDOUT COMMAND...: the median wall time in seconds of
# RUNS runs in `result_time`, the peak memory in kB in `result_rss`.  OUTPUT
# is removed before every run (mirzel refuses or asks about an existing
# result); the command's standard output goes to the file STDOUT.
time_command() {
  local output=$1 stdout=$2; shift 2
  local i t0 t1 times=()
  rm -f "$output"
  /usr/bin/time -f %M -o "$tmp/rss" "$@" </dev/null >"$stdout" 2>/dev/null
  result_rss=$(tail -n 1 "$tmp/rss")
  for ((i = 0; i < runs; i++)); do
    rm -f "$output"
    t0=$EPOCHREALTIME
    "$@" </dev/null >"$stdout" 2>/dev/null
    t1=$EPOCHREALTIME
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')")
  done
  result_time=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
}

declare -A time rss
record() {  # record KEY OUTPUT STDOUT COMMAND...
  local key=$1; shift
  time_command "$@"
  time[$key]=$result_time
  rss[$key]=$result_rss
}

check_same() {  # check_same ORIGINAL RESTORED NAME
  cmp -s "$1" "$2" || { echo "MISMATCH: $3 did not restore the input" >&2; status=1; }
}

status=0
summary=()
for input in random elf text; do
  bin=$tmp/in/$input.bin
  name=$(echo "$input" | tr a-z A-Z)
  out=$tmp/out
  mkdir -p "$out" "$tmp/enc-d" "$tmp/enc-p" "$tmp/dec-d" "$tmp/dec-p"

  record cat "$out/cat" "$out/cat" cat "$bin"
  record base64 "$out/b64" "$out/b64" base64 "$bin"
  record base64-d "$out/b64.bin" "$out/b64.bin" base64 -d "$out/b64"
  record uuencode "$out/uu" "$out/uu" uuencode "$bin" "$input.bin"
  record uudecode "$out/uu.bin" /dev/null uudecode -o "$out/uu.bin" "$out/uu"
  record xxd "$out/hex" /dev/null xxd "$bin" "$out/hex"
  record xxd-r "$out/hex.bin" /dev/null xxd -r "$out/hex" "$out/hex.bin"
  check_same "$bin" "$out/b64.bin" "base64 -d"
  check_same "$bin" "$out/uu.bin" uudecode
  check_same "$bin" "$out/hex.bin" "xxd -r"

  cd "$tmp/enc-d"
  record enc "$tmp/enc-d/$name.FFF" /dev/null "$mirzel" "F$bin"
  cd "$tmp/enc-p"
  record enc+ "$tmp/enc-p/$name.FFF" /dev/null "$mirzel" "F$bin" + ^^31
  cd "$tmp/dec-d"
  record dec "$tmp/dec-d/$name.BIN" /dev/null "$mirzel" "F$tmp/enc-d/$name.FFF"
  check_same "$bin" "$tmp/dec-d/$name.BIN" "mirzel (default text form)"
  cd "$tmp/dec-p"
  record dec+ "$tmp/dec-p/$name.BIN" /dev/null "$mirzel" "F$tmp/enc-p/$name.FFF"
  check_same "$bin" "$tmp/dec-p/$name.BIN" "mirzel (+ ^^31 text form)"
  cd "$tmp"

  # The table: one row per command; the ratios are speed-ups (a peer's time,
  # or cat's, over mirzel's) and memory against the smallest peer.
  {
    for key in cat base64 uuencode xxd base64-d uudecode xxd-r enc enc+ dec dec+; do
      echo "$key ${time[$key]} ${rss[$key]}"
    done
  } | awk -v size=$size -v input="$input" -v runs="$runs" \
          -v tsize="$(stat -c %s "$tmp/enc-d/$name.FFF")" \
          -v tsizep="$(stat -c %s "$tmp/enc-p/$name.FFF")" '
    function label(k) {
      if (k == "enc") return "mirzel (encode)"
      if (k == "enc+") return "mirzel + ^^31 (encode)"
      if (k == "dec") return "mirzel (decode)"
      if (k == "dec+") return "mirzel + ^^31 (decode)"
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
      printf "%-24s %9s %9s %9s %10s %8s %7s\n", "command", "median s", "MB/s", "max kB", "vs peer", "vs cat", "memory"
      for (i = 1; i <= NR; i++) {
        k = key[i]
        printf "%-24s %9.4f %9.1f %9d", label(k), t[k], size / t[k] / 1e6, m[k]
        if (k ~ /^(enc|dec)/) {
          peer = (k ~ /^enc/) ? fastEnc : fastDec
          printf " %9.2fx %7.2f %7s", peer / t[k], t["cat"] / t[k], (m[k] <= leastMem) ? "ok" : "OVER"
        }
        printf "\n"
      }
    }'
done
exit $status
