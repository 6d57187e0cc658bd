" :MirzelPatch: the change made in this text form as a BPS patch, made by
" the program (mirzel --patch FORM) in the form's directory, where the
" original must be: the buffer is written first when it is modified; when
" the body stands for another length than the header line records, the
" patch is made with -- after asking; the change list (or the program's
" refusal) is shown in a scratch window.

" The program's output of one run, its lines and exit code.
function! s:Run(directory, name, length) abort
  let l:command = 'cd ' . shellescape(a:directory) . ' && mirzel --patch ' . shellescape(a:name)
        \ . (a:length ? ' --' : '') . ' 2>&1'
  let l:lines = systemlist(l:command)
  return {'lines': l:lines, 'status': v:shell_error}
endfunction

function! s:Show(lines) abort
  let l:name = '[MIRZEL patch]'
  let l:window = bufwinnr('^' . escape(l:name, '[]') . '$')
  if l:window > 0
    execute l:window . 'wincmd w'
    setlocal modifiable
    silent %delete _
  else
    execute 'silent belowright' min([len(a:lines) + 1, 12]) . 'new'
    setlocal buftype=nofile bufhidden=wipe noswapfile nobuflisted
    execute 'silent file' fnameescape(l:name)
  endif
  call setline(1, a:lines)
  setlocal nomodifiable
endfunction

function! mirzel#patch#run() abort
  if !executable('mirzel')
    echohl ErrorMsg
    echomsg 'MIRZEL: the program mirzel is not on PATH: :MirzelPatch runs mirzel --patch;'
          \ . ' install it (see :help mirzel-patch) or add its directory to PATH'
    echohl None
    return
  endif
  let l:file = expand('%:p')
  if l:file ==# ''
    echohl ErrorMsg
    echomsg 'MIRZEL: this buffer has no file: write it as a text form first'
    echohl None
    return
  endif
  if &modified
    write
    if &modified
      return
    endif
  endif
  let l:directory = fnamemodify(l:file, ':h')
  let l:name = fnamemodify(l:file, ':t')
  let l:result = s:Run(l:directory, l:name, 0)
  if l:result.status != 0 && match(l:result.lines, 'give -- after the name') >= 0
    let l:question = l:result.lines[match(l:result.lines, 'give -- after the name')]
    let l:question = substitute(l:question, ': give -- after the name.*', '', '')
    if confirm('MIRZEL: ' . l:question . '.  Make the patch with the new length?',
          \ "&Yes\n&No", 2) == 1
      let l:result = s:Run(l:directory, l:name, 1)
    endif
  endif
  call s:Show(l:result.lines)
  if l:result.status != 0
    echohl WarningMsg
    echomsg 'MIRZEL: no patch made: ' . get(l:result.lines, -1, 'mirzel --patch failed')
    echohl None
  endif
endfunction
