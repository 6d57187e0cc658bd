vim9script
# Finding bytes of the original in the text form: :MirzelFind, :MirzelGoto.
# A byte matches every element that decodes to it (the header line does not
# record which bytes the encoder escaped), soft line breaks may stand between
# the elements, and a match begins between elements.

import autoload 'mirzel/codepage.vim'
import autoload 'mirzel/reader.vim'
import autoload 'mirzel/shared.vim'

# The bytes of {text} as the commands take it: a character of code page 437
# is its byte, \xHH a byte given in hexadecimal, \\ a backslash.  Returns
# [bytes, ''] or [[], what is wrong].
export def TextBytes(text: string): list<any>
  var bytes: list<number> = []
  const chars = split(text, '\zs')
  var i = 0
  while i < len(chars)
    const ch = chars[i]
    if ch == '\' && i + 3 < len(chars) && chars[i + 1] ==? 'x'
        && chars[i + 2] =~ '^\x$' && chars[i + 3] =~ '^\x$'
      bytes->add(str2nr(chars[i + 2] .. chars[i + 3], 16))
      i += 4
      continue
    endif
    if ch == '\' && i + 1 < len(chars) && chars[i + 1] == '\'
      bytes->add(0x5C)
      i += 2
      continue
    endif
    const b = codepage.TextByte(ch)
    if b < 0
      return [[], printf('%s is no character of code page 437: give its byte as \xHH', ch)]
    endif
    bytes->add(b)
    i += 1
  endwhile
  if empty(bytes)
    return [[], 'nothing to find']
  endif
  return [bytes, '']
enddef

def Group(items: list<string>): string
  return len(items) == 1 ? items[0] : '\%(' .. join(items, '\|') .. '\)'
enddef

def CollectionItem(b: number, mode: string): string
  const c = codepage.Chr(b, mode)
  return b == 0 ? '\d0' : printf('\d%d', char2nr(c))
enddef

# The elements that decode to byte b, as a pattern, with the header line's
# characters (bytes c, p, h) and the decoder's order of tests.
def ElementPattern(b: number, c: number, p: number, h: number, mode: string): string
  const C = codepage.Atom(c, mode)
  var alts: list<string> = []
  if b != c
    alts->add(codepage.Atom(b, mode))
  endif
  if b < 0x20
    for x in (b >= 1 && b <= 0x1A ? [b + 0x40, b + 0x60] : [b + 0x40])
      if x != p && x != h
        alts->add(C .. codepage.Atom(x, mode))
      endif
    endfor
  endif
  if b == c && p != 0x32 && h != 0x32
    alts->add(C .. codepage.Atom(0x32, mode))
  endif
  if b >= 0x80
    alts->add(C .. codepage.Atom(p, mode)
      .. Group(uniq([and(b, 0x7F), b])->map((_, m) => codepage.Atom(m, mode))))
    if h != p
      alts->add(C .. codepage.Atom(h, mode)
        .. Group(uniq(sort([and(b + 0x40, 0xFF), and(and(b, 0x7F) + 0x40, 0xFF)]))
          ->map((_, m) => codepage.Atom(m, mode))))
    endif
  endif
  return Group(alts)
enddef

# The pattern of the elements of `bytes` in the current buffer, soft line
# breaks allowed between them; the match begins where an element begins:
# after a line start or a byte that is none of the carat, plus and hash
# characters and CR, and the whole elements made of those four.
export def Pattern(layout: dict<any>, bytes: list<number>): string
  const mode = codepage.Mode()
  const [c, p, h] = layout.bytes[30 : 32]
  const C = codepage.Atom(c, mode)
  const P = codepage.Atom(p, mode)
  const H = codepage.Atom(h, mode)
  const special = '[' .. join([c, p, h, 13]->mapnew((_, b) => CollectionItem(b, mode)), '') .. ']'
  const others = '[' .. join([p, h, 13]->mapnew((_, b) => CollectionItem(b, mode)), '') .. ']'
  const isLetter = (c >= 0x40 && c <= 0x5F) || (c >= 0x61 && c <= 0x7A)
  var whole = [others, C .. others .. '\%(' .. special .. '\)']
  if isLetter
    whole->add(C .. C)
  endif
  const before = '\%(^\|[^' .. strpart(special, 1)
    .. '\)\%(' .. join(whole, '\|') .. '\)*'
  const soft = '\%(' .. C .. '\%d13\_.\)*'
  # (the backtracking engine first looks for lines that hold the plain
  # bytes of the text, and is fastest here)
  var pattern = '\%#=1\m\C'
  if layout.line == 2 && layout.col == 0
    pattern ..= '\%>1l'
  endif
  # the first element, then a look behind it at what stands before it
  # (tried only where that element stands)
  const elements = bytes->mapnew((_, b) => ElementPattern(b, c, p, h, mode))
  pattern ..= elements[0] .. '\%(' .. before .. elements[0] .. '\)\@<='
  pattern ..= join([''] + elements[1 :], soft)
  return pattern
enddef

def InBody(layout: dict<any>, pos: list<number>): bool
  return pos[0] > layout.line || (pos[0] == layout.line && pos[1] - 1 >= layout.col)
enddef

export def ByteText(offset: number): string
  return printf('byte %s (%Xh)', shared.Grouped(offset), offset)
enddef

# Moves the cursor to the next place where the bytes of {text} stand (from
# the cursor on when `here`, else after it), and makes the pattern the last
# search pattern, so that n and N go on and 'hlsearch' shows the matches.
# Returns [line, col (1-based)] of the match, or [0, 0].
export def Find(text: string, here: bool = false, quiet: bool = false): list<number>
  const layout = reader.Layout()
  if !layout.ok
    shared.Warn('no header line')
    return [0, 0]
  endif
  const [bytes, wrong] = TextBytes(text)
  if wrong != ''
    shared.Warn(wrong)
    return [0, 0]
  endif
  const pattern = Pattern(layout, bytes)
  setreg('/', pattern)
  histadd('/', pattern)
  v:searchforward = 1
  var flags = (here ? 'c' : '') .. (&wrapscan ? 'w' : 'W')
  var pos = searchpos(pattern, flags)
  while pos[0] > 0 && !InBody(layout, pos)
    pos = searchpos(pattern, &wrapscan ? 'w' : 'W')
  endwhile
  if pos[0] == 0
    if !quiet
      shared.Warn('not found: ' .. text)
    endif
    return [0, 0]
  endif
  if !quiet
    echo 'MIRZEL: ' .. ByteText(reader.Offset(layout, pos[0], pos[1] - 1).offset)
  endif
  return pos
enddef

# {offset} of the commands: decimal, 1267h or 0x1267; -1 when it is none.
export def ParseOffset(text: string): number
  const t = trim(text)
  if t =~ '^\d\+$'
    return str2nr(t, 10)
  elseif t =~? '^0x\x\+$'
    return str2nr(t[2 :], 16)
  elseif t =~? '^\x\+h$'
    return str2nr(t[: -2], 16)
  endif
  return -1
enddef

# Puts the cursor on the element of byte {offset} of the original.
export def Goto(text: string): bool
  const offset = ParseOffset(text)
  if offset < 0
    shared.Warn(printf('not an offset: %s (give 4711, 1267h or 0x1267)', text))
    return false
  endif
  const layout = reader.Layout()
  if !layout.ok
    shared.Warn('no header line')
    return false
  endif
  const at = reader.Locate(layout, offset)
  if at[0] == 0
    const body = reader.ReadBody(layout)
    shared.Warn(printf('%s is past the end: the body stands for %s bytes%s', ByteText(offset),
      shared.Grouped(body.length), body.error == '' ? '' : ' up to where the decoder stops'))
    return false
  endif
  normal! m'
  cursor(at[0], at[1] + 1)
  echo 'MIRZEL: ' .. ByteText(offset)
  return true
enddef
