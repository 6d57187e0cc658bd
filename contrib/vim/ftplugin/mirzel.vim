" A MIRZEL text form: nothing vim does on its own may change a byte of it.
" It is read as binary (see ftdetect/mirzel.vim): no conversion of line ends
" or characters, the last line's end kept as it was, no reflow, no expanded
" tabs, no modelines.  Other scripts' write autocommands do not run on it.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

" A text form read before this plugin could look at it (with :setfiletype,
" or before :filetype plugin on) is read again as binary, unless changed.
if !&binary && !&modified && expand('%') !=# '' && filereadable(expand('%'))
  let s:view = winsaveview()
  silent edit ++bin
  call winrestview(s:view)
  unlet s:view
endif

setlocal nofixendofline noexpandtab textwidth=0 wrapmargin=0 formatoptions= nomodeline
setlocal conceallevel=2 concealcursor=

" what the reader keeps of the buffer is of the text last read
unlet! b:mirzel_chunks b:mirzel_dirty b:mirzel_stale b:mirzel_unknown b:mirzel_changed

command! -buffer -bar MirzelOffset call mirzel#echo_offset()
command! -buffer -bar MirzelCheck call mirzel#echo_check()

" What is typed goes in as typed, also where a FileType autocommand of the
" vimrc, run after this plugin, set tabs to spaces or a text width.
let s:typing = 'setlocal noexpandtab textwidth=0 wrapmargin=0 formatoptions='
augroup mirzel_buffer
  autocmd! * <buffer>
  autocmd BufWriteCmd <buffer> call mirzel#write(expand('<afile>'), v:cmdbang)
  execute 'autocmd InsertEnter <buffer>' s:typing
augroup END
unlet s:typing

let b:undo_ftplugin = 'setlocal fixendofline< expandtab< textwidth< wrapmargin< formatoptions<'
      \ . ' modeline< conceallevel< concealcursor<'
      \ . ' | silent! delcommand -buffer MirzelOffset | silent! delcommand -buffer MirzelCheck'
      \ . ' | execute "autocmd! mirzel_buffer * <buffer>"'
