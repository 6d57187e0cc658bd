" A MIRZEL text form is known by its first bytes, whatever the file's name:
" "mirzel" and the four digits of the format version (after a UTF-8 byte
" order mark, which an editor may have put in front: the plugin offers to
" take it away again).
"
" Before a file is read its first bytes are looked at, and a text form is
" read so that vim keeps every byte as it is, CR, LF and NUL included, each
" byte one character of the buffer: in code page 437 (bytes 80h-FFh shown as
" DOS shows them; g:mirzel_cp437 = 0 for Latin-1), without converting line
" ends, and then taken as binary, so that it is written back unchanged.

function! s:IsForm(name) abort
  try
    let l:head = readblob(a:name, 0, 13)
  catch
    return 0
  endtry
  if len(l:head) >= 3 && l:head[0 : 2] == 0zEFBBBF
    let l:head = l:head[3 :]
  endif
  if len(l:head) < 10 || l:head[0 : 5] != 0z6D69727A656C
    return 0
  endif
  for l:i in range(6, 9)
    if l:head[l:i] < 0x30 || l:head[l:i] > 0x39
      return 0
    endif
  endfor
  return 1
endfunction

function! s:BeforeRead(name) abort
  call s:AfterRead()
  let b:mirzel_form = 0
  " (a reading with ++bin is the one asked for)
  let b:mirzel_asked = v:cmdarg =~# '++bin'
  if a:name ==# '' || !filereadable(a:name) || !s:IsForm(a:name)
    return
  endif
  let b:mirzel_form = 1
  if b:mirzel_asked
    return
  endif
  let l:enc = mirzel#codepage#WantedEncoding()
  if l:enc ==# ''
    setlocal binary
    return
  endif
  " read as text in the one encoding, with LF as the only line end (binary,
  " as an earlier reading left it, would keep vim from converting); taken as
  " binary once read
  setlocal nobinary
  let s:kept = [&fileencodings, &fileformats]
  let &fileencodings = l:enc
  set fileformats=unix
endfunction

function! s:AfterRead() abort
  if exists('s:kept')
    let [&fileencodings, &fileformats] = s:kept
    unlet s:kept
    if get(b:, 'mirzel_form', 0)
      setlocal binary
    endif
  endif
endfunction

" (scripts.vim, which vim runs among the BufRead autocommands before these,
" ends the reading of a form itself)
let g:MirzelAfterRead = function('s:AfterRead')

autocmd BufReadPre * call s:BeforeRead(expand('<afile>'))
autocmd BufReadPost * call s:AfterRead()
" (scripts.vim has named a form read from a file already)
autocmd BufNewFile,BufRead,StdinReadPost *
      \ if !(did_filetype() && &filetype ==# 'mirzel')
      \     && (getline(1) =~# '^mirzel\d\{4}' || get(b:, 'mirzel_form', 0))
      \   | set filetype=mirzel | endif
