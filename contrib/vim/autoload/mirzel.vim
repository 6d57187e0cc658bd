" MIRZEL text forms in vim: the byte of the original under the cursor, and
" whether the body still stands for the original's length.  The reading of
" the body is in autoload/mirzel/reader.vim, what the modules share in
" autoload/mirzel/shared.vim.

" The header line's fields: the original's length (-1 when its six
" characters are no nibble pairs), the version, the check character.
function! s:Header(layout) abort
  let l:b = a:layout.bytes
  let l:header = {'length': 0, 'version': '', 'checked': 1}
  for l:i in range(10, 15)
    if l:b[l:i] < 0x20 || l:b[l:i] > 0x2F
      let l:header.length = -1
      break
    endif
    let l:header.length = l:header.length * 16 + (l:b[l:i] - 0x20)
  endfor
  let l:header.version = join(map(l:b[6 : 9], 'nr2char(v:val)'), '')
  let l:sum = 0
  for l:i in range(72)
    let l:sum += l:b[l:i]
  endfor
  let l:header.checked = or(and(l:sum % 256, 0x7F), 0x20) == l:b[72]
  return l:header
endfunction

" The byte of the original at line `lnum`, byte column `col` (1-based, as
" col() gives it): a Number, -1 in the header line.
function! mirzel#offset_at(lnum, col) abort
  let l:layout = mirzel#reader#Layout()
  if !l:layout.ok
    return -1
  endif
  return mirzel#reader#Offset(l:layout, a:lnum, a:col - 1).offset
endfunction

" What :MirzelOffset shows, for a statusline: "byte 4,711 (1267h) of 28,672".
function! mirzel#offset() abort
  let l:layout = mirzel#reader#Layout()
  if !l:layout.ok
    return 'no header line'
  endif
  let l:offset = mirzel#reader#Offset(l:layout, line('.'), col('.') - 1).offset
  if l:offset < 0
    return 'header line'
  endif
  let l:text = printf('byte %s (%Xh)', mirzel#shared#Grouped(l:offset), l:offset)
  let l:length = s:Header(l:layout).length
  return l:length < 0 ? l:text : l:text . ' of ' . mirzel#shared#Grouped(l:length)
endfunction

" What the decoder will make of the buffer as it would be written:
" {ok:, message:, length: bytes the body stands for, recorded: the header
" line's length or -1, difference:, error: '' or the decoder's error, line:,
" col: (1-based) of an unknown form}.
function! mirzel#check() abort
  let l:layout = mirzel#reader#Layout()
  let l:result = {'ok': 0, 'length': 0, 'recorded': -1, 'difference': 0, 'error': '',
        \ 'line': 0, 'col': 0}
  if !l:layout.ok
    let l:result.error = 'short'
    let l:result.message = 'shorter than a header line (75 bytes): not a text form the program takes'
    return l:result
  endif
  let l:header = s:Header(l:layout)
  if l:header.version !=# '0000'
    let l:result.error = 'version'
    let l:result.message = printf('version %s: the program takes only version 0000', strtrans(l:header.version))
    return l:result
  endif
  let l:body = mirzel#reader#ReadBody(l:layout)
  let l:result.length = l:body.length
  let l:result.recorded = l:header.length
  let l:result.error = l:body.error
  if l:body.error ==# 'unknown code'
    let l:result.line = l:body.line
    let l:result.col = l:body.col + 1
    let l:result.message = printf('unknown form after the carat character at line %d, column %d'
          \ . ' (byte %s of the original): the decoder stops there',
          \ l:result.line, l:result.col, mirzel#shared#Grouped(l:body.length))
  elseif l:body.error !=# ''
    let l:result.message = printf('the body ends inside an escape ("%s"): the decoder stops there',
          \ l:result.error)
  elseif l:header.length < 0
    let l:result.message = printf('the length in the header line is damaged: the decoder keeps no'
          \ . ' result (the body stands for %s bytes)', mirzel#shared#Grouped(l:body.length))
  else
    " the decoder compares the low 24 bits
    let l:result.difference = l:body.length - l:header.length
    if l:result.difference % 16777216 == 0
      let l:result.ok = 1
      let l:result.message = printf('%s bytes, the length of the original', mirzel#shared#Grouped(l:body.length))
    else
      let l:d = abs(l:result.difference)
      let l:result.message = printf('%s byte%s %s than the original (%s bytes, not %s)',
            \ mirzel#shared#Grouped(l:d), l:d == 1 ? '' : 's', l:result.difference > 0 ? 'longer' : 'shorter',
            \ mirzel#shared#Grouped(l:body.length), mirzel#shared#Grouped(l:header.length))
    endif
  endif
  if !l:header.checked
    let l:result.message .= '; the header line was changed: the program asks before it converts'
  endif
  return l:result
endfunction

function! mirzel#echo_offset() abort
  echo mirzel#offset()
endfunction

function! mirzel#echo_check() abort
  let l:result = mirzel#check()
  if l:result.ok
    echo 'MIRZEL: ' . l:result.message
  else
    echohl WarningMsg
    echomsg 'MIRZEL: ' . l:result.message
    echohl None
  endif
endfunction

" Writes the buffer as vim writes it, but without the write autocommands of
" other scripts (trailing-blank trimming and the like would change bytes of
" the text form), then warns when the decoder would not restore the original.
function! mirzel#write(name, bang) abort
  let l:result = mirzel#check()
  if &l:endofline && get(b:, 'mirzel_read_without_eol', 0)
    " vim writes the line that was read without a line end without one in
    " binary, whatever 'endofline' says; not in binary, with the same
    " conversion and LF line ends, it writes 'endofline'
    setlocal nobinary fileformat=unix fixendofline
    try
      execute 'noautocmd' (a:bang ? 'write!' : 'write') fnameescape(a:name)
    finally
      setlocal binary nofixendofline formatoptions=
    endtry
  else
    execute 'noautocmd' (a:bang ? 'write!' : 'write') fnameescape(a:name)
  endif
  if !l:result.ok
    echohl WarningMsg
    echomsg 'MIRZEL: ' . l:result.message
    echohl None
  endif
endfunction

" :MirzelFind {text}: the cursor on the next place where the bytes of
" {text} stand; n and N go on.  Returns [line, col] or [0, 0].
function! mirzel#find(text) abort
  normal! m'
  let l:pos = mirzel#search#Find(a:text)
  " the pattern stays the last search pattern after the function returns
  let @/ = getreg('/')
  if &hlsearch
    let v:hlsearch = 1
  endif
  return l:pos
endfunction

" n and N after :MirzelFind: the next place, and its byte, without the
" pattern shown; after any other search as vim does it.
function! mirzel#next(key) abort
  let l:count = v:count1
  if stridx(@/, '\%#=1\m\C') != 0
    execute 'normal!' l:count . a:key
    return
  endif
  execute 'silent! normal!' l:count . a:key
  let l:offset = mirzel#offset_at(line('.'), col('.'))
  if l:offset >= 0
    " (after the screen has followed the cursor)
    redraw
    echo 'MIRZEL: ' . mirzel#search#ByteText(l:offset)
  endif
endfunction

" :MirzelGoto {offset}
function! mirzel#goto(text) abort
  return mirzel#search#Goto('' . a:text) ? 1 : 0
endfunction

" Vim9's true and false as 1 and 0, for legacy scripts.
function! s:Numbered(result) abort
  let a:result.ok = a:result.ok ? 1 : 0
  return a:result
endfunction

" The string under the cursor: {ok:, message:, start:, length:, spare:,
" terminator:}.
function! mirzel#room() abort
  return s:Numbered(mirzel#room#Room())
endfunction

function! mirzel#echo_room() abort
  let l:r = mirzel#room#Room()
  if l:r.ok
    echo 'MIRZEL: ' . l:r.message
  else
    call mirzel#shared#Warn(l:r.message)
  endif
endfunction

" :MirzelReplace[!] {old} {new}; mirzel#replace() returns {ok:, message:}.
function! mirzel#replace(old, new, ...) abort
  return s:Numbered(mirzel#room#Replace(a:old, a:new, a:0 > 0 && a:1))
endfunction

function! mirzel#replace_command(bang, ...) abort
  if a:0 < 1 || a:0 > 2
    call mirzel#shared#Warn('give the text to replace and the new text: :MirzelReplace old new'
          \ . ' (a blank in either as "\ ")')
    return
  endif
  let l:r = mirzel#room#Replace(a:1, a:0 > 1 ? a:2 : '', a:bang)
  let @/ = getreg('/')
  if l:r.ok
    echo 'MIRZEL: ' . l:r.message
  else
    call mirzel#shared#Warn(l:r.message)
  endif
endfunction

" :MirzelRepair: undoes the editor damage named on opening.
function! mirzel#repair() abort
  let l:r = s:Numbered(mirzel#repair#Repair())
  if l:r.ok
    echo 'MIRZEL: ' . l:r.message
  else
    call mirzel#shared#Warn(l:r.message)
  endif
  return l:r
endfunction

" What the plugin says on opening a text form: the damage an editor did,
" or that the original is a packed program.
function! mirzel#on_open() abort
  let l:note = mirzel#repair#Notice()
  if l:note ==# ''
    return
  endif
  if has('ttyin') && has('ttyout') && exists('*timer_start')
    " after vim's own message about the file, in its place
    call timer_start(0, {-> s:Notice(l:note)})
  else
    call s:Notice(l:note)
  endif
endfunction

" A notice that fits one line of the screen (at most 80 columns) is shown
" as it is.  A longer one goes whole into :messages, and the line shows its
" start and where to read the rest, instead of vim's cut in its middle.
function! s:Notice(text) abort
  let l:line = 'MIRZEL: ' . a:text
  let l:width = min([&columns, 80]) - 1
  if strdisplaywidth(l:line) <= l:width
    call mirzel#shared#Warn(a:text)
    return
  endif
  let l:more = '... (all of it: :messages)'
  echohl WarningMsg
  echomsg l:line
  redraw
  echo strcharpart(l:line, 0, l:width - strchars(l:more)) . l:more
  echohl None
endfunction

" A character typed goes in as its one byte of the reading (a code page 437
" glyph of a control byte as that byte); one that stands for no byte is
" refused.
function! mirzel#typed() abort
  let l:mode = mirzel#codepage#Mode()
  if l:mode ==# 'bytes' || char2nr(v:char) < 0x80
    return
  endif
  let l:b = mirzel#codepage#TypedByte(v:char, l:mode)
  if l:b < 0
    call mirzel#shared#Warn(printf('%s is not in %s: not typed', v:char,
          \ l:mode ==# 'cp437' ? 'code page 437' : 'Latin-1'))
    let v:char = ''
  elseif l:b < 0x80
    let v:char = nr2char(l:b)
  endif
endfunction
