#!/bin/sh
# Runs the examples of the README, the user's manual, the manual page and the
# vim plugin's help as they are written there.  Each block is taken from its
# document; its commands run in a new directory, and what the document shows
# after a command is looked for in what the command showed.  A command after
# which the document shows nothing must end with exit code 0.
#   tests/doc_examples.sh MIRZEL SOURCE readme|manual|man-page|vim-help
#   tests/doc_examples.sh MIRZEL SOURCE dos-md BUILD    (the DOSBox lane)
# An editor started by hand (vi, EDIT) is a script here that makes the edit
# the block describes ($DOC_EDIT, a sed command); vim in the plugin's
# walk-through is the real vim with the plugin, given the Ex commands as they
# are written.  Names with a drive (c:\dos\hello.com) are reached in a root
# of their own (unshare --root) where \DOS is /dos and C:\WORK is /work.
set -u
mirzel=$1; source=$2; which=$3
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

mkdir "$root/bin" "$root/work"
ln -s "$mirzel" "$root/bin/mirzel"
for editor in vi EDIT; do
  printf '#!/bin/sh\nsed -i "$DOC_EDIT" "$1"\n' >"$root/bin/$editor"
  chmod +x "$root/bin/$editor"
done
export PATH="$root/bin:$PATH"

# The N lines from the first that reads FIRST (indentation aside), without
# their indentation.
block() {  # file first n
  awk -v first="$2" -v n="$3" '
    { line = $0; sub(/\r$/, "", line); bare = line; sub(/^[ \t]+/, "", bare) }
    !done && bare == first { left = n; done = 1 }
    left > 0 { print bare; left-- }
    END { exit done ? 0 : 1 }' "$1" >"$root/block" || fail "$1 lacks the line: $2"
}

# These lines, each found whole in FILE (indentation aside), as the block.
quoted() {  # file line...
  file=$1; shift
  : >"$root/block"
  for want; do
    tr -d '\r' <"$file" | sed 's/^[ \t]*//' | grep -qxF -- "$want" || fail "$file lacks the line: $want"
    printf '%s\n' "$want" >>"$root/block"
  done
}

# A root of its own for names with a drive; its /work is the work directory.
dosRoot() {
  if ! unshare -r --root=/ true 2>/dev/null; then
    echo "no user namespaces here (unshare -r): the examples with a drive cannot run"
    exit 77
  fi
  croot=$root/croot
  rm -rf "$croot" && mkdir -p "$croot/dos" "$croot/work" && cp "$mirzel" "$croot/mirzel"
  work=$croot/work
}

# What the last command showed holds TEXT (box characters and the blanks
# around them aside).
expect() {
  text=$(printf '%s' "$1" | sed 's/[╔╗║╚╝═]//g; s/^ *//; s/ *$//')
  [ -n "$text" ] || return 0
  checked=1
  tr -d '\r' <"$root/out" | grep -qF -- "$text" ||
    { fail "after: $last"; echo "  expected: $text"; echo "  shown:"; sed 's/^/    /' "$root/out"; }
}

# The last command's exit code counts when nothing was shown after it.
settle() {
  if [ -n "$last" ] && [ "$checked" = 0 ] && [ "$code" != 0 ]; then
    fail "exit code $code: $last"; sed 's/^/    /' "$root/out"
  fi
  last=; checked=0
}

run() {  # command, run by sh in the work directory
  settle
  last=$1
  (cd "$work" && sh -c "$1") </dev/null >"$root/out" 2>&1
  code=$?
}

runDos() {  # the part after C:\WORK>
  settle
  last=$1
  set -f
  # shellcheck disable=SC2086
  set -- $1
  set +f
  if [ "$1" = MIRZEL ]; then
    shift
    unshare -r --root="$croot" --wd=/work /mirzel "$@" </dev/null >"$root/out" 2>&1
  else
    (cd "$work" && "$@") </dev/null >"$root/out" 2>&1
  fi
  code=$?
}

# vim with the plugin loaded from the sources, as a package, and the Ex
# commands of the block (their annotations, after a tab and '"', aside).
# An annotation of a command that shows a message is that message.
runVim() {  # file
  settle
  last="vim $1"
  mkdir -p "$root/pack/mirzel/start"
  ln -sfn "$source/contrib/vim" "$root/pack/mirzel/start/mirzel"
  printf 'set nocompatible\nset packpath^=%s\nfiletype plugin on\nsyntax on\n' "$root" >"$root/vimrc"
  { echo "redir! > $root/vim.out"
    sed 's/\t\+".*$//; s/^://' "$root/vim.commands" | grep -v '^wq$'
    echo 'redir END'
    # :MirzelPatch leaves its scratch window in front: write what is a file
    echo 'wall'
    echo 'qall!'
  } >"$root/script.vim"
  (cd "$work" && PATH="$(dirname "$mirzel"):$PATH" LC_ALL=C.UTF-8 timeout 60 vim -Nu "$root/vimrc" -i NONE --not-a-term \
    -S "$root/script.vim" "$1") </dev/null >/dev/null 2>&1
  code=$?
  [ "$code" = 0 ] || fail "vim ended with $code"
  if grep -q 'E[0-9][0-9]*:' "$root/vim.out"; then fail "vim: $(cat "$root/vim.out")"; fi
  grep -v '^:wq' "$root/vim.commands" | while IFS= read -r c; do
    case $c in
      :MirzelRoom*\"*|:MirzelCheck*\"*|:MirzelOffset*\"*)
        said=${c#*\" }
        grep -qF -- "$said" "$root/vim.out" || echo "FAIL: $c: vim showed $(cat "$root/vim.out")";;
    esac
  done | grep FAIL && status=1
  checked=1
}

# Plays the block: "$ " commands (sh, or vim followed by its Ex commands),
# "C:\WORK>" commands, and what they show.
play() {  # style: sh | vim-help | dos
  last=; checked=0; code=0; vim=
  while IFS= read -r line; do
    case $line in
      '$ '*)
        command=${line#'$ '}
        [ "$1" = vim-help ] && command=$(printf '%s' "$command" | sed 's/\t\+".*$//')
        case $command in
          'vim '*) settle; vim=${command#vim }; : >"$root/vim.commands";;
          *) run "$command";;
        esac;;
      'C:\WORK>'*) runDos "${line#'C:\WORK>'}";;
      :*)
        if [ -n "$vim" ]; then
          printf '%s\n' "$line" >>"$root/vim.commands"
          [ "$line" = :wq ] && { runVim "$vim"; vim=; }
        fi;;
      *) [ -n "$last" ] && expect "$line";;
    esac
  done <"$root/block"
  settle
}

hello=$source/examples/HELLO.COM

# A program of 28,672 bytes with two messages of 23 bytes and 6 spare bytes
# behind each: "$"-ended at 1234, NUL-ended at 4711.
tableGame() {  # file
  head -c 28672 /dev/zero >"$1"
  put() { printf "$2" | dd of="$1" bs=1 seek="$3" conv=notrunc 2>/dev/null; }
  put "$1" 'MZ' 0
  put "$1" 'Strike a key when ready$' 1234; put "$1" '\377' 1264
  put "$1" 'Press any key to go on.\000' 4711; put "$1" '\377' 4741
}
case $which in
readme)
  # A session
  work=$root/work
  cp "$hello" "$work/HELLO.COM" && touch -d '1992-06-15 12:30:00' "$work/HELLO.COM"
  block "$source/README.md" '$ mirzel Fhello.com          # any file without the text-form mark is encoded' 7
  export DOC_EDIT='s/world/there/'
  play sh
  sed 's/world/there/' "$hello" | cmp - "$work/HELLO.COM" || fail "HELLO.COM is not the edited program"
  [ "$(stat -c %Y "$work/HELLO.COM")" = "$(stat -c %Y "$work/old/HELLO.COM")" ] ||
    fail "HELLO.COM lacks the original's date and time"
  # The answers from standard input: Y to "Can I delete it?"
  rm -rf "$work" && mkdir "$work" && printf 'bytes\r\n' >"$work/foo.bin"
  (cd "$work" && "$mirzel" Ffoo.bin >/dev/null) || fail "FOO.FFF was not made"
  quoted "$source/README.md" "printf 'y\\n' | mirzel Ffoo.bin > log     # answers Y to \"Can I delete it?\""
  sed -i 's/^/$ /' "$root/block"
  play sh
  grep -q 'Can I delete it?' "$work/log" && grep -q 'properly made' "$work/log" ||
    { fail "the log does not show the question answered"; cat "$work/log"; }
  # The plugin's commands, as the table gives them, in its order; what
  # :MirzelOffset and :MirzelRoom show, as the table says.
  rm -rf "$work" && mkdir "$work" && tableGame "$work/GAME.EXE"
  (cd "$work" && "$mirzel" FGAME.EXE >/dev/null) || fail "GAME.FFF was not made"
  sed -n 's/^| `\(:Mirzel[^`]*\)` | .*`\(byte [^`]*\|message [^`]*\)`.*/\1\t" \2/p; t
          s/^| `\(:Mirzel[^`]*\)` |.*/\1/p' "$source/README.md" >"$root/vim.commands"
  [ "$(wc -l <"$root/vim.commands")" -ge 7 ] || fail "README.md: the table of commands was not found"
  echo :wq >>"$root/vim.commands"
  last=; checked=0
  runVim GAME.FFF
  grep -q 'Press a key to go on. ' "$work/GAME.FFF" || fail ":MirzelReplace any\\ key a\\ key did not replace"
  [ -s "$work/GAME.BPS" ] || fail ":MirzelPatch made no GAME.BPS"
  # The plugin from a copy of the sources: its help is there.
  home=$root/home; mkdir -p "$home/src" && cp -r "$source/contrib" "$home/src/"
  awk '/own copy of the sources instead:$/ { on = 1; next }
       on && /^    / { sub(/^    /, ""); print; next } on && NF == 0 && printed { exit }
       on && /^    / { printed = 1 }' "$source/README.md" >"$root/recipe"
  [ -s "$root/recipe" ] || fail "README.md: no recipe for the plugin from the sources"
  (cd "$home/src" && HOME=$home sh -e "$root/recipe") </dev/null >"$root/out" 2>&1 ||
    { fail "the recipe failed"; cat "$root/out"; }
  (cd "$home" && HOME=$home LC_ALL=C.UTF-8 timeout 60 vim --not-a-term -i NONE \
    -c "redir! > $root/help.out" -c 'help mirzel' -c 'echo "help" expand("%:t")' -c 'redir END' -c 'qa!') \
    </dev/null >/dev/null 2>&1
  grep -q 'help mirzel.txt' "$root/help.out" || { fail ":help mirzel after the README's recipe:"; cat "$root/help.out"; }
  ;;
manual)
  iconv -f CP437 -t UTF-8 "$source/doc/MIRZELDC.TXT" | tr -d '\r' >"$root/manual"
  export DOC_EDIT='s/world/there/'
  # Chapter 2 on DOS names: C:\DOS\HELLO.COM, made in C:\WORK.
  dosRoot
  cp "$hello" "$croot/dos/HELLO.COM"
  made='║The text file (.FFF form) was properly made.  Exiting.║'
  back='║The software was properly made.  Exiting.║'
  quoted "$root/manual" 'C:\WORK>MIRZEL Fc:\dos\hello.com' "$made"
  play dos
  # The second line of the form as the manual prints it.
  shown=$(awk '/^like this/ { on = 1; next } on && /^  [^ ]/ { sub(/^  /, ""); print; exit }' "$root/manual")
  form=$(iconv -f CP437 -t UTF-8 "$work/HELLO.FFF" | tr -d '\r' | sed -n 2p)
  [ "$shown" = "$form" ] || fail "the second line of HELLO.FFF is $form, not $shown"
  quoted "$root/manual" 'C:\WORK>EDIT HELLO.FFF' 'C:\WORK>MIRZEL Fhello.fff' "$back"
  play dos
  sed 's/world/there/' "$hello" | cmp - "$work/HELLO.COM" || fail "C:\\WORK\\HELLO.COM is not the edited program"
  # The same session on Linux.
  rm -rf "$root/work" && mkdir -p "$root/work/dist" && work=$root/work
  cp "$hello" "$work/dist/hello.com"
  block "$root/manual" '$ mirzel Fdist/hello.com        # makes HELLO.FFF here' 4
  play sh
  sed 's/world/there/' "$hello" | cmp - "$work/HELLO.COM" || fail "HELLO.COM is not the edited program"
  # Chapter 4's names with a drive and without an extension.
  dosRoot
  cp "$hello" "$croot/dos/EDIT.COM"
  printf 'read me\r\n' >"$work/README"
  for line in 'MIRZEL Fc:\dos\edit.com      reads C:\DOS\EDIT.COM and makes' \
              'MIRZEL Fc;/dos/edit.com      the same' \
              'MIRZEL Freadme               a file without extension: makes'; do
    quoted "$root/manual" "$line"
    sed -i 's/^/C:\\WORK>/; s/  .*$//' "$root/block"
    rm -f "$work/EDIT.FFF"
    play dos
    ls "$work"/*.FFF >/dev/null 2>&1 || fail "no text form made by: $line"
  done
  # Chapter 10: a run into a log, silenced, and an answer from standard input
  # (PROG.FFF is there: "Can I delete it?").
  rm -rf "$root/work" && mkdir "$root/work" && work=$root/work
  printf 'program\r\n' >"$work/PROG.EXE"
  for line in 'mirzel Fprog.exe > log         keeps what the run showed' \
              'mirzel Fprog.exe > /dev/null   shows nothing' \
              "printf 'y\\n' | mirzel Fprog.exe > log      answers one question Y"; do
    case $line in printf*) ;; *) rm -f "$work/PROG.FFF";; esac
    quoted "$root/manual" "$line"
    sed -i 's/^/$ /; s/   *[a-z][a-z ]*[A-Za-z]$//' "$root/block"
    play sh
  done
  grep -q 'Can I delete it?' "$work/log" && grep -q 'properly made' "$work/log" ||
    { fail "the log does not show the question answered"; cat "$work/log"; }
  ;;
man-page)
  # EXAMPLES, each .B line a command run in turn.
  dosRoot
  cp "$hello" "$croot/dos/EDIT.COM"
  sed -n '/^\.SH EXAMPLES/,/^\.SH/p' "$source/doc/mirzel.1" | sed -n 's/^\.B mirzel /mirzel /p' |
    sed 's/\\-/-/g; s/\\e/\\/g; s/^/C:\\WORK>MIRZEL /; s/MIRZEL mirzel /MIRZEL /' >"$root/block"
  [ "$(wc -l <"$root/block")" -ge 2 ] || fail "doc/mirzel.1: no examples found"
  {
    while IFS= read -r line; do
      printf '%s\n' "$line" 'properly made'
    done <"$root/block"
  } >"$root/played" && mv "$root/played" "$root/block"
  play dos
  cmp "$hello" "$work/EDIT.COM" || fail "EDIT.COM is not the original"
  # The answers from standard input.
  rm -rf "$root/work" && mkdir "$root/work" && work=$root/work
  printf 'bytes\r\n' >"$work/foo.bin"
  (cd "$work" && "$mirzel" Ffoo.bin >/dev/null) || fail "FOO.FFF was not made"
  grep -F '.B "printf '"'"'y\en'"'"' | mirzel Ffoo.bin > log"' "$source/doc/mirzel.1" |
    sed 's/^\.B "//; s/"$//; s/\\e/\\/g; s/^/$ /' >"$root/block"
  [ -s "$root/block" ] || fail "doc/mirzel.1 lacks the printf example"
  play sh
  grep -q 'Can I delete it?' "$work/log" && grep -q 'properly made' "$work/log" ||
    { fail "the log does not show the question answered"; cat "$work/log"; }
  ;;
vim-help)
  # The walk-through, on a program whose message has 10 spare bytes.
  work=$root/work
  game=$work/GAME.EXE
  head -c 28672 /dev/zero >"$game"
  put() { printf "$2" | dd of="$game" bs=1 seek="$1" conv=notrunc 2>/dev/null; }
  put 0 'MZ'; put 9000 'Press any key\000'; put 9024 '\377'
  help=$source/contrib/vim/doc/mirzel.txt
  n=$(awk '/^Change "Press any key" in GAME.EXE into German: >$/ { on = 1; next } on && /^</ { print n; exit } on { n++ }' "$help")
  block "$help" "$(awk '/^Change "Press any key" in GAME.EXE/ { getline; sub(/^\t/, ""); print; exit }' "$help")" "$n"
  play vim-help
  grep -q "Eine Taste dr$(printf '\201')cken" "$work/GAME.EXE" || fail "GAME.EXE lacks the new message"
  [ "$(stat -c %s "$work/GAME.EXE")" = 28672 ] || fail "GAME.EXE changed its length"
  # What the commands' entries say they show, on a program that holds it.
  rm -rf "$work" && mkdir "$work" && tableGame "$work/GAME.EXE"
  (cd "$work" && "$mirzel" FGAME.EXE >/dev/null) || fail "GAME.FFF was not made"
  flowed=$(tr -s ' \t\n' '   ' <"$help")
  offsetSays=$(printf '%s' "$flowed" | sed -n 's/.*:MirzelOffset Show the byte of the original under the cursor: "\([^"]*\)".*/\1/p')
  roomSays=$(printf '%s' "$flowed" | sed -n 's/.*how many spare bytes follow it: "\([^"]*\)".*/\1/p')
  [ -n "$offsetSays" ] && [ -n "$roomSays" ] || fail "mirzel.txt: what :MirzelOffset and :MirzelRoom show was not found"
  for offset in 4711 1267h 0x1267; do
    printf '%s\n' "$flowed" | grep -qF "decimal (4711), or hexadecimal (1267h, 0x1267)" || fail "mirzel.txt: no offsets"
    printf ':MirzelGoto %s\n:MirzelOffset\t" %s\n' "$offset" "$offsetSays"
  done >"$root/vim.commands"
  printf ':MirzelGoto 1234\n:MirzelRoom\t" %s\n:wq\n' "$roomSays" >>"$root/vim.commands"
  last=; checked=0
  runVim GAME.FFF
  # The install from a copy of the sources: its help is there.
  home=$root/home; mkdir -p "$home/src" && cp -r "$source/contrib" "$home/src/"
  awk '/^sources instead: >$/ { on = 1; next } on && /^</ { exit } on { sub(/^\t/, ""); print }' "$help" >"$root/recipe"
  [ -s "$root/recipe" ] || fail "mirzel.txt: no recipe for the plugin from the sources"
  (cd "$home/src" && HOME=$home sh -e "$root/recipe") </dev/null >"$root/out" 2>&1 ||
    { fail "the recipe failed"; cat "$root/out"; }
  (cd "$home" && HOME=$home LC_ALL=C.UTF-8 timeout 60 vim --not-a-term -i NONE \
    -c "redir! > $root/help.out" -c 'help mirzel' -c 'echo "help" expand("%:t")' -c 'redir END' -c 'qa!') \
    </dev/null >/dev/null 2>&1
  grep -q 'help mirzel.txt' "$root/help.out" || { fail ":help mirzel after the recipe:"; cat "$root/help.out"; }
  ;;
dos-md)
  # DOSBox without a window, from the root of a tree whose build is BUILD.
  tree=$root/tree; mkdir "$tree" && ln -s "$4" "$tree/build" && ln -s "$source/examples" "$tree/examples"
  awk '/^## Running it under DOSBox without a window/ { on = 1; next }
       on && /^    / { sub(/^    /, ""); print; printed = 1; next } on && printed { exit }' \
    "$source/doc/dos.md" >"$root/commands"
  [ -s "$root/commands" ] || fail "doc/dos.md: no commands for DOSBox without a window"
  (cd "$tree" && HOME=$root/home sh -e "$root/commands") </dev/null >"$root/out" 2>&1 || fail "the commands failed"
  tr -d '\r' <"$root/out" | grep -qx 'done' || fail "RESULT.TXT does not say done"
  grep -qF '║The text file (.FFF form) was properly made.  Exiting.║' "$root/out" ||
    fail "the saved screen does not show the success box"
  grep -qF 'C:\>MIRZEL FHELLO.COM' "$root/out" || fail "the saved screen does not show the command"
  [ "$status" = 0 ] || sed 's/^/    /' "$root/out"
  (cd "$root/work" && cp -p "$root/home/dos/HELLO.COM" . && "$mirzel" FHELLO.COM >/dev/null) &&
    cmp "$root/work/HELLO.FFF" "$root/home/dos/HELLO.FFF" || fail "DOSBox's HELLO.FFF is not the Linux program's"
  ;;
*) echo "unknown document: $which"; exit 2;;
esac
exit $status
