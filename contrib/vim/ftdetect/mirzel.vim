" A MIRZEL text form is known by its first bytes, whatever the file's name:
" "mirzel" and the four digits of the format version.
"
" Before a file is read its first ten bytes are looked at, and a text form is
" read as binary: vim then keeps every byte as it is, CR, LF, NUL and bytes
" that are no UTF-8 included, and writes them back unchanged.

function! s:ReadAsBinary(name) abort
  if &l:binary || a:name ==# '' || !filereadable(a:name)
    return
  endif
  try
    let l:head = readblob(a:name, 0, 10)
  catch
    return
  endtry
  if len(l:head) == 10 && l:head[0 : 5] == 0z6D69727A656C
        \ && l:head[6] >= 0x30 && l:head[6] <= 0x39 && l:head[7] >= 0x30 && l:head[7] <= 0x39
        \ && l:head[8] >= 0x30 && l:head[8] <= 0x39 && l:head[9] >= 0x30 && l:head[9] <= 0x39
    setlocal binary
  endif
endfunction

autocmd BufReadPre * call s:ReadAsBinary(expand('<afile>'))
autocmd BufNewFile,BufRead,StdinReadPost * if getline(1) =~# '^mirzel\d\{4}' | set filetype=mirzel | endif
