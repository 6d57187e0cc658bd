" A MIRZEL text form: nothing vim does on its own may change a byte of it.
" It is read as binary (see ftdetect/mirzel.vim): no conversion of line ends
" or characters, the last line's end kept as it was, no reflow, no expanded
" tabs, no modelines.  Other scripts' write autocommands do not run on it.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal nofixendofline noexpandtab textwidth=0 wrapmargin=0 formatoptions= nomodeline
setlocal conceallevel=2 concealcursor=

command! -buffer -bar MirzelOffset call mirzel#echo_offset()
command! -buffer -bar MirzelCheck call mirzel#echo_check()

augroup mirzel_buffer
  autocmd! * <buffer>
  autocmd BufWriteCmd <buffer> call mirzel#write(expand('<afile>'), v:cmdbang)
augroup END

let b:undo_ftplugin = 'setlocal fixendofline< expandtab< textwidth< wrapmargin< formatoptions<'
      \ . ' modeline< conceallevel< concealcursor<'
      \ . ' | silent! delcommand -buffer MirzelOffset | silent! delcommand -buffer MirzelCheck'
      \ . ' | execute "autocmd! mirzel_buffer * <buffer>"'
