vim9script
# How the bytes of a text form stand in the buffer.  The plugin reads a text
# form so that each of its bytes is one character of the buffer and comes
# back as the same byte when written:
#   'cp437'   ++enc=cp437: bytes 80h-FFh are the glyphs of code page 437
#             (82h is é), as DOS shows them (g:mirzel_cp437, the default);
#   'latin1'  ++enc=latin1: bytes 80h-FFh are U+0080-U+00FF;
#   'bytes'   no conversion ('encoding' is a one-byte encoding, or the
#             buffer could not be read again): the buffer holds the bytes.
# Either way bytes 00h-7Fh are themselves, a NUL is held as a NL in a line
# and a LF ends a line.

# Code page 437: the glyphs of bytes 80h-FFh, and those DOS shows for the
# control bytes 01h-1Fh and 7Fh.
const kHigh = [
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
]
const kControls = [
  0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
const kDelete = 0x2302

# code point -> byte, for the high glyphs, and for the control glyphs
var highByte: dict<number> = {}
var controlByte: dict<number> = {}
for i in range(128)
  highByte[kHigh[i]] = 0x80 + i
endfor
for i in range(1, 31)
  controlByte[kControls[i]] = i
endfor
controlByte[kDelete] = 0x7F

var raw: list<string> = []
for i in range(256)
  raw->add(i == 0 ? "\n" : eval(printf('"\x%02x"', i)))
endfor

# The reading the current buffer is in.
export def Mode(): string
  if &encoding != 'utf-8'
    return 'bytes'
  endif
  if &l:fileencoding == 'cp437'
    return 'cp437'
  endif
  return &l:fileencoding == 'latin1' ? 'latin1' : 'bytes'
enddef

# The ++enc a text form is read with: '' for none.
export def WantedEncoding(): string
  if &encoding != 'utf-8'
    return ''
  endif
  return get(g:, 'mirzel_cp437', 1) ? 'cp437' : 'latin1'
enddef

# The character of the buffer for byte b (not LF, which ends a line); a NUL
# is given as the NL vim holds it as.
export def Chr(b: number, mode: string = Mode()): string
  if b == 0
    return "\n"
  endif
  if b < 0x80 || mode == 'latin1'
    return mode == 'bytes' ? raw[b] : nr2char(b)
  endif
  return mode == 'cp437' ? nr2char(kHigh[b - 0x80]) : raw[b]
enddef

# The bytes of a line of the buffer (its NLs are NULs); -1 for a character
# that stands for no byte.
export def Bytes(s: string, mode: string = Mode()): list<number>
  if mode == 'bytes'
    const l = &encoding == 'utf-8' ? str2list(iconv(s, 'latin1', 'utf-8')) : str2list(s)
    return l->mapnew((_, c) => c == 10 ? 0 : c)
  endif
  if mode == 'latin1'
    return str2list(s)->mapnew((_, c) => c == 10 ? 0 : c > 255 ? -1 : c)
  endif
  return str2list(s)->mapnew((_, c) => c == 10 ? 0 : c < 0x80 ? c : get(highByte, c, -1))
enddef

# A pattern item that matches the character of byte b, as the first item of
# a branch or after another item.
export def Atom(b: number, mode: string = Mode()): string
  if b == 10
    return '\n'
  endif
  if mode == 'cp437' && b >= 0x80
    return printf('\%%u%04x', kHigh[b - 0x80])
  endif
  return '\%d' .. b
enddef

# The byte a character typed into the buffer goes in as: its code page 437
# byte (the glyphs of control bytes included) in 'cp437', its Latin-1 byte
# in 'latin1'; -1 when it has none.
export def TypedByte(ch: string, mode: string = Mode()): number
  const c = char2nr(ch)
  if c < 0x80 || mode == 'bytes'
    return c
  endif
  if mode == 'latin1'
    return c <= 0xFF ? c : -1
  endif
  return get(highByte, c, get(controlByte, c, -1))
enddef

# The glyph DOS shows for the control byte b (01h-1Fh, 7Fh).
export def ControlGlyph(b: number): string
  return nr2char(b == 0x7F ? kDelete : kControls[b])
enddef

# The byte for a character of {text} as the commands take it: a character
# of code page 437 (its glyphs of control bytes included) is its byte,
# whatever the reading; -1 for one that code page 437 lacks.
export def TextByte(ch: string): number
  const c = char2nr(ch)
  if c < 0x80
    return c
  endif
  return get(highByte, c, get(controlByte, c, -1))
enddef
