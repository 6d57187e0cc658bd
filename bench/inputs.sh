# Sourced by the bench scripts: make_inputs DIR RANDOM PROGRAMS TEXT writes
# the three inputs of `size` bytes (set by the caller) into DIR under the
# three names: random bytes, the ELF programs of /usr/bin one after another,
# and licence texts and manual pages (roff source).

# Repeats the output of a command until the file holds `size` bytes.
fill() {
  local out=$1; shift
  : >"$out"
  local had
  while [ "$(stat -c %s "$out")" -lt $size ]; do
    had=$(stat -c %s "$out")
    "$@" | head -c $((size - had)) >>"$out" || true
    [ "$(stat -c %s "$out")" -gt "$had" ] || { echo "no input from $1" >&2; exit 2; }
  done
}

# The programs in /usr/bin, one after another, until the reader has enough.
elf_programs() {
  local f
  for f in /usr/bin/*; do
    [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    cat "$f" 2>/dev/null || return 0
  done
}

# Licence texts and manual pages (roff source), until the reader has enough.
text_files() {
  cat /usr/share/common-licenses/* 2>/dev/null || return 0
  find /usr/share/man -name '*.gz' -print0 2>/dev/null | sort -z | xargs -0 zcat -f 2>/dev/null
}

make_inputs() {
  mkdir -p "$1"
  head -c $size /dev/urandom >"$1/$2"
  fill "$1/$3" elf_programs
  fill "$1/$4" text_files
}
