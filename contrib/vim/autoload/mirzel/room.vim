vim9script
# The strings of the original: how much a message holds and how much room
# follows it (:MirzelRoom), and replacing text in one without moving any
# other byte of the original (:MirzelReplace).
#
# A string is a run of text bytes (TAB, CR, LF, 20h-7Eh but '$', 80h-FFh)
# ended by its terminator: a NUL, a '$', or a CR LF that no NUL or '$'
# follows (a CR LF before one is part of the string).  The spare bytes after
# it are the NULs and blanks up to the next other byte, less the blanks
# after the last NUL where a string follows them (they begin that string).

import autoload 'mirzel/codepage.vim'
import autoload 'mirzel/reader.vim'
import autoload 'mirzel/search.vim' as finder
import autoload 'mirzel/shared.vim'

const kBack = 2048
const kAhead = 4096
const kMost = 1048576

def IsText(b: number): bool
  return b == 9 || b == 10 || b == 13 || (b >= 0x20 && b <= 0x7E && b != 0x24) || b >= 0x80
enddef

# The bytes of the original in elements e: [the data bytes, the index in e
# of each].
def DataOf(e: dict<any>): list<any>
  var bytes: list<number> = []
  var at: list<number> = []
  for k in range(len(e.b))
    if e.b[k] >= 0
      bytes->add(e.b[k])
      at->add(k)
    endif
  endfor
  return [bytes, at]
enddef

# The end of the string whose bytes go on at index j of `bytes`:
# {end: index of its terminator (or of the byte that ends it), size: the
# terminator's length (0: ended by another byte or the end of what was
# read), known: whether the end was within `bytes`}.
def StringEnd(bytes: list<number>, j: number): dict<any>
  const n = len(bytes)
  var t = j
  while t < n
    const b = bytes[t]
    if b == 0 || b == 0x24
      return {end: t, size: 1, known: true}
    endif
    if b == 13 && t + 1 < n && bytes[t + 1] == 10
      if t + 2 >= n
        return {end: t, size: 2, known: false}
      endif
      if bytes[t + 2] != 0 && bytes[t + 2] != 0x24
        return {end: t, size: 2, known: true}
      endif
    elseif !IsText(b)
      return {end: t, size: 0, known: true}
    endif
    t += 1
  endwhile
  return {end: n, size: 0, known: false}
enddef

# The spare bytes from index i of `bytes`: [count, known].
def Spare(bytes: list<number>, i: number): list<any>
  const n = len(bytes)
  var k = i
  var lastNul = i - 1
  while k < n && (bytes[k] == 0 || bytes[k] == 0x20)
    if bytes[k] == 0
      lastNul = k
    endif
    k += 1
  endwhile
  if k >= n
    return [k - i, false]
  endif
  # blanks that begin the string after them are not spare
  return [IsText(bytes[k]) ? lastNul + 1 - i : k - i, true]
enddef

# The string under the cursor: {ok:, message:, start:, length:, spare:,
# terminator: its bytes}.
export def Room(): dict<any>
  var result = {ok: false, message: '', start: -1, length: 0, spare: 0, terminator: []}
  const layout = reader.Layout()
  if !layout.ok
    result.message = 'no header line'
    return result
  endif
  const lnum = line('.')
  const col = col('.') - 1
  const here = reader.Offset(layout, lnum, col).offset
  if here < 0
    result.message = 'the cursor is on the header line'
    return result
  endif
  var back = kBack
  var ahead = kAhead
  while true
    const from = reader.Before(layout, lnum, col, back)
    const first = reader.Offset(layout, from[0], from[1]).offset
    const e = reader.Elements(layout, from[0], from[1], here - first + ahead)
    const [bytes, at] = DataOf(e)
    const j = here - first
    if j >= len(bytes)
      result.message = 'no byte of the original under the cursor'
      return result
    endif
    if !IsText(bytes[j]) && ((bytes[j] != 0 && bytes[j] != 0x24) || j == 0 || !IsText(bytes[j - 1]))
      result.message = printf('no string under the cursor: %s is %02Xh', finder.ByteText(here), bytes[j])
      return result
    endif
    var s = j
    while s > 0 && IsText(bytes[s - 1]) && !(bytes[s - 1] == 10 && s >= 2 && bytes[s - 2] == 13)
      s -= 1
    endwhile
    const atStart = from[0] == layout.line && from[1] == layout.col
    if s == 0 && !atStart && back < kMost
      back *= 4
      continue
    endif
    const stop = StringEnd(bytes, j)
    var spare = [0, true]
    if stop.known
      spare = Spare(bytes, stop.end + stop.size)
    endif
    if (!stop.known || !spare[1]) && !e.error && e.got >= here - first + ahead && ahead < kMost
      ahead *= 4
      continue
    endif
    result.ok = true
    result.start = first + s
    result.length = stop.end - s
    result.spare = stop.size > 0 ? spare[0] : 0
    result.terminator = bytes[stop.end : stop.end + stop.size - 1]
    const ends = stop.size == 0 ? 'nothing: no terminator' : stop.size == 2 ? 'CR LF'
      : bytes[stop.end] == 0 ? 'NUL' : '$'
    result.message = printf('message of %d bytes, %d spare after it (%s, ended by %s)',
      result.length, result.spare, finder.ByteText(result.start), ends)
    return result
  endwhile
  return result
enddef

# Whether the form writes bytes 80h-FFh as escapes: as the bytes near `e`
# are written, else as any escape of the body shows.
def WritesExtended(layout: dict<any>, e: dict<any>): bool
  for k in range(len(e.b))
    if e.b[k] >= 0x80 && e.b[k] != layout.bytes[30]
      return len(e.f[k]) >= 3
    endif
  endfor
  const mode = codepage.Mode()
  const C = codepage.Atom(layout.bytes[30], mode)
  const pattern = '\m\C\%>' .. (layout.line - 1) .. 'l' .. C .. '\%(' .. codepage.Atom(layout.bytes[31], mode)
    .. '\|' .. codepage.Atom(layout.bytes[32], mode) .. '\)'
  return search(pattern, 'nw') > 0
enddef

# The element for byte b in the form's escapes.
def Element(layout: dict<any>, b: number, extended: bool): list<number>
  const [c, p, h] = layout.bytes[30 : 32]
  if b == c
    return [c, 0x32]
  endif
  if b < 0x20
    if b + 0x40 != p && b + 0x40 != h
      return [c, b + 0x40]
    elseif b >= 1 && b <= 0x1A && b + 0x60 != p && b + 0x60 != h
      return [c, b + 0x60]
    endif
    return [b]
  endif
  if b >= 0x80 && extended
    const low = and(b, 0x7F)
    return low < 0x20 && h != p ? [c, h, low + 0x40] : [c, p, low]
  endif
  return [b]
enddef

# Lines of the buffer for bytes of the text form (10 ends a line).
def LinesOf(form: list<number>): list<string>
  const mode = codepage.Mode()
  var lines = ['']
  for b in form
    if b == 10
      lines->add('')
    else
      lines[-1] ..= codepage.Chr(b, mode)
    endif
  endfor
  return lines
enddef

# Replaces the next {old} (at the cursor or after it) by {new}, keeping the
# length of the original: a shorter {new} is padded with blanks before the
# string's terminator (with `nuls`, with NULs after it); a longer one takes
# spare bytes after the terminator, and is refused when there are too few.
# One change: one undo step.  Returns {ok:, message:}.
export def Replace(old: string, new: string, nuls: bool): dict<any>
  var result = {ok: false, message: ''}
  const [ob, wrong] = finder.TextBytes(old)
  if wrong != ''
    result.message = wrong
    return result
  endif
  var nb: list<number> = []
  if new != ''
    const [bytes, bad] = finder.TextBytes(new)
    if bad != ''
      result.message = bad
      return result
    endif
    nb = bytes
  endif
  const view = winsaveview()
  const pos = finder.Find(old, true, true)
  if pos[0] == 0
    result.message = 'not found: ' .. old
    return result
  endif
  const layout = reader.Layout()
  const at = reader.Offset(layout, pos[0], pos[1] - 1).offset
  var ahead = kAhead
  var e: dict<any>
  var bytes: list<number>
  var index: list<number>
  var stop: dict<any>
  var spare: list<any>
  while true
    e = reader.Elements(layout, pos[0], pos[1] - 1, len(ob) + len(nb) + ahead)
    [bytes, index] = DataOf(e)
    stop = StringEnd(bytes, 0)
    spare = [0, true]
    if stop.known
      spare = Spare(bytes, stop.end + stop.size)
    endif
    if (stop.known && spare[1]) || e.error || e.got < len(ob) + len(nb) + ahead || ahead >= kMost
      break
    endif
    ahead *= 4
  endwhile
  var lo = len(ob)
  var ln = len(nb)
  var core = copy(nb)
  var tail: list<number> = []
  var ending: list<number> = []
  if stop.end < lo
    # {old} holds the end of its string: {new} must end the same way
    const z = bytes[stop.end : lo - 1]
    if stop.end + stop.size == lo && ln >= len(z) && nb[ln - len(z) :] == z
      lo -= len(z)
      ln -= len(z)
      core = slice(nb, 0, ln)
      ending = z
    elseif ln != lo
      result.message = printf('"%s" holds the end of its string: give a new text of %d bytes,'
        .. ' or one that ends the same way', old, lo)
      return result
    endif
  else
    tail = bytes[lo : stop.end - 1]
    ending = bytes[stop.end : stop.end + stop.size - 1]
  endif
  if ln == 0 && empty(ending) && lo == 0
    result.message = 'nothing to replace'
    return result
  endif
  const d = ln - lo
  var made: list<number>
  var what = ''
  if d == 0
    made = core + tail + ending
  elseif d < 0 && !nuls
    # blanks before the string's last CR LF, if it ends in one
    const t = len(tail) >= 2 && tail[-2 :] == [13, 10] ? len(tail) - 2 : len(tail)
    made = core + slice(tail, 0, t) + repeat([0x20], -d) + tail[t :] + ending
    what = printf(', %d blank%s before its end', -d, d == -1 ? '' : 's')
  elseif d < 0
    made = core + tail + ending + repeat([0], -d)
    what = printf(', %d NUL%s after its end', -d, d == -1 ? '' : 's')
  else
    if empty(ending) || d > spare[0]
      result.message = printf('no room: "%s" is %d byte%s longer than "%s", and the string has'
        .. ' %d spare byte%s after it', new, d, d == 1 ? '' : 's', old,
        empty(ending) ? 0 : spare[0], (empty(ending) ? 0 : spare[0]) == 1 ? '' : 's')
      return result
    endif
    made = core + tail + ending
    what = printf(', %d of the %d spare bytes after it taken', d, spare[0])
  endif
  if d == 0 && made == bytes[: len(made) - 1]
    result.ok = true
    result.message = 'nothing changed: the text is already there'
    return result
  endif
  # the text form of the changed bytes: unchanged elements as they were
  # written, soft line breaks where they stood
  const extended = WritesExtended(layout, e)
  const first = index[0]
  const lastData = index[len(made) - 1]
  var form: list<number> = []
  var k = first
  var n = 0
  while k <= lastData
    if e.b[k] < 0
      form += e.f[k]
    else
      form += made[n] == e.b[k] ? e.f[k] : Element(layout, made[n], extended)
      n += 1
    endif
    k += 1
  endwhile
  const [endl, endc] = lastData + 1 < len(e.b) ? [e.l[lastData + 1], e.c[lastData + 1]]
    : [e.endl, e.endc]
  const l1 = e.l[first]
  const c1 = e.c[first]
  const lastLine = line('$')
  var lines = LinesOf(form)
  lines[0] = strpart(getline(l1), 0, c1) .. lines[0]
  var l2 = endl
  if l2 > lastLine
    # the change reaches the end of the buffer: its last line end is the
    # buffer's
    l2 = lastLine
    lines = lines[: -2]
  else
    lines[-1] ..= strpart(getline(l2), endc)
  endif
  const have = l2 - l1 + 1
  if len(lines) < have
    deletebufline('%', l1 + len(lines), l2)
  elseif len(lines) > have
    append(l2, lines[have :])
  endif
  setline(l1, lines[: have - 1])
  winrestview(view)
  cursor(l1, c1 + 1)
  result.ok = true
  result.message = printf('replaced at %s%s', finder.ByteText(at), what)
  return result
enddef
