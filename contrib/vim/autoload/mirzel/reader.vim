vim9script
# How MIRZEL's decoder reads the text form in the current buffer: the bytes
# its body stands for, the first form it cannot read, and the byte of the
# original under a given position.  The buffer is taken as the file vim will
# write: each line's bytes, then the end-of-line bytes of 'binary' or
# 'fileformat'.
#
# The body is a sequence of elements.  A carat character followed by the
# plus character, the hash character or CR takes one more byte, whatever it
# is (an extended escape, an extended control escape, a soft line break that
# stands for nothing); followed by '2' or a control letter it is a two-byte
# escape; followed by anything else it is a form the decoder does not know.
# Every other byte stands for itself.  Counting "extras" as one for each
# carat character that begins an element, one for a plus, hash or CR after
# it and one for the byte a soft line break drops, the bytes a stretch of the
# body stands for are its length less its extras, and the byte of the
# original under any body byte is the body's length up to it less the extras
# before it.

import autoload 'mirzel/codepage.vim'

const kHeaderSize = 75
const kChunkLines = 256
const kSmallChunk = 64
const kSweptLines = 64
const kDenseSites = 16
const kManyPassed = 64
const kNowhere = 0x7FFFFFFF
const kManySites = 96
const kPieceBytes = 4096
const kLargePiece = 262144

# Reader states: between elements, after a carat character, after a carat
# character and the plus character, the hash character or CR.
const kBetween = 0
const kAfterCarat = 1
const kAfterPlus = 2
const kAfterHash = 3
const kAfterCR = 4

# The decoder's errors: a form it does not know; the end of the body inside
# an element, by the state the reader ended in.
const kUnknownForm = 'unknown code'
const kMissing = ['', 'missing @+#', 'missing ^+', 'missing ^#', 'missing <lf>']

# The reading of the current buffer, set up by Layout(): how its characters
# stand for bytes (autoload/mirzel/codepage.vim), and whether a character
# can take more than one byte of the buffer.
var mode = 'bytes'
var wide = false
var carat = '^'
var plus = '+'
var hash = '#'
var cc = '^^'
var cp = '^+'
var ch = '^#'
var cr = "^\r"
var cpc = '^+^'
var chc = '^#^'
var crc = "^\r^"
var eol = "\n"
# Bodies of ordinary settings and line ends are counted a chunk at a time;
# any other, byte by byte.
var byCounting = true
# whether the carat character is itself a control letter ('^' is: "^^" is 1Eh)
var caratIsLetter = true
# the places looked at by the last count of a stretch
var sitesSeen = 0
var specials = ['^', '+', '#', "\r"]
var unknownPattern = ''
var unknownPlain = ''

def IsControlLetter(b: string): bool
  const n = char2nr(b)
  return (n >= 0x40 && n <= 0x5F) || (n >= 0x61 && n <= 0x7A)
enddef

# The bytes vim writes after each line, and whether it writes them after the
# last one.
def LineEnd(): string
  if &binary || &fileformat == 'unix'
    return "\n"
  endif
  return &fileformat == 'dos' ? "\r\n" : "\r"
enddef

def LastLineEnded(): bool
  return &endofline || (&fixendofline && !&binary)
enddef

# A line's text with the bytes written after it.
def WithEnd(lnum: number, last: number): string
  const text = getline(lnum)
  return lnum < last || LastLineEnded() ? text .. eol : text
enddef

def Atom(b: string): string
  return '\%d' .. char2nr(b)
enddef

# The bytes of the buffer in `s` that are no byte of the text form: the
# second and later bytes of its characters, where a character can take
# several.
def Surplus(s: string): number
  return wide ? strlen(s) - strchars(s) : 0
enddef

# The header line: the first 75 bytes, wherever line ends stand in them.
# Returns {bytes: list of byte values, line: col: where the body begins
# (col a byte index of the line), carat:, plus:, hash: (as characters of the
# buffer), ok: header of 75 bytes}.
export def Layout(): dict<any>
  eol = LineEnd()
  mode = codepage.Mode()
  wide = mode != 'bytes'
  const last = line('$')
  var bytes: list<number> = []
  var lnum = 1
  var col = 0
  const eolBytes = eol == "\r\n" ? [13, 10] : [char2nr(eol)]
  while lnum <= last && len(bytes) < kHeaderSize
    const text = getline(lnum)
    const b = codepage.Bytes(text, mode)
    const need = kHeaderSize - len(bytes)
    if len(b) > need
      bytes += b[: need - 1]
      col = wide ? byteidx(text, need) : need
      break
    endif
    bytes += b
    const ended = lnum < last || LastLineEnded()
    if len(bytes) == kHeaderSize
      if ended
        # the body begins with the line end
        col = strlen(text)
        break
      endif
    elseif ended
      const room = kHeaderSize - len(bytes)
      if room < len(eolBytes)
        bytes += eolBytes[: room - 1]
        col = strlen(text) + room
        break
      endif
      bytes += eolBytes
    endif
    lnum += 1
    col = 0
  endwhile
  var layout = {bytes: bytes, line: lnum, col: col, ok: len(bytes) == kHeaderSize}
  if !layout.ok
    return layout
  endif
  carat = codepage.Chr(bytes[30], mode)
  plus = codepage.Chr(bytes[31], mode)
  hash = codepage.Chr(bytes[32], mode)
  specials = [carat, plus, hash, "\r"]
  caratIsLetter = IsControlLetter(carat)
  cc = carat .. carat
  cp = carat .. plus
  ch = carat .. hash
  cr = carat .. "\r"
  cpc = cp .. carat
  chc = ch .. carat
  crc = cr .. carat
  # Counting needs three characters distinct from each other and from CR,
  # NUL and LF, printable ASCII, and line ends that end in LF.
  const special = [bytes[30], bytes[31], bytes[32]]
  byCounting = eol[-1 : ] == "\n" && uniq(sort(copy(special))) == sort(copy(special))
    && len(uniq(sort(copy(special)))) == 3
    && special->copy()->filter((_, b) => b < 0x21 || b > 0x7E)->empty()
  if byCounting
    const allowed = '\d' .. char2nr(plus) .. '\d' .. char2nr(hash) .. '\d13\d50\d64-\d95\d97-\d122'
    # a carat character at the end of a line meets the LF of the line end;
    # the backtracking engine finds these fastest
    unknownPlain = '\%#=1\C' .. Atom(carat) .. (eol == "\n" ? '\_' : '') .. '[^' .. allowed .. ']'
    # passed over in the search: a carat character right after one that
    # begins an element (as it is after a line start or a byte that is none
    # of the carat, plus and hash characters and CR) and a plus, hash or CR,
    # or, the carat character being a control letter, right after one
    const ahead = '\%(^\|[^\d' .. char2nr(carat) .. '\d' .. char2nr(plus) .. '\d'
      .. char2nr(hash) .. '\d13]\)' .. Atom(carat)
    const passed = ahead .. '[\d' .. char2nr(plus) .. '\d' .. char2nr(hash) .. '\d13]'
      .. Atom(carat) .. '\_.' .. (caratIsLetter ? '\|' .. ahead .. Atom(carat) .. '\_.' : '')
    unknownPattern = unknownPlain .. '\%(' .. passed .. '\)\@12<!'
  endif
  layout.carat = carat
  layout.plus = plus
  layout.hash = hash
  return layout
enddef

# Reads `s` from byte `from` up to byte `stop` (its end when negative) in
# state `state`.  Returns [extras, state, error column or -1].
def Walk(s: string, state: number, from: number = 0, stop: number = -1): list<number>
  const n = stop < 0 ? strlen(s) : stop
  var st = state
  var extras = 0
  var i = from
  while i < n
    if st == kBetween
      const j = stridx(s, carat, i)
      if j < 0 || j >= n
        return [extras, st, -1]
      endif
      extras += 1
      st = kAfterCarat
      i = j + strlen(carat)
    elseif st == kAfterCarat
      # the order of the tests decides where two roles share a byte (the
      # plus and hash characters can be characters of several bytes)
      const b = strpart(s, i, 1)
      var step = 1
      if b == plus || (strlen(plus) > 1 && strpart(s, i, strlen(plus)) == plus)
        st = kAfterPlus
        extras += 1
        step = strlen(plus)
      elseif b == hash || (strlen(hash) > 1 && strpart(s, i, strlen(hash)) == hash)
        st = kAfterHash
        extras += 1
        step = strlen(hash)
      elseif b == "\r"
        st = kAfterCR
        extras += 1
      elseif b == '2' || IsControlLetter(b)
        st = kBetween
      else
        return [extras, st, i]
      endif
      i += step
    else
      # the byte after a plus or hash character or CR, whatever it is
      if st == kAfterCR
        extras += 1
      endif
      st = kBetween
      i += 1
    endif
  endwhile
  return [extras, st, -1]
enddef

# The extras of a stretch that begins and ends between elements, by counting
# (only where the settings allow it), or -1 when it holds a carat character
# that begins an element and is followed by another (the carat character
# being no control letter).  Every carat character is counted as beginning
# an element, with the plus, hash or CR after it; then the few that do not
# begin one are taken off: those right after a carat character that does
# (the carat character as a control letter) and those right after one that
# does and a plus, hash or CR (the byte an escape takes whatever it is).  They
# are found in order, so whether the carat character before one begins an
# element is known when it is met.
def Swept(s: string): number
  sitesSeen = 0
  const k = count(s, carat)
  if k == 0
    return 0
  endif
  const p = count(s, cp)
  const h = count(s, ch)
  const r = count(s, cr)
  var extras = k + p + h + 2 * r
  if k < 2
    return extras
  endif
  # the carat character before each place, in order: where the next "^^",
  # "^+^", "^#^" and "^<CR>^" (with the header line's characters) begin
  var nc = stridx(s, cc)
  var np = p > 0 ? stridx(s, cpc) : -1
  var nh = h > 0 ? stridx(s, chc) : -1
  var nr = r > 0 ? stridx(s, crc) : -1
  nc = nc < 0 ? kNowhere : nc
  np = np < 0 ? kNowhere : np
  nh = nh < 0 ? kNowhere : nh
  nr = nr < 0 ? kNowhere : nr
  # the last carat character found not to begin an element
  var taken = -3
  var seen = 0
  while true
    var lead = 0
    var q = 0
    if nc <= np && nc <= nh && nc <= nr
      if nc == kNowhere
        break
      endif
      lead = nc
      q = nc + 1
      nc = stridx(s, cc, q)
      nc = nc < 0 ? kNowhere : nc
    elseif np <= nh && np <= nr
      lead = np
      q = np + 2
      np = stridx(s, cpc, np + 1)
      np = np < 0 ? kNowhere : np
    elseif nh <= nr
      lead = nh
      q = nh + 2
      nh = stridx(s, chc, nh + 1)
      nh = nh < 0 ? kNowhere : nh
    else
      lead = nr
      q = nr + 2
      nr = stridx(s, crc, nr + 1)
      nr = nr < 0 ? kNowhere : nr
    endif
    seen += 1
    if lead != taken
      if q == lead + 1 && !caratIsLetter
        return -1
      endif
      taken = q
      const next = strpart(s, q + 1, 1)
      extras -= next == plus || next == hash ? 2 : next == "\r" ? 3 : 1
    endif
  endwhile
  sitesSeen = seen
  return extras
enddef

# Whether the carat character at byte q of `s` is the second or third byte of
# an escape.  Between elements again after any byte that is none of the
# carat, plus and hash characters and CR, the reader is followed from the
# start of the stretch of those four that holds q.
def Taken(s: string, q: number): bool
  # the commonest: an escape whose first byte follows a byte that is none of
  # the four, so begins an element
  const before = strpart(s, q - 1, 1)
  if before == carat
    if q < 2 || index(specials, strpart(s, q - 2, 1)) < 0
      return true
    endif
  elseif q >= 2 && strpart(s, q - 2, 1) == carat
    if q < 3 || index(specials, strpart(s, q - 3, 1)) < 0
      return index(specials, before) > 0
    endif
  elseif index(specials, before) < 0
    return false
  endif
  var j = q
  while j > 0 && index(specials, strpart(s, j - 1, 1)) >= 0
    j -= 1
  endwhile
  var st = kBetween
  for t in range(j, q - 1)
    const b = strpart(s, t, 1)
    if st == kBetween
      st = b == carat ? kAfterCarat : kBetween
    elseif st == kAfterCarat
      st = b == plus || b == hash || b == "\r" ? kAfterPlus : kBetween
    else
      st = kBetween
    endif
  endfor
  return st != kBetween
enddef

# The extras of a stretch of a few lines that begins and ends between
# elements: counted as if every carat character began an element, less what
# those that do not would have added.  Stretches with many of them are read
# byte by byte.
def Corrected(s: string): number
  const k = count(s, carat)
  if k == 0
    return 0
  endif
  const p = count(s, cp)
  const h = count(s, ch)
  const r = count(s, cr)
  var extras = k + p + h + 2 * r
  var sites: list<number> = []
  for [pattern, after] in [[cc, 1], [cpc, 2], [chc, 2], [crc, 2]]
    if (after == 1 && k > 1) || (pattern == cpc && p > 0) || (pattern == chc && h > 0)
        || (pattern == crc && r > 0)
      var i = stridx(s, pattern)
      while i >= 0 && len(sites) <= kManySites
        sites->add(i + after)
        i = stridx(s, pattern, i + 1)
      endwhile
    endif
  endfor
  if len(sites) > kManySites
    return Walk(s, kBetween)[0]
  endif
  for q in uniq(sort(sites, 'n'))
    if Taken(s, q)
      const next = strpart(s, q + 1, 1)
      extras -= 1 + (next == plus || next == hash || next == "\r" ? 1 : 0) + (next == "\r" ? 1 : 0)
    endif
  endfor
  return extras
enddef

# The extras of lines first..lastLine, whole, each beginning between
# elements; the last of them is not the buffer's last line.  Chunks of lines
# are counted; a chunk where carat characters stand as the second or third
# byte of escapes is taken again in smaller ones.
def LinesExtras(first: number, lastLine: number): number
  var extras = 0
  var lnum = first
  while lnum <= lastLine
    const upto = min([lnum + kChunkLines - 1, lastLine])
    const lines = getline(lnum, upto)
    # where the last chunk had many places to look at, counted in stretches
    # of kSweptLines lines: the cost of taking a byte out of a string grows
    # with its length
    const stretch = sitesSeen > kDenseSites ? kSweptLines : kChunkLines
    var seen = 0
    var e = 0
    # the surplus of the lines' characters, counted on the same strings
    var surplus = 0
    for i in range(0, len(lines) - 1, stretch)
      const text = stretch >= len(lines) ? join(lines, eol) .. eol
        : join(lines[i : i + stretch - 1], eol) .. eol
      surplus += Surplus(text)
      const n = Swept(text)
      seen += sitesSeen
      if n < 0
        e = -1
        surplus = wide ? Surplus(join(lines, '')) : 0
        break
      endif
      e += n
    endfor
    sitesSeen = seen
    if e < 0
      e = 0
      for i in range(0, len(lines) - 1, kSmallChunk)
        const part = lines[i : i + kSmallChunk - 1]
        const long = part->copy()->filter((_, t) => strlen(t) > kPieceBytes)
        if empty(long)
          e += Corrected(join(part, eol) .. eol)
        else
          for text in part
            e += LongWalk(text .. eol, kBetween)[0]
          endfor
        endif
      endfor
    endif
    extras += e + surplus
    lnum = upto + 1
  endwhile
  return extras
enddef

# Reads `s` in state `state`, in pieces.  A piece that begins between
# elements and ends with a byte that is none of the carat, plus and hash
# characters and CR ends between elements too, and is counted: pieces are
# cut before such a byte where one is near.  Any other piece is read byte by
# byte.  (Cutting a string costs its length each time: long ones go in large
# pieces first.)  Returns [extras, state].
def LongWalk(s: string, state: number, size: number = kLargePiece): list<number>
  const n = strlen(s)
  if n <= kPieceBytes
    const r = Walk(s, state)
    return [r[0], r[1]]
  endif
  var extras = 0
  var st = state
  var at = 0
  while at < n
    var piece = at == 0 && size >= n ? s : strpart(s, at, size)
    var length = strlen(piece)
    var e = -1
    if byCounting && st == kBetween
      var cut = length
      while cut > 0 && cut > length - 8 && index(specials, strpart(piece, cut - 1, 1)) >= 0
        cut -= 1
      endwhile
      if cut > length - 8 && cut > 0
        if cut < length
          piece = strpart(piece, 0, cut)
          length = cut
        endif
        e = Swept(piece)
      endif
    endif
    if e >= 0
      extras += e
    elseif size > kPieceBytes
      const r = LongWalk(piece, st, kPieceBytes)
      extras += r[0]
      st = r[1]
    else
      const r = Walk(piece, st)
      extras += r[0]
      st = r[1]
    endif
    at += length
  endwhile
  return [extras, st]
enddef

# Reads the whole body.  Returns {length: bytes it stands for (up to an
# error), error: '' or the decoder's error, line:, col: of an unknown form's
# carat character}.
export def ReadBody(layout: dict<any>): dict<any>
  const last = line('$')
  var lnum: number = layout.line
  if lnum > last
    return {length: 0, error: '', line: 0, col: 0}
  endif
  if byCounting
    const unknown = FirstUnknown(layout)
    if unknown[0] > 0
      # the body up to the unknown form
      const upto = Offset(layout, unknown[0], unknown[1])
      return {length: upto.offset, error: kUnknownForm, line: unknown[0], col: unknown[1]}
    endif
    # the first line from where the body begins, the whole lines after it
    # but the last, then the last line
    const first = strpart(WithEnd(lnum, last), layout.col)
    var r = LongWalk(first, kBetween)
    var bytes = strlen(first)
    var extras = r[0] + Surplus(first)
    if lnum < last
      bytes += line2byte(last) - line2byte(lnum + 1)
      extras += CachedExtras(lnum + 1, last - 1)
      const s = WithEnd(last, last)
      r = LongWalk(s, kBetween)
      bytes += strlen(s)
      extras += r[0] + Surplus(s)
    endif
    return {length: bytes - extras, error: kMissing[r[1]], line: 0, col: 0}
  endif
  var col: number = layout.col
  var bytes = 0
  var extras = 0
  var state = kBetween
  while lnum <= last
    const s = WithEnd(lnum, last)
    const r = Walk(s, state, col)
    if r[2] >= 0
      # the carat character before the byte it cannot take
      const lead = max([r[2] - strlen(carat), 0])
      return {length: bytes + lead - col - (extras + r[0] - 1)
          - Surplus(strpart(s, col, lead - col)), error: kUnknownForm,
        line: lnum, col: lead}
    endif
    bytes += strlen(s) - col
    extras += r[0] + Surplus(strpart(s, col))
    state = r[1]
    col = 0
    lnum += 1
  endwhile
  return {length: bytes - extras, error: kMissing[state], line: 0, col: 0}
enddef

# The first carat character that begins an element and is followed by a byte
# that begins no escape: [line, byte column], or [0, 0].  The search finds
# every carat character followed by such a byte; those that are the second
# or third byte of an escape are passed over.  What it found is kept: after
# changes only the lines from the first changed one on are searched again,
# and only up to the last changed one when none was found before.
def FirstUnknown(layout: dict<any>): list<number>
  const key = string([layout.line, layout.col, eol, carat, plus, hash])
  Watch()
  var from = layout.line
  var upto = line('$')
  const kept: dict<any> = get(b:, 'mirzel_unknown', {})
  const changed: list<number> = get(b:, 'mirzel_changed', [])
  if get(kept, 'key', '') == key
    if empty(changed)
      return kept.found
    endif
    if kept.found[0] > 0 && kept.found[0] < changed[0]
      b:mirzel_changed = []
      return kept.found
    endif
    from = max([changed[0], layout.line])
    if kept.found[0] == 0
      upto = min([changed[1], upto])
    endif
  endif
  var found = [0, 0]
  if from <= upto
    found = Search(layout, from, upto)
  endif
  b:mirzel_unknown = {key: key, found: found}
  b:mirzel_changed = []
  return found
enddef

def Search(layout: dict<any>, from: number, upto: number): list<number>
  const view = winsaveview()
  var found = [0, 0]
  var start = from
  if from == layout.line && layout.col > 0
    # the bytes before the body are no elements: what follows them is not
    # passed over
    found = SearchWith(unknownPlain, layout, from, layout.col + 1, from, false)
    start = from + 1
  endif
  if found[0] == 0 && start <= upto
    found = SearchWith(unknownPlain, layout, start, 1, upto, true)
  endif
  winrestview(view)
  return found
enddef

def SearchWith(plain: string, layout: dict<any>, from: number, col: number,
    upto: number, mayPass: bool): list<number>
  const last = line('$')
  var pattern = plain
  var passed = 0
  cursor(from, col)
  var flags = 'cW'
  while true
    const pos = searchpos(pattern, flags, upto)
    flags = 'W'
    if pos[0] == 0
      break
    endif
    const lnum = pos[0]
    const c = pos[1] - 1
    const s = WithEnd(lnum, last)
    # a carat character at the very end of the body is the end of the body
    # inside an element, not an unknown form
    if c + 1 >= strlen(s)
      break
    endif
    if !Taken(s, c) || (lnum == layout.line && c == layout.col)
      return [lnum, c]
    endif
    passed += 1
    if passed == kManyPassed && mayPass
      # many plain data carat characters: the search passes over them itself
      pattern = unknownPattern
    endif
  endwhile
  return [0, 0]
enddef

# Changes to the buffer are noted by a listener: the chunks of lines changed
# in place (b:mirzel_stale), the first line of other changes
# (b:mirzel_dirty) since the counts were last kept, and the lines changed
# since the last search for unknown forms (b:mirzel_changed, first and last,
# as they are numbered now).
def Watch()
  if exists('b:mirzel_listener')
    listener_flush()
    return
  endif
  b:mirzel_listener = listener_add((buf, start, end, added, _) => {
    const first = getbufvar(buf, 'mirzel_first', 0)
    if added == 0 && first > 0 && start >= first
      # lines changed in place: only the chunks that hold them
      const stale: dict<number> = getbufvar(buf, 'mirzel_stale', {})
      for c in range((start - first) / kChunkLines, (end - 1 - first) / kChunkLines)
        stale[c] = 1
      endfor
      setbufvar(buf, 'mirzel_stale', stale)
    else
      const d = getbufvar(buf, 'mirzel_dirty', 0)
      setbufvar(buf, 'mirzel_dirty', d == 0 ? start : min([d, start]))
    endif
    const c: list<number> = getbufvar(buf, 'mirzel_changed', [])
    const last = max([start, end - 1 + added])
    if empty(c)
      setbufvar(buf, 'mirzel_changed', [start, last])
    else
      setbufvar(buf, 'mirzel_changed',
        [min([c[0], start]), max([c[1] >= end ? c[1] + added : c[1], last])])
    endif
  })
enddef

# The byte of the original under line `lnum`, byte column `col` (0-based) of
# the body, or -1 in the header line.  Whole chunks of lines before it are
# counted once and kept while they stay unchanged.
export def Offset(layout: dict<any>, lnum: number, col: number): dict<any>
  const last = line('$')
  if lnum < layout.line || (lnum == layout.line && col < layout.col)
    return {offset: -1}
  endif
  const s = WithEnd(layout.line, last)
  if lnum == layout.line
    const part = strpart(s, layout.col, col - layout.col)
    const r = LongWalk(part, kBetween)
    return {offset: col - layout.col - r[0] - Surplus(part)}
  endif
  const first = strpart(s, layout.col)
  var r = LongWalk(first, kBetween)
  var bytes = strlen(first)
  var extras = r[0] + Surplus(first)
  var state = r[1]
  if byCounting
    extras += CachedExtras(layout.line + 1, lnum - 1)
    bytes += line2byte(lnum) - line2byte(layout.line + 1)
  else
    for l in range(layout.line + 1, lnum - 1)
      const t = WithEnd(l, last)
      r = LongWalk(t, state)
      extras += r[0] + Surplus(t)
      state = r[1]
      bytes += strlen(t)
    endfor
  endif
  const part = strpart(WithEnd(lnum, last), 0, col)
  r = LongWalk(part, state)
  return {offset: bytes + col - extras - r[0] - Surplus(part)}
enddef

# The extras of lines first..upto through a cache of chunks of kChunkLines
# lines counted from `first`, kept while the lines before them are unchanged.
def CachedExtras(first: number, upto: number): number
  if upto < first
    return 0
  endif
  if !exists('b:mirzel_chunks') || get(b:, 'mirzel_first', 0) != first
      || get(b:, 'mirzel_eol', '') != eol
      || get(b:, 'mirzel_setting', '') != cc .. plus .. hash .. mode
    b:mirzel_chunks = []
    b:mirzel_stale = {}
    b:mirzel_dirty = 0
    b:mirzel_first = first
    b:mirzel_eol = eol
    b:mirzel_setting = cc .. plus .. hash .. mode
  endif
  # changes made since: the listener marks the first line changed
  Watch()
  const dirty: number = get(b:, 'mirzel_dirty', 0)
  if dirty > 0
    const keep = max([0, (dirty - first + 1) / kChunkLines])
    if keep < len(b:mirzel_chunks)
      b:mirzel_chunks = keep == 0 ? [] : b:mirzel_chunks[: keep - 1]
    endif
    b:mirzel_dirty = 0
  endif
  const stale: dict<number> = get(b:, 'mirzel_stale', {})
  for c in keys(stale)
    const i = str2nr(c)
    if i < len(b:mirzel_chunks)
      const from = first + i * kChunkLines
      b:mirzel_chunks[i] = LinesExtras(from, from + kChunkLines - 1)
    endif
  endfor
  b:mirzel_stale = {}
  var chunks: list<number> = b:mirzel_chunks
  const whole = (upto - first + 1) / kChunkLines
  while len(chunks) < whole
    const from = first + len(chunks) * kChunkLines
    chunks->add(LinesExtras(from, from + kChunkLines - 1))
  endwhile
  var extras = 0
  for e in chunks[: whole - 1]
    extras += e
  endfor
  if whole == 0
    extras = 0
  endif
  const rest = first + whole * kChunkLines
  if rest <= upto
    extras += LinesExtras(rest, upto)
  endif
  return extras
enddef

# The byte index at or after `at` where a character of s begins.
def CharStart(s: string, at: number): number
  var i = at
  if wide
    while i < strlen(s) && and(char2nr(strpart(s, i, 1)), 0xC0) == 0x80
      i += 1
    endwhile
  endif
  return i
enddef

# Whether the bytes of s before byte index i end with one of the carat,
# plus and hash characters or CR.
def EndsSpecial(s: string, i: number): bool
  for x in specials
    if strpart(s, i - strlen(x), strlen(x)) == x
      return true
    endif
  endfor
  return false
enddef

# The end of a piece of line `s` that begins at `start`, between elements,
# and holds about `size` bytes: a place between elements too (right after a
# byte that is none of the carat, plus and hash characters and CR), or the
# end of s.
def PieceEnd(s: string, start: number, size: number): number
  const n = strlen(s)
  var cut = start + size
  if cut >= n
    return n
  endif
  cut = CharStart(s, cut)
  while cut < n && EndsSpecial(s, cut)
    cut = CharStart(s, cut + 1)
  endwhile
  return min([cut, n])
enddef

# Where the element of byte `target` of the original stands: [line, byte
# column (0-based)], or [0, 0] past the end of the body or after a form the
# decoder stops at.  The line is found by the bytes before each line (line
# starts are between elements: a LF always ends an element); within it
# whole pieces before the element are counted, and the element is read.
export def Locate(layout: dict<any>, target: number): list<number>
  const last = line('$')
  if target < 0 || layout.line > last
    return [0, 0]
  endif
  var lo: number = layout.line
  var hi = last
  while lo < hi
    const mid = (lo + hi + 1) / 2
    if Offset(layout, mid, 0).offset <= target
      lo = mid
    else
      hi = mid - 1
    endif
  endwhile
  const lnum = lo
  var offset = lnum == layout.line ? 0 : Offset(layout, lnum, 0).offset
  var col: number = lnum == layout.line ? layout.col : 0
  const s = WithEnd(lnum, last)
  while strlen(s) - col > kLargePiece
    const cut = PieceEnd(s, col, kLargePiece)
    const piece = strpart(s, col, cut - col)
    const r = LongWalk(piece, kBetween)
    const bytes = strlen(piece) - r[0] - Surplus(piece)
    if offset + bytes > target || r[1] != kBetween
      break
    endif
    offset += bytes
    col = cut
  endwhile
  const e = Elements(layout, lnum, col, target - offset + 1)
  if e.got < target - offset + 1
    return [0, 0]
  endif
  return [e.l[-1], e.c[-1]]
enddef

# The elements of the body from (lnum, col), a place between elements (a
# line start, the start of the body, or right after a byte that is none of
# the carat, plus and hash characters and CR), up to `count` bytes of the
# original, the end of the body or the end of line `stopLine`: {b: the byte
# of each element, -1 for a soft line break; l:, c: where each begins (c a
# byte index); f: its bytes in the text form (10 for the line end it takes);
# got: the bytes of the original read; endl:, endc: where the last ends,
# error: whether the reading
# stopped at a form the decoder refuses or the end of the body inside an
# element}.
export def Elements(layout: dict<any>, lnum: number, col: number, count: number,
    stopLine: number = 0): dict<any>
  const last = line('$')
  const upto = stopLine > 0 ? min([stopLine, last]) : last
  const cb = layout.bytes[30]
  const pb = layout.bytes[31]
  const hb = layout.bytes[32]
  const eolBytes = eol == "\r\n" ? [13, 10] : [char2nr(eol)]
  var out = {b: [], l: [], c: [], f: [], endl: lnum, endc: col, error: false}
  var got = 0
  var l = lnum
  var start = col
  while l <= upto && got < count
    const text = getline(l)
    const cut = PieceEnd(text, start, kPieceBytes)
    const piece = strpart(text, start, cut - start)
    var bl = codepage.Bytes(piece, mode)
    var cols: list<number> = []
    var at = start
    for c in str2list(piece)
      cols->add(at)
      at += !wide || c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4
    endfor
    const lineEnds = cut >= strlen(text)
    if lineEnds && (l < last || LastLineEnded())
      for e in eolBytes
        bl->add(e)
        cols->add(at)
        at += 1
      endfor
    endif
    cols->add(at)
    var i = 0
    const n = len(bl)
    while i < n && got < count
      var b = bl[i]
      var size = 1
      if b == cb
        if i + 1 >= n
          out.error = true
          break
        endif
        const x = bl[i + 1]
        if x == pb || x == hb || x == 13
          if i + 2 >= n
            out.error = true
            break
          endif
          const m = bl[i + 2]
          b = x == pb ? or(m, 0x80) : x == hb ? or(and(m - 0x40, 0xFF), 0x80) : -1
          size = 3
        elseif x == 0x32
          size = 2
        elseif (x >= 0x40 && x <= 0x5F) || (x >= 0x61 && x <= 0x7A)
          b = and(x, 0x1F)
          size = 2
        else
          out.error = true
          break
        endif
      endif
      out.b->add(b)
      out.l->add(l)
      out.c->add(cols[i])
      out.f->add(bl[i : i + size - 1])
      if b >= 0
        got += 1
      endif
      i += size
    endwhile
    if out.error
      out.endl = l
      out.endc = cols[i]
      break
    endif
    if i < n
      # `count` bytes read
      out.endl = l
      out.endc = cols[i]
      break
    endif
    if lineEnds
      l += 1
      start = 0
    else
      start = cut
    endif
    out.endl = l
    out.endc = start
  endwhile
  out.got = got
  return out
enddef

# A place between elements at least `back` bytes of the buffer before (lnum,
# col), not before the body: a line start, or a place right after a byte
# that is none of the carat, plus and hash characters and CR.
export def Before(layout: dict<any>, lnum: number, col: number, back: number): list<number>
  var l = lnum
  var c = col
  var need = back
  while true
    const start = l == layout.line ? layout.col : 0
    if c - start <= need
      need -= c - start
      if l <= layout.line || need <= 0
        return [l, start]
      endif
      l -= 1
      c = strlen(getline(l)) + 1
      continue
    endif
    const text = getline(l)
    var p = CharStart(text, c - need)
    while p < c && EndsSpecial(text, p)
      p = CharStart(text, p + 1)
    endwhile
    return p < c ? [l, p] : [l, start]
  endwhile
  return [l, 0]
enddef
