#!/bin/bash
# Times the vim plugin on the text forms of a 16,777,215-byte original as an
# editor may leave them: opening (which checks the form and names the
# damage), :MirzelCheck and :MirzelRepair, each form in a vim of its own;
# prints the seconds of each inside vim (reltime), vim's peak memory
# (/usr/bin/time), and whether the repair gave back the form the program
# wrote (and the check the original's length).
#
#   bench/vim_damaged.sh [MIRZEL]
#
# The forms: random bytes with the default settings and with L0 (the body
# one line), each as written and with every CR LF made LF; a run of 240,000
# carat characters (120,000 bytes 1Eh, each "^^" with `^^31`), with the
# default line length and with L0, made LF; the same bytes as "^A" (01h);
# the random original's form with bytes 80h-FFh re-encoded as UTF-8 from
# code page 437.
# Needs: vim, GNU time (package time), iconv (libc-bin).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
plugin=$here/../contrib/vim
mirzel=$(readlink -f "${1:-$here/../build/mirzel}")
[ -x "$mirzel" ] || { echo "no mirzel binary at $mirzel" >&2; exit 2; }
command -v vim >/dev/null || { echo "missing: vim" >&2; exit 2; }
command -v iconv >/dev/null || { echo "missing: iconv" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing: /usr/bin/time (time)" >&2; exit 2; }

size=16777215
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirzel-vim-damaged.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

head -c $size /dev/urandom >"$tmp/RANDOM.BIN"
head -c 120000 /dev/zero | tr '\0' '\001' >"$tmp/ESCAPES.BIN"
head -c 120000 /dev/zero | tr '\0' '\036' >"$tmp/CARATS.BIN"

cat >"$tmp/time.vim" <<'VIM'
" opened by the caller's -c edit: the plugin's check on opening is timed
" from before the edit
let s:opened = reltimefloat(reltime(g:start))
let s:t = reltime()
let s:check = mirzel#check()
let s:checked = reltimefloat(reltime(s:t))
let s:t = reltime()
silent! let s:repair = mirzel#repair#Repair()
let s:repaired = reltimefloat(reltime(s:t))
let s:after = mirzel#check()
setlocal binary
silent execute 'noautocmd write!' fnameescape($OUT_FORM)
call writefile([printf('%.2f %.2f %.2f %s', s:opened, s:checked, s:repaired,
      \ s:after.ok ? 'ok' : 'WRONG:' . substitute(s:after.message, ' ', '_', 'g'))], $OUT)
qa!
VIM

printf '%-24s %10s %8s %8s %8s %8s  %s\n' form bytes "open s" "check s" "repair s" "peak MB" result
run() {  # NAME ORIGINAL ARGS DAMAGE
  local name=$1 original=$2 args=$3 damage=$4 dir=$tmp/$1
  mkdir -p "$dir"
  cp "$tmp/$original" "$dir/IN.BIN"
  # shellcheck disable=SC2086
  (cd "$dir" && "$mirzel" FIN.BIN $args </dev/null >/dev/null 2>&1)
  local written=$dir/IN.FFF form=$dir/DAMAGED.FFF
  case $damage in
    lf) sed 's/\r$//' "$written" >"$form" ;;
    utf8) iconv -f cp437 -t utf-8 "$written" >"$form" ;;
    *) cp "$written" "$form" ;;
  esac
  OUT=$dir/out OUT_FORM=$dir/REPAIRED.FFF /usr/bin/time -f %M -o "$dir/peak" \
    vim -Nu NONE -i NONE -es --cmd "set rtp^=$plugin" -c 'filetype plugin on' \
    --cmd 'let g:start = reltime()' -c "edit $form" -S "$tmp/time.vim" </dev/null >/dev/null 2>&1 || true
  local opened checked repaired result
  read -r opened checked repaired result <"$dir/out" || result="vim did not finish"
  if [ "$result" = ok ] && ! cmp -s "$written" "$dir/REPAIRED.FFF"; then
    result="WRONG: the repaired form is not the one written"
  fi
  printf '%-24s %10s %8s %8s %8s %8s  %s\n' "$name" "$(stat -c %s "$form")" "$opened" "$checked" \
    "$repaired" "$(( $(cat "$dir/peak") / 1024 ))" "$result"
  rm -rf "$dir"
}
run random-default         RANDOM.BIN  ""   none
run random-default-lf      RANDOM.BIN  ""   lf
run random-L0              RANDOM.BIN  L0   none
run random-L0-lf           RANDOM.BIN  L0   lf
run escapes-240000-L0-lf   ESCAPES.BIN L0   lf
run carats-240000-lf       CARATS.BIN  "^^31"    lf
run carats-240000-L0-lf    CARATS.BIN  "^^31 L0" lf
run random-default-utf8    RANDOM.BIN  ""   utf8
