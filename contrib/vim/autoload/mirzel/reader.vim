vim9script
# How MIRZEL's decoder reads the text form in the current buffer: the bytes
# its body stands for, the first form it cannot read, and the byte of the
# original under a given position.  The buffer is taken as the file vim will
# write: each line's bytes, then the end-of-line bytes of 'binary' or
# 'fileformat'.  The body's grammar and its states are grammar.vim's; here
# is the buffer's side: the header line, lines read in chunks (a long line
# in three parts), and what was counted kept while the lines stay unchanged.
# Vim copies a string at each use of its name, also to pass it: a long line
# is named as seldom as can be.

import autoload 'mirzel/codepage.vim'
import autoload 'mirzel/grammar.vim'
import autoload 'mirzel/shared.vim'

export const kChunkLines = 256
# a line this long is read in three parts, its middle kept (ReadFrom())
const kLongLine = 1048576
const kFront = 65536
const kPart = 4194304
const kPieceBytes = 4096
const kLargePiece = 262144

# The reading of the current buffer, set up by Layout(): how its characters
# stand for bytes (autoload/mirzel/codepage.vim), whether a character can
# take more than one byte of the buffer, and whether the buffer holds bytes
# while vim's characters are UTF-8 (they are then read as Latin-1).
var mode = 'bytes'
var wide = false
var latin = false
var carat = '^'
var plus = '+'
var hash = '#'
var eol = "\n"
var roles: dict<any> = grammar.Roles('^', '+', '#')
# whether every line begins between elements, so that lines are counted
# apart and kept
var apart = true
# whether the carat, plus and hash characters are single bytes of the
# buffer as the grammar reads them (ASCII, neither NUL nor LF)
var plain = true
# the character a NUL of a line is read as where a role is NUL or LF, or ''
var nul = ''

# What is read: the current buffer, or lines given to Source() (a form as
# a binary buffer of that reading would hold it, for repair.vim's trials),
# which are read without anything kept.
var sourced = false
var source: list<string> = []
var sourceEnded = true
var sourceMode = 'bytes'
var sourceId = 0
# whether each given line but the first begins with the buffer's line of
# the same number (bytes were added at its end), and the key of each such
# buffer line
var sourceExtends = false
var sourceOrigin: dict<string> = {}
# the reading of the first line of what was given, with its key; the counts
# of its whole chunks of lines (as b:mirzel_chunks holds the buffer's), from
# the body's second line
var sourcedFirst: list<any> = []
var sourcedChunks: list<number> = []
# what the search for unknown forms found in what was given ([] before it)
var sourcedFound: list<number> = []
# the reading of the last line read alone by the search for unknown forms,
# with its key, of each buffer and of what was given: a long line is read
# once for both the search and the length
var lineReads: dict<list<any>> = {}

# Reads `lines` instead of the buffer, as a binary buffer in reading `how`
# (codepage.vim's modes) whose last line is ended when `ended`, until
# Unsource(); where `extends`, each line but the first begins with the
# buffer's line of that number (what is kept of the buffer's long lines is
# then read of them too).
export def Source(lines: list<string>, ended: bool, how: string, extends: bool = false)
  sourceExtends = extends
  sourceOrigin = {}
  if extends
    for lnum in range(2, min([len(lines), line('$')]))
      if col([lnum, '$']) > kLongLine
        sourceOrigin[lnum] = Origin(lnum)
      endif
    endfor
  endif
  sourced = true
  sourceId += 1
  source = lines
  sourceEnded = ended
  sourceMode = how
  sourcedChunks = []
  sourcedFound = []
enddef

export def Unsource()
  sourced = false
  source = []
  sourcedChunks = []
  sourcedFound = []
enddef

def GetLine(lnum: number): string
  return sourced ? get(source, lnum - 1, '') : getline(lnum)
enddef

def GetLines(first: number, upto: number): list<string>
  return sourced ? source[first - 1 : upto - 1] : getline(first, upto)
enddef

def Last(): number
  return sourced ? len(source) : line('$')
enddef

# The bytes vim writes after each line, and whether it writes them after the
# last one.
def LineEnd(): string
  if sourced || &binary || &fileformat == 'unix'
    return "\n"
  endif
  return &fileformat == 'dos' ? "\r\n" : "\r"
enddef

def LastLineEnded(): bool
  return sourced ? sourceEnded : &endofline || (&fixendofline && !&binary)
enddef

# The bytes of line lnum of the buffer, without copying them (0 for what
# was given, which stays unchanged while it is read).
def LineLength(lnum: number): number
  return sourced ? 0 : col([lnum, '$']) - 1
enddef

# A character of the buffer as the grammar reads it.
def Readable(s: string): string
  return latin ? iconv(s, 'latin1', 'utf-8') : s
enddef

# Line lnum as the grammar reads it (its bytes where they are the
# characters, each NUL the character of `nul`), byte for byte.
def Line(lnum: number): string
  const text = GetLine(lnum)
  return nul == '' ? text : substitute(text, "\n", nul, 'g')
enddef

# A line's text with the bytes written after it.
def WithEnd(lnum: number, last: number): string
  const text = Line(lnum)
  return lnum < last || LastLineEnded() ? text .. eol : text
enddef

# Lines first..upto (before the last line) with their line ends.
def Lines(first: number, upto: number): string
  if upto < first
    return ''
  endif
  var lines = GetLines(first, upto)
  if nul != ''
    map(lines, (_, t) => substitute(t, "\n", nul, 'g'))
  endif
  return join(lines, eol) .. eol
enddef

# The bytes of the original that s stands for, read in state `state`
# without looking for unknown forms.
def Count(s: string, state: number = grammar.kBetween): number
  return Read(s, state, false)[0]
enddef

# Reads s (a stretch of the buffer) in state `state`: [bytes of the original
# it stands for, state at its end, byte index of the carat character of its
# first unknown form or -1].
def Read(s: string, state: number = grammar.kBetween, errors: bool = true): list<number>
  if !latin
    return grammar.Read(s, roles, state, errors)
  endif
  const t = iconv(s, 'latin1', 'utf-8')
  var r = grammar.Read(t, roles, state, errors)
  if r[2] > 0
    r[2] = charidx(t, r[2])
  endif
  return r
enddef

# The header line: the first 75 bytes, wherever line ends stand in them.
# Returns {bytes: list of byte values, line: col: where the body begins
# (col a byte index of the line), carat:, plus:, hash: (as characters of the
# buffer), ok: header of 75 bytes}.
export def Layout(): dict<any>
  eol = LineEnd()
  mode = sourced ? sourceMode : codepage.Mode()
  wide = mode != 'bytes'
  latin = mode == 'bytes' && &encoding == 'utf-8'
  const last = Last()
  var bytes: list<number> = []
  var lnum = 1
  var col = 0
  const eolBytes = eol == "\r\n" ? [13, 10] : [char2nr(eol)]
  while lnum <= last && len(bytes) < shared.kHeaderSize
    const text = GetLine(lnum)
    # (the characters the header can take: a line can be long)
    const b = codepage.Bytes(wide ? strcharpart(strpart(text, 0, 4 * shared.kHeaderSize), 0,
      shared.kHeaderSize + 1) : strpart(text, 0, shared.kHeaderSize + 1), mode)
    const need = shared.kHeaderSize - len(bytes)
    if len(b) > need
      bytes += b[: need - 1]
      col = wide ? byteidx(text, need) : need
      break
    endif
    bytes += b
    const ended = lnum < last || LastLineEnded()
    if len(bytes) == shared.kHeaderSize
      if ended
        # the body begins with the line end
        col = strlen(text)
        break
      endif
    elseif ended
      const room = shared.kHeaderSize - len(bytes)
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
  var layout = {bytes: bytes, line: lnum, col: col, ok: len(bytes) == shared.kHeaderSize}
  if !layout.ok
    return layout
  endif
  carat = codepage.Chr(bytes[30], mode)
  plus = codepage.Chr(bytes[31], mode)
  hash = codepage.Chr(bytes[32], mode)
  # NULs are held as NLs in a line: where a role is NUL or LF, they are read
  # as a character of their own, and a NUL role as that character
  const special = [bytes[30], bytes[31], bytes[32]]
  nul = ''
  if index(special, 0) >= 0 || index(special, 10) >= 0
    nul = ["\x01", "\x02", "\x03", "\x04"]->filter((_, c) => index(special, char2nr(c)) < 0)[0]
  endif
  const Role = (b: number) => b == 0 ? nul : b == 10 ? "\n" : Readable(codepage.Chr(b, mode))
  roles = grammar.Roles(Role(bytes[30]), Role(bytes[31]), Role(bytes[32]))
  # every line begins between elements where the line end ends with a LF
  # that plays no role
  apart = eol[-1 : ] == "\n" && index(special, 10) < 0
  plain = nul == '' && max(special) < 0x80
  layout.carat = carat
  layout.plus = plus
  layout.hash = hash
  return layout
enddef

# The states the decoder is in at the ends of lines[first : upto], lines of
# what is read without their line ends that begin between elements (the
# header line read by Layout() names the roles): only the run of the carat,
# plus and hash characters and CR at a line's end is read, and mostly only
# its last two bytes are looked at.
export def EndStates(lines: list<string>, first: number, upto: number): list<number>
  var states: list<number> = []
  const c = carat
  const p = plus
  const h = hash
  for i in range(first, upto)
    const text = lines[i]
    const n = strlen(text)
    if n == 0
      states->add(grammar.kBetween)
      continue
    endif
    if plain
      const last = strpart(text, n - 1)
      if last != c && last != p && last != h && last != "\r"
        states->add(grammar.kBetween)
        continue
      endif
      const before = n >= 2 ? strpart(text, n - 2, 1) : ''
      if n < 2 || (before != c && before != p && before != h && before != "\r")
        states->add(last == c ? grammar.kAfterCarat : grammar.kBetween)
        continue
      endif
    endif
    states->add(grammar.EndState(n, (size: number) => {
      const t = strpart(text, max([0, n - size]))
      return Readable(nul == '' ? t : substitute(t, "\n", nul, 'g'))
    }, roles))
  endfor
  return states
enddef

# The reading of the body's first line from where the body begins (the
# search for unknown forms and the length both need it), kept while the
# buffer is unchanged.
def FirstLine(layout: dict<any>): list<number>
  const key = string([sourced ? -sourceId : Edits(), layout.line, LineLength(layout.line),
    layout.col, eol, carat, plus, hash, mode, nul, LastLineEnded(), Last()])
  const kept: list<any> = sourced ? sourcedFirst : get(b:, 'mirzel_first_line', [])
  if !empty(kept) && kept[0] == key
    return kept[1]
  endif
  const r = ReadFrom(layout.line, layout.col, true)
  if sourced
    sourcedFirst = [key, r]
  else
    b:mirzel_first_line = [key, r]
  endif
  return r
enddef

# Reads the whole body.  Returns {length: bytes it stands for (up to an
# error), error: '' or the decoder's error, line:, col: of an unknown form's
# carat character}.
export def ReadBody(layout: dict<any>): dict<any>
  const last = Last()
  var lnum: number = layout.line
  if lnum > last
    return {length: 0, error: '', line: 0, col: 0}
  endif
  if apart
    const unknown = FirstUnknown(layout)
    if unknown[0] > 0
      # the body up to the unknown form (its line as read by the search,
      # where it is not the first)
      const r = unknown[0] > lnum ? LineRead(unknown[0]) : FirstLine(layout)
      if unknown[0] > lnum && r[2] == unknown[1]
        return {length: Offset(layout, unknown[0], 0).offset + r[3],
          error: grammar.kUnknownForm, line: unknown[0], col: unknown[1]}
      elseif unknown[0] == lnum && r[2] >= 0 && layout.col + r[2] == unknown[1]
        return {length: r[3], error: grammar.kUnknownForm, line: unknown[0], col: unknown[1]}
      endif
      const upto = Offset(layout, unknown[0], unknown[1])
      return {length: upto.offset, error: grammar.kUnknownForm, line: unknown[0], col: unknown[1]}
    endif
    # the first line from where the body begins, the whole lines after it
    # but the last, then the last line
    var r = FirstLine(layout)
    var length = r[0]
    if lnum < last
      length += CachedCount(lnum + 1, last - 1)
      r = LineRead(last, false)
      length += r[0]
    endif
    return {length: length, error: grammar.kMissing[r[1]], line: 0, col: 0}
  endif
  # line ends that can be a byte of an element: the lines are read in turn,
  # in chunks, the state carried over
  var col: number = layout.col
  var length = 0
  var state = grammar.kBetween
  while lnum <= last
    const upto = lnum == layout.line ? lnum : max([lnum, min([lnum + kChunkLines - 1, last - 1])])
    const s = lnum == layout.line ? strpart(WithEnd(lnum, last), col)
      : upto > lnum ? Lines(lnum, upto) : WithEnd(lnum, last)
    const r = Read(s, state)
    if r[2] >= 0
      # the line of the unknown form, read again alone
      var l = lnum
      var at = col
      var st = state
      var before = length
      while l <= upto
        const t = strpart(WithEnd(l, last), at)
        const q = Read(t, st)
        if q[2] >= 0
          return {length: before + Read(strpart(t, 0, q[2]), st)[0], error: grammar.kUnknownForm,
            line: l, col: at + q[2]}
        endif
        before += q[0]
        st = q[1]
        at = 0
        l += 1
      endwhile
    endif
    length += r[0]
    state = r[1]
    col = 0
    lnum = upto + 1
  endwhile
  return {length: length, error: grammar.kMissing[state], line: 0, col: 0}
enddef

# The first carat character that begins an element and is followed by a
# character that begins no escape: [line, byte column], or [0, 0].  Chunks
# of lines are read whole; a chunk that holds one is read again a line at a
# time.  What it found is kept: after changes only the lines from the first
# changed one on are searched again, and only up to the last changed one
# when none was found before.
def FirstUnknown(layout: dict<any>): list<number>
  if sourced
    sourcedChunks = []
    sourcedFound = Search(layout, layout.line, Last())
    return sourcedFound
  endif
  const key = string([layout.line, layout.col, eol, carat, plus, hash])
  Watch()
  var from = layout.line
  var upto = Last()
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
  const last = Last()
  var start = from
  if from == layout.line
    # the bytes before the body are no elements
    const r = FirstLine(layout)
    if r[2] >= 0
      return [from, layout.col + r[2]]
    endif
    start = from + 1
  endif
  # the counts of whole chunks read from the body's second line on are
  # kept for the length
  const first = layout.line + 1
  if !sourced
    Chunks(first)
  endif
  var kept: list<number> = sourced ? sourcedChunks : b:mirzel_chunks
  var lnum = start
  while lnum <= upto
    const chunkEnd = min([lnum + kChunkLines - 1, upto, last - 1])
    const chunk = chunkEnd >= lnum ? Read(Lines(lnum, chunkEnd)) : [0, 0, 0]
    if chunkEnd >= lnum && chunk[2] < 0
      if chunkEnd == lnum + kChunkLines - 1 && lnum == first + len(kept) * kChunkLines
        kept->add(chunk[0])
      endif
      lnum = chunkEnd + 1
      continue
    endif
    for l in range(lnum, max([chunkEnd, lnum]))
      const r = LineRead(l)
      if r[2] >= 0
        return [l, r[2]]
      endif
    endfor
    lnum = max([chunkEnd, lnum]) + 1
  endwhile
  return [0, 0]
enddef

# What the check of what was given found of its body, where every line is
# read apart, the roles are single bytes and no unknown form stands in it:
# {first: the body's second line, chunks: the counts of its whole chunks of
# lines from there}, else {}.
export def SourcedKnown(): dict<any>
  if !sourced || sourcedFound != [0, 0]
    return {}
  endif
  const layout = Layout()
  const first = layout.line + 1
  const whole = max([0, (Last() - first) / kChunkLines])
  if !layout.ok || !apart || !plain || len(sourcedChunks) < whole
    return {}
  endif
  return {first: first, chunks: whole == 0 ? [] : sourcedChunks[: whole - 1]}
enddef

# The counts of the buffer's whole chunks of lines from the body's second
# line `known.first`, known.chunks, kept as though the buffer had been read,
# where it holds no unknown form, every line is read apart and the roles are
# single bytes (what repair.vim knows of a buffer re-encoded as UTF-8 from
# the reading of its repaired lines).
export def Keep(known: dict<any>)
  const layout = Layout()
  if !layout.ok || !apart || !plain || sourced || known.first != layout.line + 1
    return
  endif
  Watch()
  Chunks(known.first)
  b:mirzel_chunks = copy(known.chunks)
  b:mirzel_stale = {}
  b:mirzel_unknown = {key: string([layout.line, layout.col, eol, carat, plus, hash]),
    found: [0, 0]}
  b:mirzel_changed = []
enddef

# The key of line lnum of the buffer, as it is now (its reading and its
# bytes).
def Origin(lnum: number): string
  return string([bufnr(), Edits(), lnum, col([lnum, '$']) - 1, codepage.Mode()])
enddef

# The readings kept of the middles of long lines, by their lines' keys and
# where the middle stands: [errors sought, reading].
var middles: dict<list<any>> = {}

# Whether the byte b (a number) is one of the carat, plus and hash
# characters and CR, where they are single bytes (`plain`).
def IsSpecial(b: number): bool
  return b == 13 || b == char2nr(carat) || b == char2nr(plus) || b == char2nr(hash)
enddef

# Line lnum read from byte `col` (a place between elements) with its line
# end, as Read() reads it.  A long line is read in three parts: up to its
# middle, the middle and the rest.  The middle begins at the first place at
# or after kFront right after a byte that is none of the carat, plus and
# hash characters and CR (where a character begins), and ends right after
# the last such byte: both are places between elements, whatever came
# before.  Its reading is kept while the line stays unchanged, and read of
# a given line that begins with it too.  (The line is copied with each use
# of its name.)
def ReadFrom(lnum: number, col: number, errors: bool): list<number>
  const last = Last()
  if !plain || col >= kFront || LineLength(lnum) < kLongLine
      && !(sourced && has_key(sourceOrigin, lnum))
    return Read(strpart(WithEnd(lnum, last), col), grammar.kBetween, errors)
  endif
  var text = GetLine(lnum)
  const n = strlen(text)
  const b = strpart(text, kFront - 1, 4096)
  var from = -1
  for i in range(1, strlen(b) - 1)
    if !IsSpecial(char2nr(strpart(b, i - 1, 1)))
        && (!wide || and(char2nr(strpart(b, i, 1)), 0xC0) != 0x80)
      from = kFront - 1 + i
      break
    endif
  endfor
  const e = strpart(text, n - 4096)
  var to = -1
  for i in range(strlen(e), 1, -1)
    if !IsSpecial(char2nr(strpart(e, i - 1, 1)))
      to = n - strlen(e) + i
      break
    endif
  endfor
  if from < 0 || to <= from
    return Read(strpart(WithEnd(lnum, last), col), grammar.kBetween, errors)
  endif
  # the line whose middle it is
  var origin = ''
  if !sourced
    origin = Origin(lnum)
  elseif has_key(sourceOrigin, lnum) && to <= col([lnum, '$']) - 1
    origin = sourceOrigin[lnum]
  endif
  const key = string([origin, from, to, carat, plus, hash])
  const f = Read(strpart(text, col, from - col), grammar.kBetween, errors)
  const t = Read(strpart(text, to) .. (lnum < last || LastLineEnded() ? eol : ''),
    grammar.kBetween, errors)
  var m: list<number>
  const kept = get(middles, key, [])
  if origin != '' && !empty(kept) && (kept[0] || !errors)
    m = kept[1]
  else
    # (cut in parts before any is read, the line then let go: the copies
    # made of it are not kept, nor many at once)
    var parts: list<string> = []
    var at = from
    while at < to
      const part = strpart(text, at, min([kPart + 3, to - at]))
      var cut = min([kPart, strlen(part)])
      while cut < strlen(part) && and(char2nr(strpart(part, cut, 1)), 0xC0) == 0x80
        cut += 1
      endwhile
      parts->add(cut < strlen(part) ? strpart(part, 0, cut) : part)
      at += cut
    endwhile
    text = ''
    m = [0, grammar.kBetween, -1, 0]
    at = 0
    for part in parts
      const r = Read(part, m[1], errors)
      if m[2] < 0 && r[2] >= 0
        m[2] = at + r[2]
        m[3] = m[0] + r[3]
      endif
      m[0] += r[0]
      m[1] = r[1]
      at += strlen(part)
    endfor
    if m[2] < 0
      m[3] = m[0]
    endif
    if origin != ''
      if len(middles) >= 8
        middles = {}
      endif
      middles[key] = [errors, m]
    endif
  endif
  var error = -1
  var before = f[0] + m[0] + t[0]
  if f[2] >= 0
    error = f[2]
    before = f[3]
  elseif m[2] >= 0
    error = from - col + m[2]
    before = f[0] + m[3]
  elseif t[2] >= 0
    error = to - col + t[2]
    before = f[0] + m[0] + t[3]
  endif
  return [f[0] + m[0] + t[0], t[1], error, before]
enddef

# Line lnum with its line end read from between elements, as Read() reads
# it (looking for unknown forms where `errors`): the last line read so is
# kept while what is read stays unchanged (the length reads the body's last
# line again, and the bytes before an unknown form in it).
def LineRead(lnum: number, errors: bool = true): list<number>
  const which = sourced ? 'given' : string(bufnr())
  const key = string([sourced ? sourceId : Edits(), lnum, LineLength(lnum), Last(), eol, carat,
    plus, hash, mode, nul, LastLineEnded()])
  const kept = get(lineReads, which, [])
  if !empty(kept) && kept[0] == key && (kept[1] || !errors)
    return kept[2]
  endif
  const r = ReadFrom(lnum, 0, errors)
  lineReads[which] = [key, errors, r]
  return r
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
    setbufvar(buf, 'mirzel_edits', getbufvar(buf, 'mirzel_edits', 0) + 1)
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

# The buffer is about to be changed in bulk: the listener is taken off (it
# would hold a change for each line) and what is kept of the buffer is let
# go, as though it had not been read; the next reading watches it again.
export def Forget()
  if exists('b:mirzel_listener')
    listener_remove(b:mirzel_listener)
    unlet b:mirzel_listener
  endif
  b:mirzel_edits = get(b:, 'mirzel_edits', 0) + 1
  unlet! b:mirzel_chunks b:mirzel_dirty b:mirzel_stale b:mirzel_unknown b:mirzel_changed
  unlet! b:mirzel_first_line
enddef

# How many changes the buffer had since the reader first watched it (a
# key for what others keep of it).
export def Edits(): number
  Watch()
  return get(b:, 'mirzel_edits', 0)
enddef

# The byte of the original under line `lnum`, byte column `col` (0-based)
# of the body, or -1 in the header line.  Whole chunks of lines before it
# are counted once and kept while they stay unchanged.
export def Offset(layout: dict<any>, lnum: number, col: number): dict<any>
  const last = Last()
  if lnum < layout.line || (lnum == layout.line && col < layout.col)
    return {offset: -1}
  endif
  const s = WithEnd(layout.line, last)
  if lnum == layout.line
    return {offset: Count(strpart(s, layout.col, col - layout.col))}
  endif
  var r = Read(strpart(s, layout.col), grammar.kBetween, false)
  var offset = r[0]
  var state = r[1]
  if apart
    offset += CachedCount(layout.line + 1, lnum - 1)
  else
    var l = layout.line + 1
    while l < lnum
      const upto = min([l + kChunkLines - 1, lnum - 1])
      r = Read(Lines(l, upto), state, false)
      offset += r[0]
      state = r[1]
      l = upto + 1
    endwhile
  endif
  return {offset: offset + Count(strpart(WithEnd(lnum, last), 0, col), state)}
enddef

# The counts kept of chunks of kChunkLines lines from `first`: made anew
# where they were kept for another first line, line end or reading; those
# after the first line changed since dropped.
def Chunks(first: number)
  const setting = carat .. plus .. hash .. mode .. nul
  if !exists('b:mirzel_chunks') || get(b:, 'mirzel_first', 0) != first
      || get(b:, 'mirzel_eol', '') != eol
      || get(b:, 'mirzel_setting', '') != setting
    b:mirzel_chunks = []
    b:mirzel_stale = {}
    b:mirzel_dirty = 0
    b:mirzel_first = first
    b:mirzel_eol = eol
    b:mirzel_setting = setting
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
enddef

# The bytes that lines first..upto stand for, through a cache of chunks of
# kChunkLines lines counted from `first`, kept while the lines before them
# are unchanged.
def CachedCount(first: number, upto: number): number
  if upto < first
    return 0
  endif
  if sourced
    # (the whole chunks the search counted, then the rest)
    var count = 0
    var from = first
    const whole = (upto - first + 1) / kChunkLines
    for c in whole > 0 ? sourcedChunks[: whole - 1] : []
      count += c
      from += kChunkLines
    endfor
    for f in range(from, upto, kChunkLines)
      count += Count(Lines(f, min([f + kChunkLines - 1, upto])))
    endfor
    return count
  endif
  Chunks(first)
  const stale: dict<number> = get(b:, 'mirzel_stale', {})
  for c in keys(stale)
    const i = str2nr(c)
    if i < len(b:mirzel_chunks)
      const from = first + i * kChunkLines
      b:mirzel_chunks[i] = Count(Lines(from, from + kChunkLines - 1))
    endif
  endfor
  b:mirzel_stale = {}
  var chunks: list<number> = b:mirzel_chunks
  const whole = (upto - first + 1) / kChunkLines
  while len(chunks) < whole
    const from = first + len(chunks) * kChunkLines
    chunks->add(Count(Lines(from, from + kChunkLines - 1)))
  endwhile
  var count = 0
  for c in chunks[: whole - 1]
    count += c
  endfor
  if whole == 0
    count = 0
  endif
  const rest = first + whole * kChunkLines
  if rest <= upto
    count += Count(Lines(rest, upto))
  endif
  return count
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

# Whether the character of s that ends at byte index i is one of the carat,
# plus and hash characters and CR.
def EndsSpecial(s: string, i: number): bool
  if i <= 0
    return false
  endif
  const before = matchstr(strpart(s, max([0, i - 4]), min([i, 4])), '\_.$')
  return index([carat, plus, hash, "\r"], before) >= 0
enddef

# The first place at or after `at` (where a character begins) right after a
# character that is none of the carat, plus and hash characters and CR, or
# the end of s: a place between elements.
def NextBetween(s: string, at: number): number
  const n = strlen(s)
  if at >= n || !EndsSpecial(s, at)
    return min([at, n])
  endif
  const e = matchend(s, '\C\%(' .. SpecialPattern() .. '\)\@!\_.', at)
  return e < 0 ? n : e
enddef

# The carat, plus and hash characters and CR of the buffer, as a pattern.
def SpecialPattern(): string
  return join([carat, plus, hash, "\r"]->mapnew((_, c) => c == "\n" ? '\n' : '\%d' .. char2nr(c)), '\|')
enddef

# The end of a piece of line `s` that begins at `start`, between elements,
# and holds about `size` bytes: a place between elements too (right after a
# byte that is none of the carat, plus and hash characters and CR), or the
# end of s.
def PieceEnd(s: string, start: number, size: number): number
  const cut = start + size
  if cut >= strlen(s)
    return strlen(s)
  endif
  return NextBetween(s, CharStart(s, cut))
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
    const r = Read(strpart(s, col, cut - col), grammar.kBetween, false)
    const bytes = r[0]
    if offset + bytes > target || r[1] != grammar.kBetween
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
    # (of a long line only the bytes up to a little past the piece, where
    # the piece ends before them: the line is copied with each use)
    const full = col([l, '$']) - 1
    var text = getline(l)
    if full > start + 2 * kPieceBytes + 4096
      text = strpart(text, 0, start + 2 * kPieceBytes + 4096)
    endif
    var cut = PieceEnd(text, start, kPieceBytes)
    if cut >= strlen(text) && strlen(text) < full
      text = getline(l)
      cut = PieceEnd(text, start, kPieceBytes)
    endif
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
    const p = min([NextBetween(text, CharStart(text, c - need)), c])
    return p < c ? [l, p] : [l, start]
  endwhile
  return [l, 0]
enddef
