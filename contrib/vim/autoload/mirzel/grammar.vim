vim9script
# The grammar of a text form's body, written once: the decoder's named
# states, and how a stretch of the body reads.  reader.vim reads the
# buffer's characters with it, repair.vim a line's bytes (each as the
# character of its Latin-1 value); neither keeps states of its own.
#
# The body is a sequence of elements.  A carat character followed by the
# plus character, the hash character or CR takes one more character,
# whatever it is (an extended escape, an extended control escape, a soft
# line break that stands for nothing); followed by '2' or a control letter
# it is a two-character escape; followed by anything else it is a form the
# decoder does not know.  Every other character stands for itself.  The
# tests after a carat character are made in that order, which decides where
# two roles share a character.
#
# A stretch is read with vim's own functions over whole strings: split into
# pieces of about 16 KB, each counted (count, stridx) where the roles
# allow it and a pattern finds no unknown form in it, else read by patterns
# (substitute); a run of the carat, plus and hash characters and CR at a
# piece's end is read apart, by patterns where it is long, and only a piece
# that holds an unknown form is read element by element.

# The decoder's states: between elements; after a carat character that
# begins an element; after it and the plus character; after it and the hash
# character; after it and CR.
export const kBetween = 0
export const kAfterCarat = 1
export const kAfterPlus = 2
export const kAfterHash = 3
export const kAfterCR = 4

# The decoder's errors: a form it does not know; the end of the body inside
# an element, by the state the reading ended in.
export const kUnknownForm = 'unknown code'
export const kMissing = ['', 'missing @+#', 'missing ^+', 'missing ^#', 'missing <lf>']

const kPiece = 16384
const kNowhere = 0x7FFFFFFF

def Atom(c: string): string
  return c == "\n" ? '\n' : '\%d' .. char2nr(c)
enddef

# The roles of a header line's characters, and the patterns that read them:
# {carat:, plus:, hash:, specials: the four characters an element can go on
# after, element: a whole element that begins with the carat character,
# counted: the same, the character that stands in the original kept (none
# for a soft line break) and a carat character that begins no element
# dropped, special: one of the four}.
export def Roles(carat: string, plus: string, hash: string): dict<any>
  const c = Atom(carat)
  const p = Atom(plus)
  const h = Atom(hash)
  const second = '\%(' .. p .. '\|' .. h .. '\|\r\)'
  # '2' and the control letters, where no earlier test took the character
  const letter = second .. '\@![\d50\d64-\d95\d97-\d122]'
  const specials = [carat, plus, hash, "\r"]
  # Counting needs three characters distinct from each other and from CR,
  # NUL and LF, printable ASCII.
  const ascii = [carat, plus, hash]->mapnew((_, x) => char2nr(x))
  const counting = len(uniq(sort(copy(ascii)))) == 3
    && ascii->copy()->filter((_, b) => b < 0x21 || b > 0x7E)->empty()
  var unknown = ''
  if counting
    const allowed = '\d' .. char2nr(plus) .. '\d' .. char2nr(hash) .. '\d13\d50\d64-\d95\d97-\d122'
    # a carat character followed by a character that begins no escape,
    # unless it is plainly the second or third character of one: right
    # after a carat character that begins an element (as it does after a
    # stretch's start or a character that is none of the four) and a plus,
    # hash or CR, or, the carat character being a control letter, right
    # after one; the backtracking engine finds these fastest
    const ahead = '\%(^\|[^\d' .. char2nr(carat) .. '\d' .. char2nr(plus) .. '\d'
      .. char2nr(hash) .. '\d13]\)' .. c
    const passed = ahead .. '[\d' .. char2nr(plus) .. '\d' .. char2nr(hash) .. '\d13]'
      .. c .. '\_.' .. (IsControlLetter(carat) ? '\|' .. ahead .. c .. '\_.' : '')
    unknown = '\%#=1\C' .. c .. '\_[^' .. allowed .. ']\%(' .. passed .. '\)\@12<!'
  endif
  return {
    counting: counting, unknown: unknown, letter: IsControlLetter(carat),
    cc: carat .. carat, carats: '\C' .. c .. '*', cp: carat .. plus, ch: carat .. hash, cr: carat .. "\r",
    cpc: carat .. plus .. carat, chc: carat .. hash .. carat, crc: carat .. "\r" .. carat,
    carat: carat, plus: plus, hash: hash, specials: specials,
    element: '\C' .. c .. '\%(' .. p .. '\_.\|' .. h .. '\_.\|\r\_.\|' .. letter .. '\)',
    counted: '\C' .. c .. '\%(' .. p .. '\(\_.\)\|' .. h .. '\(\_.\)\|\r\_.\|\(' .. letter .. '\)\|\)',
    special: '\C\%(' .. c .. '\|' .. p .. '\|' .. h .. '\|\r\)',
    # (a collection with \_ takes a LF whatever it lists)
    plainEnd: '\%#=1\C^\_.*' .. (index(specials, "\n") < 0 ? '\_' : '') .. '[^'
      .. specials->mapnew((_, x) => '\d' .. char2nr(x))->join('') .. ']',
  }
enddef

# The first character of s at byte i ('' at its end).
def CharAt(s: string, i: number): string
  return strcharpart(strpart(s, i, 4), 0, 1)
enddef

def IsControlLetter(ch: string): bool
  const n = char2nr(ch)
  return strlen(ch) == 1 && (n == 0x32 || (n >= 0x40 && n <= 0x5F) || (n >= 0x61 && n <= 0x7A))
enddef

# Reads s element by element from state `state`: [characters of the
# original it stands for, state at its end, byte index of the carat
# character of the first unknown form or -1].  A carat character that begins
# no element stands for nothing, and what follows it is read between
# elements, as the counting by patterns reads it.
export def Walk(s: string, r: dict<any>, state: number = kBetween): list<number>
  const n = strlen(s)
  const carat: string = r.carat
  var st = state
  var count = 0
  var error = -1
  var lead = 0
  var i = 0
  while i < n
    if st == kBetween
      const j = stridx(s, carat, i)
      if j < 0
        count += strchars(strpart(s, i))
        break
      endif
      count += strchars(strpart(s, i, j - i))
      lead = j
      st = kAfterCarat
      i = j + strlen(carat)
      continue
    endif
    const ch = CharAt(s, i)
    if st == kAfterCarat
      if ch == r.plus
        st = kAfterPlus
      elseif ch == r.hash
        st = kAfterHash
      elseif ch == "\r"
        st = kAfterCR
      elseif IsControlLetter(ch)
        count += 1
        st = kBetween
      else
        error = error < 0 ? lead : error
        st = kBetween
        continue
      endif
    else
      # the character after a plus or hash character or CR, whatever it is
      count += st == kAfterCR ? 0 : 1
      st = kBetween
    endif
    i += strlen(ch)
  endwhile
  return [count, st, error]
enddef

# The byte index right after the last character of s that is none of the
# carat, plus and hash characters and CR, or 0: the pattern goes to the
# end and back over the run of the four.
export def PlainEnd(s: string, r: dict<any>): number
  # (first in the last few bytes: a character cut at their start is one
  # that is none of the four, and ends where it ends in s)
  const n = strlen(s)
  if n > 64
    const e = matchend(strpart(s, n - 32), r.plainEnd)
    if e > 0
      return n - 32 + e
    endif
  endif
  return max([0, matchend(s, r.plainEnd)])
enddef

# A stretch that begins and ends between elements: [characters of the
# original it stands for, byte index of the carat character of its first
# unknown form or -1, or -1 always where `errors` is false].  Counted where
# the roles allow it and no carat character may begin an unknown form; else
# read by patterns, or element by element where it holds an unknown form.
def Between(s: string, r: dict<any>, errors: bool): list<number>
  if s == ''
    return [0, -1]
  endif
  if r.counting
    # (counting alone, an unknown form counts as the decoder's reading
    # would go on: its carat character stands for nothing)
    const e = Swept(s, r)
    if e >= 0
      return [strchars(s) - e, errors ? Unknown(s, r) : -1]
    endif
  elseif stridx(substitute(s, r.element, '', 'g'), r.carat) < 0
    return [strchars(substitute(s, r.counted, '\1\2\3', 'g')), -1]
  endif
  const w = Walk(s, r)
  return [w[0], w[2]]
enddef

# The byte index of the carat character of the first unknown form of a
# stretch that begins between elements, or -1, where the roles allow
# counting (and a carat character that begins an element is followed by
# another only where it is a control letter).  The pattern finds each carat
# character followed by one that begins no escape, except where it plainly
# takes part in one; each it finds is read from the start of the run of the
# carat, plus and hash characters and CR that holds it, between elements
# after any other character and after one it found before.
def Unknown(s: string, r: dict<any>): number
  var from = 0
  while true
    const p = match(s, r.unknown, from)
    if p < 0
      return -1
    endif
    # (the four are single bytes where the roles allow counting)
    var start = p
    while start > from && index(r.specials, strpart(s, start - 1, 1)) >= 0
      start -= 1
    endwhile
    const w = Walk(strpart(s, start, p - start), r)
    if w[2] >= 0
      return start + w[2]
    endif
    if w[1] == kBetween
      return p
    endif
    # (it is the character an escape takes, and what follows it is read
    # between elements)
    from = p + 1
  endwhile
  return -1
enddef

# The characters of a stretch that begins and ends between elements and
# holds no unknown form that stand for nothing, by counting, or -1 when it
# holds a carat character that begins an element and is followed by another
# (the carat character being no control letter).  Every carat character is
# counted as beginning an element, with the plus, hash or CR after it; then
# the few that do not begin one are taken off: those right after a carat
# character that does (the carat character as a control letter) and those
# right after one that does and a plus, hash or CR (the character an escape
# takes whatever it is).  They are found in order, so whether the carat
# character before one begins an element is known when it is met.
def Swept(s: string, r: dict<any>): number
  # (the roles as locals: the loop below is the reading's hottest)
  const carat: string = r.carat
  const cc: string = r.cc
  const cpc: string = r.cpc
  const chc: string = r.chc
  const crc: string = r.crc
  const plus: string = r.plus
  const hash: string = r.hash
  const letter: bool = r.letter
  const k = count(s, carat)
  if k == 0
    return 0
  endif
  const p = count(s, r.cp)
  const h = count(s, r.ch)
  const c = count(s, r.cr)
  var extras = k + p + h + 2 * c
  if k < 2
    return extras
  endif
  # the carat character before each place, in order: where the next "^^",
  # "^+^", "^#^" and "^<CR>^" begin
  var nc = stridx(s, cc)
  var np = p > 0 ? stridx(s, cpc) : -1
  var nh = h > 0 ? stridx(s, chc) : -1
  var nr = c > 0 ? stridx(s, crc) : -1
  nc = nc < 0 ? kNowhere : nc
  np = np < 0 ? kNowhere : np
  nh = nh < 0 ? kNowhere : nh
  nr = nr < 0 ? kNowhere : nr
  # the last carat character found not to begin an element
  var taken = -3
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
    if lead != taken
      if q == lead + 1
        if !letter
          return -1
        endif
        if strpart(s, lead + 2, 1) == carat
          # a run of carat characters from one that begins an element
          # stands for one byte a pair: the places up to its last pair are
          # passed at once
          const pairs = (matchend(s, r.carats, lead) - lead) / 2
          extras -= pairs - 1
          q = lead + 2 * pairs - 1
          nc = stridx(s, cc, q)
          nc = nc < 0 ? kNowhere : nc
        endif
      endif
      taken = q
      const next = strpart(s, q + 1, 1)
      extras -= next == plus || next == hash ? 2 : next == "\r" ? 3 : 1
    endif
  endwhile
  return extras
enddef

# A run of the carat, plus and hash characters and CR from between
# elements: [characters it stands for, state at its end, byte index of the
# carat character of its first unknown form or -1].  A long run is read by
# patterns, its unfinished element at the end apart, where that holds no
# unknown form; else element by element.
def Run(s: string, r: dict<any>): list<number>
  if strlen(s) > 16
    const left = substitute(s, r.element, '', 'g')
    const tail = strchars(left) <= 2 && strpart(s, strlen(s) - strlen(left)) == left ? left : 'x'
    if tail != 'x'
      const whole = strpart(s, 0, strlen(s) - strlen(tail))
      if stridx(substitute(whole, r.element, '', 'g'), r.carat) < 0
        const w = Walk(tail, r)
        if w[2] < 0
          return [strchars(substitute(whole, r.counted, '\1\2\3', 'g')) + w[0], w[1], -1]
        endif
      endif
    endif
  endif
  return Walk(s, r)
enddef

# s cut into pieces of about `size` bytes, each ended where a character
# ends.  A call on a string costs its length (the string is copied to be
# passed): s is named once a piece, the character's end found in the piece.
def Cut(s: string, size: number): list<string>
  const n = strlen(s)
  var out: list<string> = []
  var at = 0
  while at < n
    const piece = strpart(s, at, size + 3)
    const m = strlen(piece)
    var e = min([size, m])
    while e < m && and(char2nr(strpart(piece, e, 1)), 0xC0) == 0x80
      e += 1
    endwhile
    out->add(e == m ? piece : strpart(piece, 0, e))
    at += e
  endwhile
  return out
enddef

# s cut into pieces of about kPiece bytes: a long one is cut in eight
# first, each of them again.
def Pieces(s: string): list<string>
  const n = strlen(s)
  if n <= kPiece
    return [s]
  endif
  if n <= 8 * kPiece
    return Cut(s, kPiece)
  endif
  var out: list<string> = []
  # (parts of whole pieces)
  for part in Cut(s, (n / 8 / kPiece + 1) * kPiece)
    extend(out, Pieces(part))
  endfor
  return out
enddef

# Reads s, which begins in state `state`: [characters of the original it
# stands for, state at its end, byte index of the carat character of the
# first unknown form or -1, characters of the original before that form
# (all of them where there is none)].  A long s is cut into pieces of about
# kPiece bytes first, which are read in turn, the state carried over.
export def Read(s: string, r: dict<any>, state: number = kBetween,
    errors: bool = true): list<number>
  var count = 0
  var st = state
  var error = -1
  var before = -1
  var at = 0
  for piece in Pieces(s)
    const n = strlen(piece)
    var from = 0
    # an element begun before the piece ends within its first two
    # characters (an unknown form there is said at the carat character
    # right before, which stands for nothing)
    while st != kBetween && from < n
      const ch = CharAt(piece, from)
      const w = Walk(ch, r, st)
      if w[2] >= 0 && error < 0
        error = max([0, at + from - strlen(r.carat)])
        before = count
      endif
      count += w[0]
      st = w[1]
      from += strlen(ch)
    endwhile
    if from < n
      const rest = from == 0 ? piece : strpart(piece, from)
      # the run of the four characters at its end is read apart
      var head = rest
      var run = ''
      if index(r.specials, matchstr(strpart(rest, strlen(rest) - 4), '\_.$')) >= 0
        const headLength = PlainEnd(rest, r)
        head = strpart(rest, 0, headLength)
        run = strpart(rest, headLength)
      endif
      const h = Between(head, r, errors)
      if error < 0 && h[1] >= 0
        error = at + from + h[1]
        before = count + Between(strpart(head, 0, h[1]), r, false)[0]
      endif
      count += h[0]
      st = kBetween
      if run != ''
        const w = Run(run, r)
        if error < 0 && w[2] >= 0
          error = at + from + strlen(head) + w[2]
          before = count + Walk(strpart(run, 0, w[2]), r)[0]
        endif
        count += w[0]
        st = w[1]
      endif
    endif
    at += n
  endfor
  return [count, st, error, before < 0 ? count : before]
enddef

# The state at the end of s, which begins between elements: only the run
# of the carat, plus and hash characters and CR at its end is read (a
# character that is none of them ends an element).  `Text` gives the last
# `size` bytes of s as the characters that r's roles are of.
export def EndState(n: number, Text: func(number): string, r: dict<any>): number
  var size = 64
  while true
    const tail = Text(size)
    const end = PlainEnd(tail, r)
    if end > 0 || size >= n
      return Read(strpart(tail, end), r)[1]
    endif
    size *= 8
  endwhile
  return kBetween
enddef
