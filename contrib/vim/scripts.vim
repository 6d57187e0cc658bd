" A text form, known before it was read (ftdetect/mirzel.vim), is named
" here, first among the scripts that tell a file's type by its contents:
" vim's own would read the form's first lines, with L0 its whole body.  The
" reading of the form is ended first, as ftdetect/mirzel.vim ends it after
" vim's scripts.
if get(b:, 'mirzel_form', 0) && !did_filetype()
  if exists('g:MirzelAfterRead')
    call g:MirzelAfterRead()
  endif
  setfiletype mirzel
endif
