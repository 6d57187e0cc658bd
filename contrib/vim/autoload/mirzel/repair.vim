vim9script
# The damage editors commonly do to a text form, named when it is opened and
# undone by :MirzelRepair, exactly that and nothing else:
#   a UTF-8 byte order mark put in front of the header line;
#   bytes 80h-FFh re-encoded as UTF-8 (the form read as Latin-1 or code page
#     437 and saved as UTF-8);
#   line ends changed from CR LF to LF;
#   trailing blanks stripped from the header line (its check character can
#     be a blank);
#   the last CR LF lost.
# What was changed is decided from the body and the lengths the header line
# records; a repair is made only when the repaired form passes the length
# check the program makes (the lines the buffer would then hold are read
# first, in the buffer's own characters), and is refused, saying why, where
# that stays ambiguous.  Also here: the notice that the original is a packed
# program.

import autoload 'mirzel/codepage.vim'
import autoload 'mirzel/grammar.vim'
import autoload 'mirzel/reader.vim'
import autoload 'mirzel/shared.vim'

# the lines converted at once where bytes 80h-FFh were re-encoded as UTF-8
const kStretch = 2048

const kNames = {
  bom: 'a UTF-8 byte order mark in front',
  utf8: 'bytes 80h-FFh re-encoded as UTF-8',
  lf: 'line ends changed to LF',
  blanks: 'trailing blanks stripped from the header line',
  final: 'the last CR LF lost',
}

# The last byte of s.
def LastByte(s: string): string
  return strpart(s, strlen(s) - 1)
enddef

# The bytes of a line as a string of bytes, and back.
def ToRaw(line: string, mode: string): string
  return mode == 'bytes' ? line : iconv(line, 'utf-8', mode)
enddef

def FromRaw(raw: string, mode: string): string
  return mode == 'bytes' ? raw : iconv(raw, mode, 'utf-8')
enddef

# Whether a line of the buffer holds a character of a byte 80h-FFh (each is
# more than one byte of the buffer where it is read in a code page).
def High(line: string, mode: string): bool
  return mode == 'bytes' ? line =~ '[^\x01-\x7f]' : strlen(line) != strchars(line)
enddef

# The bytes of the original that a line of the buffer holds.
def Size(line: string, mode: string): number
  return mode == 'bytes' ? strlen(line) : strchars(line)
enddef

# The lines of a stretch of the buffer (no line holding a NUL, a NL in a
# line: they are joined with NLs) with the re-encoding of bytes 80h-FFh as
# UTF-8 from `from` undone, or [] where they are no such UTF-8.
def Reencoding(part: list<string>, from: string, mode: string): list<string>
  const raw = ToRaw(join(part, "\n"), mode)
  const back = iconv(raw, 'utf-8', from)
  if iconv(back, from, 'utf-8') !=# raw
    return []
  endif
  # (read in the encoding it came from, the bytes are the characters of
  # their UTF-8 again)
  return split(from == mode ? raw : FromRaw(back, mode), "\n", 1)
enddef

# Undoes the re-encoding of bytes 80h-FFh as UTF-8 from `from` in the
# buffer's lines, in place: false where a line is no such UTF-8.  (A call
# of iconv() a line would cost more than its conversion: stretches of
# lines are converted at once, each line apart only where one holds a NUL
# or a stretch holds no such UTF-8, to find which line.)
def Reencoded(lines: list<string>, from: string, mode: string): bool
  for first in range(0, len(lines) - 1, kStretch)
    const part = lines[first : first + kStretch - 1]
    if mode != 'bytes' && stridx(join(part, ''), "\n") < 0
      const done = Reencoding(part, from, mode)
      if len(done) == len(part)
        for i in range(len(part))
          lines[first + i] = done[i]
        endfor
        continue
      endif
    endif
    for i in range(first, first + len(part) - 1)
      if !High(lines[i], mode)
        continue
      endif
      const raw = ToRaw(lines[i], mode)
      const back = iconv(raw, 'utf-8', from)
      if iconv(back, from, 'utf-8') !=# raw
        return false
      endif
      lines[i] = FromRaw(back, mode)
    endfor
  endfor
  return true
enddef

# The first bytes of a form that a UTF-8 byte order mark was put in front
# of, as the buffer holds them.
def Bom(mode: string): string
  return codepage.Chr(0xEF, mode) .. codepage.Chr(0xBB, mode) .. codepage.Chr(0xBF, mode)
enddef

# Whether the first lines of the buffer (a stretch) are UTF-8 of `from`
# once a byte order mark in front is taken off: where they are not, neither
# is the buffer (Reencoded() stops at its first stretch).  True where one
# of them is 64 KB or more (it would be converted twice).
def FirstStretch(from: string, mode: string): bool
  const upto = min([kStretch, line('$')])
  for lnum in range(1, upto)
    if col([lnum, '$']) > 65536
      return true
    endif
  endfor
  var lines = getline(1, upto)
  const bom = Bom(mode)
  if strpart(lines[0], 0, strlen(bom)) ==# bom
    lines[0] = strpart(lines[0], strlen(bom))
  endif
  return Reencoded(lines, from, mode)
enddef

# The lines of the buffer's file as UTF-8, where the buffer holds that file
# unchanged read in code page 437, is binary and its lines hold no NUL, and
# the file is the UTF-8 of characters of code page 437 with no byte order
# mark in front: {lines: (the buffer's lines with the re-encoding undone),
# extras: for each whole chunk of lines from line `first` (as the reader
# counts them), the characters of the buffer more than of those lines}, or
# {} (read from the buffer then).  (The file is read by vim without
# conversion, and converted to code page 437 only to be sure of it, a chunk
# at a time: the buffer's characters need not be converted to bytes.)
def FromFile(first: number): dict<any>
  const name = expand('%')
  const last = line('$')
  if !&binary || name == '' || !filereadable(name) || first < 2
      || strpart(getline(1), 0, strlen(Bom('cp437'))) ==# Bom('cp437')
    return {}
  endif
  var lines = readfile(name, 'b')
  if &eol
    if empty(lines) || lines[-1] != ''
      return {}
    endif
    remove(lines, -1)
  endif
  if len(lines) != last
    return {}
  endif
  const whole = max([0, (last - first) / reader.kChunkLines])
  # the stretches: the lines before `first`, the whole chunks, the rest
  var ends = [first - 1]
  for i in range(whole)
    ends->add(first + (i + 1) * reader.kChunkLines - 1)
  endfor
  if ends[-1] < last
    ends->add(last)
  endif
  var extras: list<number> = []
  var from = 1
  for upto in ends
    const text = join(lines[from - 1 : upto - 1], "\n")
    if count(text, "\n") != upto - from
        || iconv(text, 'cp437', 'utf-8') !=# join(getline(from, upto), "\n")
      return {}
    endif
    const back = iconv(text, 'utf-8', 'cp437')
    # (a character that is none of code page 437 is converted to '?')
    if (back == '' && text != '') || count(back, '?') != count(text, '?')
      return {}
    endif
    if from >= first && len(extras) < whole
      extras->add(strlen(text) - strlen(back))
    endif
    from = upto + 1
  endfor
  return {lines: lines, extras: extras, first: first}
enddef

# The form as it would be repaired from `lines`, the buffer's lines (taken
# and changed in place): {lines: (as the buffer would hold them), eol:,
# kinds:, candidates: indexes of lines whose LF may have been CR LF, utf8:
# the encoding re-encoded from or ''}, or {} where the lines are no UTF-8
# of `from`.  Only the last bytes of a line are looked at, in the buffer's
# own characters.  Where `undone`, the lines are the buffer's with the
# re-encoding from `from` undone already, and no byte order mark was in
# front.
def Repaired(lines: list<string>, eol: bool, from: string, mode: string,
    undone: bool = false): dict<any>
  var kinds: list<string> = []
  var plan = {lines: lines, eol: eol, kinds: kinds, candidates: [], utf8: ''}
  if empty(lines)
    return plan
  endif
  const bom = Bom(mode)
  if !undone && strpart(lines[0], 0, strlen(bom)) ==# bom
    lines[0] = strpart(lines[0], strlen(bom))
    kinds->add('bom')
  endif
  if from != ''
    if !undone && !Reencoded(lines, from, mode)
      return {}
    endif
    kinds->add('utf8')
    plan.utf8 = from
  endif
  # the header line (it names the characters of the elements)
  var size = Size(lines[0], mode)
  if size < 33
    return plan
  endif
  const last = len(lines) - 1
  const lf = LastByte(lines[0]) != "\r"
  if lf
    # the header line ends in CR LF
    kinds->add('lf')
    lines[0] ..= "\r"
    size += 1
  endif
  # its trailing blanks, up to its check character
  if size - 1 < shared.kHeaderSize - 2 && LastByte(lines[0]) == "\r"
    lines[0] = strpart(lines[0], 0, strlen(lines[0]) - 1)
      .. repeat(' ', shared.kHeaderSize - 2 - (size - 1)) .. "\r"
    kinds->add('blanks')
  endif
  if !lf && (eol || len(lines) < 2)
    return plan
  endif
  # the lines' ends read as the program reads the form
  reader.Source(lines, eol, mode)
  try
    if !reader.Layout().ok
      return plan
    endif
    if lf
      # the LF of a line that ends with a carat character that begins an
      # element was one of CR LF (the decoder takes no LF after it); any
      # other line end may have been
      const states = reader.EndStates(lines, 1, eol ? last : last - 1)
      for i in range(1, eol ? last : last - 1)
        const st = states[i - 1]
        if st == grammar.kAfterCarat
          lines[i] ..= "\r"
        elseif st == grammar.kAfterPlus || st == grammar.kAfterHash
            || (st == grammar.kBetween && LastByte(lines[i]) != "\r")
          plan.candidates->add(i)
        endif
      endfor
    endif
    if !eol && len(lines) > 1
      const st = reader.EndStates(lines, last, last)[0]
      if st == grammar.kAfterCarat
        lines[last] ..= "\r"
        plan.eol = true
        kinds->add('final')
      elseif st == grammar.kAfterCR
        plan.eol = true
        kinds->add('final')
      endif
    endif
  finally
    reader.Unsource()
  endtry
  return plan
enddef

# What the program's check makes of lines as the buffer would hold them
# (each but the first the buffer's line with bytes added at its end, where
# `extends`): mirzel#check()'s result and `checked`, whether the header
# line's check character fits, and `known`, what the reading found of the
# lines' chunks (reader.SourcedKnown()).
def Checked(lines: list<string>, eol: bool, mode: string, extends: bool): dict<any>
  reader.Source(lines, eol, mode, extends)
  var result: dict<any>
  try
    result = mirzel#check()
    const layout = reader.Layout()
    result.checked = false
    if layout.ok
      var sum = 0
      for b in layout.bytes[: 71]
        sum += b
      endfor
      result.checked = or(and(sum % 256, 0x7F), 0x20) == layout.bytes[72]
    endif
    result.known = reader.SourcedKnown()
  finally
    reader.Unsource()
  endtry
  return result
enddef

def Names(kinds: list<string>, utf8: string): string
  return join(kinds->mapnew((_, k) => kNames[k]
    .. (k == 'utf8' ? (utf8 == 'cp437' ? ' (from code page 437)' : ' (from Latin-1)') : '')), ', ')
enddef

# The repair of the current buffer: {ok:, kinds:, message:, lines: (of the
# buffer), eol:}; ok is false with kinds empty where no damage is known.
# Kept while the buffer is unchanged (opening makes it, :MirzelRepair takes
# it).
export def Plan(): dict<any>
  const key = [reader.Edits(), line('$'), &eol, &binary, codepage.Mode()]
  const kept: list<any> = get(b:, 'mirzel_plan', [])
  if !empty(kept) && kept[0] == key
    return kept[1]
  endif
  const plan = Planned()
  b:mirzel_plan = [key, plan]
  return plan
enddef

def Planned(): dict<any>
  const mode = codepage.Mode()
  var result = {ok: false, kinds: [], message: '', lines: [], eol: &eol}
  var passed: list<dict<any>> = []
  var reasons: list<string> = []
  var named: list<string> = []
  var utf8 = ''
  # (whether a line holds a byte 80h-FFh: asked once a re-encoding is tried)
  var high = -1
  for from in ['', 'latin1', 'cp437']
    if from != ''
      if !empty(passed) && passed[0].utf8 == ''
        break
      endif
      if high < 0
        high = 0
        for lnum in range(1, line('$'))
          if High(getline(lnum), mode)
            high = 1
            break
          endif
        endfor
      endif
      if high == 0
        break
      endif
    endif
    # (the file read again where it holds the buffer's lines re-encoded)
    var file: dict<any> = {}
    var plan: dict<any> = {}
    if from == '' || FirstStretch(from, mode)
      if from == 'cp437' && mode == 'cp437'
        file = FromFile(reader.Layout().line + 1)
      endif
      plan = !empty(file) ? Repaired(file.lines, &eol, from, mode, true)
        : Repaired(getline(1, '$'), &eol, from, mode)
    endif
    if empty(plan) || empty(plan.kinds)
      continue
    endif
    var check = Checked(plan.lines, plan.eol, mode, from == '')
    # where only the re-encoding was undone, the lines' reading tells the
    # buffer's: each character of a byte 80h-FFh stands in the buffer as the
    # characters of its UTF-8 bytes, whatever the elements around it
    const known: dict<any> = check.known
    if !empty(file) && plan.kinds == ['utf8'] && get(known, 'first', 0) == file.first
        && len(known.chunks) == len(file.extras)
      reader.Keep({first: file.first,
        chunks: range(len(file.extras))->map((i, _) => known.chunks[i] + file.extras[i])})
    endif
    if !check.ok && !empty(plan.candidates) && check.error == '' && check.recorded >= 0
      const missing = -check.difference
      const many = len(plan.candidates)
      if missing == many
        for i in plan.candidates
          plan.lines[i] ..= "\r"
        endfor
        check = Checked(plan.lines, plan.eol, mode, from == '')
      elseif missing > 0 && missing < many
        reasons->add(printf('%d of the %d other line ends were CR LF, which ones cannot be told',
          missing, many))
      endif
    endif
    if from == '' || empty(named)
      named = plan.kinds
      utf8 = plan.utf8
    endif
    if check.ok && check.checked
      plan.check = check
      passed->add(plan)
    elseif check.ok
      reasons->add('the header line''s check character does not fit it then')
    elseif empty(reasons)
      reasons->add('the form would still fail the check: ' .. check.message)
    endif
  endfor
  if !empty(passed) && passed[0].utf8 == ''
    passed = passed[: 0]
  endif
  if len(passed) == 2 && passed[0].lines != passed[1].lines
    result.kinds = passed[0].kinds
    result.message = Names(passed[0].kinds->mapnew((_, k) => k)->filter((_, k) => k != 'utf8'), '')
      .. (len(passed[0].kinds) > 1 ? ', ' : '') .. 'bytes 80h-FFh re-encoded as UTF-8, from Latin-1'
      .. ' or from code page 437 alike: which cannot be told'
    return result
  endif
  if empty(passed)
    result.kinds = named
    result.message = empty(named) ? '' : Names(named, utf8) .. ': ' .. reasons[0]
    return result
  endif
  const plan = passed[0]
  result.ok = true
  result.kinds = plan.kinds
  result.lines = plan.lines
  result.eol = plan.eol
  result.check = plan.check
  result.message = Names(plan.kinds, plan.utf8)
  return result
enddef

# :MirzelRepair: {ok:, message:}.
export def Repair(): dict<any>
  if !reader.Layout().ok && line('$') == 1 && getline(1) == ''
    return {ok: false, message: 'no text form here'}
  endif
  if mirzel#check().ok
    return {ok: false, message: 'nothing to repair: the form passes the check'}
  endif
  const plan = Plan()
  if !plan.ok
    return {ok: false, message: empty(plan.kinds)
      ? 'no damage that it knows: ' .. mirzel#check().message
      : 'not repaired: ' .. plan.message}
  endif
  const lines: list<string> = plan.lines
  const have = line('$')
  reader.Forget()
  if len(lines) < have
    deletebufline('%', len(lines) + 1, have)
  endif
  # (lines past the last are added)
  setline(1, lines)
  &l:endofline = plan.eol
  # the buffer holds the lines the trial read, as it read them where the
  # buffer is binary
  const check = &binary ? plan.check : mirzel#check()
  unlet b:mirzel_plan
  return {ok: true, message: 'repaired ' .. plan.message .. '; ' .. check.message}
enddef

# The signatures of the known packers of DOS and Windows programs in the
# first bytes of the original: the packer's name, or ''.
def Packer(bytes: list<number>): string
  if len(bytes) < 0x20 || !(bytes[0 : 1] == [0x4D, 0x5A] || bytes[0 : 1] == [0x5A, 0x4D])
    return ''
  endif
  const text = join(bytes->mapnew((_, b) => b == 0 ? '.' : nr2char(b)), '')
  if text[0x1C : 0x1F] ==# 'LZ91' || text[0x1C : 0x1F] ==# 'LZ09'
    return 'LZEXE'
  endif
  if stridx(strcharpart(text, 0, 0x200), 'PKLITE') >= 0
    return 'PKLITE'
  endif
  if stridx(text, 'UPX!') >= 0
    return 'UPX'
  endif
  return ''
enddef

# Whether the first lines of the buffer, read in code page 437, hold a
# byte 80h-FFh and are UTF-8 of characters of code page 437 (up to a line
# of 64 KB or more: its copy would cost more than the guess saves).
def LooksReencoded(): bool
  const mode = codepage.Mode()
  if mode != 'cp437' || !&binary
    return false
  endif
  var upto = 0
  while upto < min([64, line('$')]) && col([upto + 1, '$']) <= 65536
    upto += 1
  endwhile
  if upto == 0
    return false
  endif
  var lines = getline(1, upto)
  const bom = Bom(mode)
  if strpart(lines[0], 0, strlen(bom)) ==# bom
    lines[0] = strpart(lines[0], strlen(bom))
  endif
  return !empty(copy(lines)->filter((_, l) => High(l, mode))) && Reencoded(lines, 'cp437', mode)
enddef

# What is said on opening: the damage an editor did, or that the original
# is a packed program; '' for neither.
export def Notice(): string
  # (a form that looks re-encoded as UTF-8 is tried first: the trial's
  # reading tells the buffer's)
  if LooksReencoded()
    Plan()
  endif
  const layout = reader.Layout()
  const check = mirzel#check()
  if check.ok
    if !layout.ok
      return ''
    endif
    const e = reader.Elements(layout, layout.line, layout.col, 4096)
    var bytes: list<number> = []
    for b in e.b
      if b >= 0
        bytes->add(b)
      endif
    endfor
    const packer = Packer(bytes)
    return packer == '' ? '' : printf('the original is a program packed with %s: its messages'
      .. ' are compressed and cannot be found or edited in this form until it is unpacked', packer)
  endif
  const plan = Plan()
  if empty(plan.kinds)
    return ''
  endif
  return plan.ok ? plan.message .. ': :MirzelRepair undoes it'
    : plan.message .. ': :MirzelRepair cannot undo it'
enddef
