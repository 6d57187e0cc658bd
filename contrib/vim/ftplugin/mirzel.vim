" A MIRZEL text form: nothing vim does on its own may change a byte of it.
" It is read as binary (see ftdetect/mirzel.vim), each byte one character:
" no conversion of line ends, the last line's end kept as it was, no
" reflow, no expanded tabs, no modelines.  Other scripts' write autocommands
" do not run on it.  Bytes 80h-FFh are shown as code page 437 glyphs (the
" control bytes the form keeps raw too), and a character typed goes in as
" its one byte, unless g:mirzel_cp437 is 0.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

" A text form read before this plugin could look at it (with :setfiletype,
" or before :filetype plugin on), or in another reading than the one
" wanted, is read again, unless changed.
let s:enc = mirzel#codepage#WantedEncoding()
if (!&binary || &l:fileencoding !=# s:enc) && !get(b:, 'mirzel_asked', 0) && !&modified
      \ && expand('%') !=# '' && filereadable(expand('%'))
  let s:view = winsaveview()
  execute 'silent edit ++bin' (s:enc ==# '' ? '' : '++enc=' . s:enc)
  call winrestview(s:view)
  unlet s:view
endif
unlet s:enc

setlocal nofixendofline noexpandtab textwidth=0 wrapmargin=0 formatoptions= nomodeline
setlocal conceallevel=2 concealcursor=
if mirzel#codepage#Mode() ==# 'cp437'
  " the glyphs of the control bytes also on the cursor's line
  setlocal concealcursor=nc
endif

" (vim writes the line read without a line end without one, in binary)
let b:mirzel_read_without_eol = !&endofline

" what the reader keeps of the buffer is of the text last read
unlet! b:mirzel_chunks b:mirzel_dirty b:mirzel_stale b:mirzel_unknown b:mirzel_changed

command! -buffer -bar MirzelOffset call mirzel#echo_offset()
command! -buffer -bar MirzelCheck call mirzel#echo_check()
command! -buffer -nargs=1 MirzelFind call mirzel#find(<q-args>)
command! -buffer -nargs=1 MirzelGoto call mirzel#goto(<q-args>)
command! -buffer -bar MirzelRoom call mirzel#echo_room()
command! -buffer -nargs=+ -bang MirzelReplace call mirzel#replace_command(<bang>0, <f-args>)
command! -buffer -bar MirzelRepair call mirzel#repair()
command! -buffer -bar MirzelPatch call mirzel#patch#run()

" n and N go on after :MirzelFind showing the byte they land on (unless n
" or N is mapped already).
let s:mapped = []
for s:key in ['n', 'N']
  if maparg(s:key, 'n') ==# ''
    execute 'nnoremap <buffer> <silent>' s:key
          \ ':<C-U>call mirzel#next(' . string(s:key) . ')<CR>'
    call add(s:mapped, s:key)
  endif
endfor
unlet s:key

" What is typed goes in as typed, also where a FileType autocommand of the
" vimrc, run after this plugin, set tabs to spaces or a text width.
let s:typing = 'setlocal noexpandtab textwidth=0 wrapmargin=0 formatoptions='
augroup mirzel_buffer
  autocmd! * <buffer>
  autocmd BufWriteCmd <buffer> call mirzel#write(expand('<afile>'), v:cmdbang)
  execute 'autocmd InsertEnter <buffer>' s:typing
  autocmd InsertCharPre <buffer> call mirzel#typed()
augroup END
unlet s:typing

let b:undo_ftplugin = 'setlocal fixendofline< expandtab< textwidth< wrapmargin< formatoptions<'
      \ . ' modeline< conceallevel< concealcursor<'
      \ . ' | silent! delcommand -buffer MirzelOffset | silent! delcommand -buffer MirzelCheck'
      \ . ' | silent! delcommand -buffer MirzelFind | silent! delcommand -buffer MirzelGoto'
      \ . ' | silent! delcommand -buffer MirzelRoom | silent! delcommand -buffer MirzelReplace'
      \ . ' | silent! delcommand -buffer MirzelRepair | silent! delcommand -buffer MirzelPatch'
      \ . ' | execute "autocmd! mirzel_buffer * <buffer>"'
      \ . join(map(s:mapped, '" | silent! nunmap <buffer> " . v:val'), '')
unlet s:mapped

" On opening: the damage an editor commonly does, and packed programs.
" (once a reading: the form read again for the plugin is the same reading)
if get(b:, 'mirzel_opened', -1) != b:changedtick
  let b:mirzel_opened = b:changedtick
  call mirzel#on_open()
endif
