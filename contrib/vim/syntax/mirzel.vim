" A MIRZEL text form: the header line's fields, and in the body the escapes
" made with the carat, plus and hash characters that the header line names
" (offsets 30 to 32), soft line breaks, and a carat character followed by a
" byte that begins no escape, which the decoder refuses.
if exists('b:current_syntax')
  finish
endif

let s:header = getline(1)
let s:carat = strchars(s:header) > 30 ? '\%d' . char2nr(strcharpart(s:header, 30, 1)) : '\^'
let s:plus = strchars(s:header) > 31 ? '\%d' . char2nr(strcharpart(s:header, 31, 1)) : '+'
let s:hash = strchars(s:header) > 32 ? '\%d' . char2nr(strcharpart(s:header, 32, 1)) : '#'
let s:body = '\%>1l'

" In code page 437 the control bytes the form keeps raw are shown as the
" glyphs DOS shows for them (a CR before a line end is part of a soft line
" break or of the line end, and is not shown).  Display only: the buffer
" keeps the bytes.
if mirzel#codepage#Mode() ==# 'cp437'
  for s:b in range(1, 31) + [127]
    execute 'syntax match mirzelGlyph /' . (s:b == 13 ? '\r\%($\)\@!' : '\%d' . s:b)
          \ . '/ conceal cchar=' . mirzel#codepage#ControlGlyph(s:b)
  endfor
  unlet s:b
endif

syntax match mirzelMagic     /\%1l\%1c.\{6}/
syntax match mirzelVersion   /\%1l\%7c.\{4}/
syntax match mirzelLengths   /\%1l\%11c.\{12}/
syntax match mirzelStamp     /\%1l\%23c.\{8}/
syntax match mirzelSettings  /\%1l\%31c.\{4}/
syntax match mirzelExtension /\%1l\%37c.\{3}/
syntax match mirzelCheckChar /\%1l\%73c./

" Where several begin at one byte the last defined wins: the order below is
" the decoder's, from the unknown form up to the plus character.
execute 'syntax match mirzelUnknown /' . s:body . s:carat . '\%(.\|$\)/'
execute 'syntax match mirzelControl /' . s:body . s:carat . '[@-_a-z]/'
" (the 2 in brackets: a digit right after \%d126 would be read as part of the number)
execute 'syntax match mirzelCaratEscape /' . s:body . s:carat . '[2]/'
if &binary
  " the CR before the LF of a line end is shown as nothing
  syntax match mirzelLineEndCR /\r$/ contained conceal
  execute 'syntax match mirzelSoftBreak /' . s:body . s:carat . '\r\%(.\|$\)/ contains=mirzelLineEndCR'
else
  execute 'syntax match mirzelSoftBreak /' . s:body . s:carat . '\%(\r\%(.\|$\)\|$\)/'
endif
execute 'syntax match mirzelHashEscape /' . s:body . s:carat . s:hash . '\%(.\|$\)/'
execute 'syntax match mirzelPlusEscape /' . s:body . s:carat . s:plus . '\%(.\|$\)/'
syntax sync minlines=1 maxlines=1

highlight default link mirzelMagic       PreProc
highlight default link mirzelVersion     Constant
highlight default link mirzelLengths     Number
highlight default link mirzelStamp       Number
highlight default link mirzelSettings    Special
highlight default link mirzelExtension   Identifier
highlight default link mirzelCheckChar   Special
highlight default link mirzelControl     SpecialChar
highlight default link mirzelCaratEscape SpecialChar
highlight default link mirzelHashEscape  Special
highlight default link mirzelPlusEscape  Special
highlight default link mirzelSoftBreak   NonText
highlight default link mirzelUnknown     Error

let b:current_syntax = 'mirzel'
unlet s:header s:carat s:plus s:hash s:body
