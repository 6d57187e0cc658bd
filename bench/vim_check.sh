#!/bin/bash
# Times the vim plugin's length check (:MirzelCheck, which :w runs too), the
# same check again after a change in the middle of the body (the plugin keeps
# what it counted of the lines before the change, and what it searched), and
# its first :MirzelOffset near the end of the body, on the text forms of
# three 16,777,215-byte inputs (random bytes, ELF programs, text) made with
# the default settings and with `+ ^^31`; prints the median of RUNS runs of
# each, measured inside vim (reltime), and checks that the check found the
# original's length.
#
#   bench/vim_check.sh [-n RUNS] [MIRZEL]
#
# Needs: vim, util-linux (setsid).
set -euo pipefail
. "$(dirname "$0")/detach.sh"

runs=5
while getopts "n:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [MIRZEL]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")" && pwd)
plugin=$here/../contrib/vim
mirzel=$(readlink -f "${1:-$here/../build/mirzel}")
[ -x "$mirzel" ] || { echo "no mirzel binary at $mirzel" >&2; exit 2; }
command -v vim >/dev/null || { echo "missing: vim" >&2; exit 2; }

size=16777215
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirzel-vim-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

. "$here/inputs.sh"
make_inputs "$tmp/in" RANDOM.BIN PROGRAMS.BIN TEXT.BIN

cat >"$tmp/time.vim" <<'VIM'
let s:check = []
let s:again = []
let s:offset = []
for s:i in range(str2nr($RUNS))
  edit!
  " opening a text form checks it (to name editor damage): the check timed
  " here counts from nothing kept
  unlet! b:mirzel_chunks b:mirzel_dirty b:mirzel_stale b:mirzel_unknown b:mirzel_changed
  let s:t = reltime()
  let s:r = mirzel#check()
  call add(s:check, reltimefloat(reltime(s:t)))
  call cursor(line('$') / 2, 1)
  normal! ix
  let s:t = reltime()
  let s:r = mirzel#check()
  call add(s:again, reltimefloat(reltime(s:t)))
  normal! u
  call cursor(line('$') - 1, 1)
  unlet! b:mirzel_chunks
  let s:t = reltime()
  call mirzel#offset()
  call add(s:offset, reltimefloat(reltime(s:t)))
endfor
call sort(s:check, 'f')
call sort(s:again, 'f')
call sort(s:offset, 'f')
" the check after the change finds one byte more
call writefile([printf('%.3f %.3f %.3f %s', s:check[len(s:check) / 2], s:again[len(s:again) / 2],
      \ s:offset[len(s:offset) / 2],
      \ s:r.difference == 1 ? 'ok' : 'WRONG: ' . s:r.message)], $OUT)
qa!
VIM

printf '%-10s %-10s %10s %9s %9s %9s  %s\n' input settings "text form" "check s" "again s" \
  "offset s" result
for input in RANDOM PROGRAMS TEXT; do
  for settings in default "+ ^^31"; do
    dir=$tmp/$input-${settings//[^a-z0-9]/_}
    mkdir -p "$dir"
    args=()
    [ "$settings" = default ] || read -ra args <<<"$settings"
    (cd "$dir" && "$mirzel" "${args[@]}" "F$tmp/in/$input.BIN" </dev/null >/dev/null 2>&1)
    form=$dir/$input.FFF
    RUNS=$runs OUT=$dir/out vim -Nu NONE -i NONE -es --cmd "set rtp^=$plugin" \
      -c 'filetype plugin on' -c "edit $form" -S "$tmp/time.vim" </dev/null >/dev/null 2>&1 || true
    read -r check again offset result <"$dir/out"
    printf '%-10s %-10s %10s %9s %9s %9s  %s\n' "$input" "$settings" "$(stat -c %s "$form")" \
      "$check" "$again" "$offset" "$result"
    rm -rf "$dir"
  done
done
