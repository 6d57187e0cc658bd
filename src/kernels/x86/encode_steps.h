// The encoder's vector steps, written once over the vector type Vec of the
// translation unit that includes them (vector128.h or vector256.h).  Each
// step works out the element of every byte of Vec::kBytes input bytes from
// the run's settings, by the same rules in the same order as the element
// table, spreads the elements into place with byte shuffles, a group of
// elements a shuffle, and cuts the lines in the same pass: where a group
// holds the element that reaches `dueAt`, the group's bytes behind that
// element move up by the soft line break.  The contract is
// encodeBulkPortable's (textform/encode_bulk.h).
#ifndef MIRZEL_KERNELS_X86_ENCODE_STEPS_H
#define MIRZEL_KERNELS_X86_ENCODE_STEPS_H

namespace {

// The shuffles that spread a group: for each row, the source byte of each
// output byte, the group's output length, and a bit for the last output
// byte of each element.
struct GroupShuffles {
  alignas(16) uint8_t mask[256][16];
  uint8_t length[256];
  uint16_t ends[256];
};

// Groups of four elements of one to three bytes.  The row has bit j set
// when element j is an escape and bit 4 + j when it has three bytes; the
// source holds the four first bytes, then the four second bytes, then the
// four third bytes.
constexpr GroupShuffles makeGroupShuffles() {
  GroupShuffles s = {};
  for (unsigned row = 0; row < 256; ++row) {
    unsigned n = 0;
    for (unsigned j = 0; j < 4; ++j) {
      const bool escape = (row >> j) & 1;
      const bool three = (row >> (4 + j)) & 1;
      s.mask[row][n++] = static_cast<uint8_t>(j);
      if (escape || three) s.mask[row][n++] = static_cast<uint8_t>(4 + j);
      if (three) s.mask[row][n++] = static_cast<uint8_t>(8 + j);
      s.ends[row] = static_cast<uint16_t>(s.ends[row] | (1u << (n - 1)));
    }
    s.length[row] = static_cast<uint8_t>(n);
    while (n < 16) s.mask[row][n++] = 0x80;
  }
  return s;
}
constexpr GroupShuffles kGroupShuffles = makeGroupShuffles();

// Groups of eight elements of one or two bytes, for steps without a
// three-byte element: bit j of the row is set when element j is an escape;
// the source holds the eight first bytes, then the eight second bytes.
constexpr GroupShuffles makePairShuffles() {
  GroupShuffles s = {};
  for (unsigned row = 0; row < 256; ++row) {
    unsigned n = 0;
    for (unsigned j = 0; j < 8; ++j) {
      s.mask[row][n++] = static_cast<uint8_t>(j);
      if ((row >> j) & 1) s.mask[row][n++] = static_cast<uint8_t>(8 + j);
      s.ends[row] = static_cast<uint16_t>(s.ends[row] | (1u << (n - 1)));
    }
    s.length[row] = static_cast<uint8_t>(n);
    while (n < 16) s.mask[row][n++] = 0x80;
  }
  return s;
}
constexpr GroupShuffles kPairShuffles = makePairShuffles();

// For a soft line break at place k (0 to 13) of a group's 16 output bytes:
// the shuffle that keeps the bytes before k and moves those from k on up by
// the break, and the one that puts the break's three bytes at k.
struct BreakShuffles {
  alignas(16) uint8_t keep[16][16];
  alignas(16) uint8_t mark[16][16];
};

constexpr BreakShuffles makeBreakShuffles() {
  BreakShuffles s = {};
  for (unsigned k = 0; k < 16; ++k) {
    for (unsigned i = 0; i < 16; ++i) {
      const bool inBreak = i >= k && i < k + kSoftLineBreakSize;
      s.keep[k][i] = static_cast<uint8_t>(i < k ? i : inBreak ? 0x80 : i - kSoftLineBreakSize);
      s.mark[k][i] = static_cast<uint8_t>(inBreak ? i - k : 0x80);
    }
  }
  return s;
}
constexpr BreakShuffles kBreakShuffles = makeBreakShuffles();

const uint32_t kStepBytes = Vec::kBytes;

// The run's settings as vectors.
struct EncodeRules {
  Vec carat, plus, hash, two, controlLimit, extendedLimit, controlOn, extendedOn;
  Vec x1A, x1B, x40, x7F, lineFeed;
};

inline EncodeRules encodeRules(const EncodeBulkRun& run) {
  EncodeRules r;
  r.carat = splat(run.carat);
  r.plus = splat(run.plus);
  r.hash = splat(run.hash);
  r.two = splat('2');
  r.controlLimit = splat(run.controlLimit);
  r.extendedLimit = splat(run.extendedLimit);
  r.controlOn = splat(run.controlConversion ? 0xFF : 0);
  r.extendedOn = splat(run.extendedConversion ? 0xFF : 0);
  r.x1A = splat(0x1A);
  r.x1B = splat(0x1B);
  r.x40 = splat(0x40);
  r.x7F = splat(0x7F);
  r.lineFeed = splat('\n');
  return r;
}

inline void putSoftLineBreak(uint8_t* at, uint8_t carat) {
  at[0] = carat;
  at[1] = '\r';
  at[2] = '\n';
}

// Where the kernel stands.
struct EncodeCursor {
  uint32_t at, out, dueAt;
};

// Places the groups of a step that holds an element ending with LF (the
// element `limit`): group by group, and element by element in the group
// that holds it or that reaches `dueAt`.  Returns false, with the cursor
// before the element, where the kernel must leave one to the encoder's loop.
template <unsigned kGroups, unsigned kPerGroup>
inline bool placeGroupsUpTo(const EncodeBulkRun& run, EncodeCursor& c, const __m128i* spread,
                            const uint8_t* lengths, uint32_t escapes, uint32_t threes,
                            unsigned limit) {
  uint8_t* const work = workBufferMemory;
  uint32_t out = c.out;
  for (unsigned g = 0; g < kGroups; ++g) {
    store16(work + out, spread[g]);
    const unsigned first = g * kPerGroup;
    if (first + kPerGroup <= limit && out + lengths[g] < c.dueAt) {
      out += lengths[g];
      continue;
    }
    for (unsigned j = first; j < first + kPerGroup; ++j) {
      if (j == limit) {
        c.at += j, c.out = out;
        return false;
      }
      uint32_t next = out + 1 + ((escapes >> j) & 1) + ((threes >> j) & 1);
      if (next >= c.dueAt) {
        if (!kernelBreaksLine(run, next)) {
          c.at += j, c.out = out;
          return false;
        }
        store16(work + next + kSoftLineBreakSize, load16(work + next));
        putSoftLineBreak(work + next, run.carat);
        next += kSoftLineBreakSize;
        c.dueAt = next + run.lineLength;
      }
      out = next;
    }
  }
  c.out = out;
  c.at += kStepBytes;
  return true;
}

// Places the spread groups of a step (rows of `table`) and cuts the lines
// among them.  A line is longer than a group, so a group holds at most one
// element that reaches `dueAt`: the first whose last byte lies at or behind
// the place where the line is full, found in the row's element ends.  The
// group's bytes behind it move up by the soft line break.  Returns false,
// with the cursor before that element, where the kernel must leave it to the
// encoder's loop.
template <unsigned kGroups, unsigned kPerGroup>
[[gnu::always_inline]] inline bool placeStep(const EncodeBulkRun& run, EncodeCursor& c, const __m128i* spread,
                      const uint32_t* rows, const GroupShuffles& table, uint32_t escapes,
                      uint32_t threes, uint32_t stops, __m128i softBreak) {
  uint8_t* const work = workBufferMemory;
  uint8_t lengths[kGroups];
  for (unsigned g = 0; g < kGroups; ++g) lengths[g] = table.length[rows[g]];
  const uint32_t total = kStepBytes + static_cast<uint32_t>(__builtin_popcount(escapes)) +
                         static_cast<uint32_t>(__builtin_popcount(threes));
  uint32_t out = c.out;
  if (stops == 0 && out + total < c.dueAt) {  // no line ends in the step
  #pragma GCC unroll 8
  for (unsigned g = 0; g < kGroups; ++g) {
      store16(work + out, spread[g]);
      out += lengths[g];
    }
    c.out = out;
    c.at += kStepBytes;
    return true;
  }
  if (stops != 0) {
    return placeGroupsUpTo<kGroups, kPerGroup>(run, c, spread, lengths, escapes, threes,
                                               static_cast<unsigned>(__builtin_ctz(stops)));
  }
#pragma GCC unroll 8
  for (unsigned g = 0; g < kGroups; ++g) {
    store16(work + out, spread[g]);
    if (out + lengths[g] < c.dueAt) {
      out += lengths[g];
      continue;
    }
    const uint32_t full = c.dueAt - out - 1;  // the place in the group where the line is full
    const uint32_t ends = table.ends[rows[g]];
    const uint32_t last = full + static_cast<uint32_t>(__builtin_ctz(ends >> full));
    const uint32_t next = out + last + 1;
    if (!kernelBreaksLine(run, next)) {
      const uint32_t before = ends & ((1u << last) - 1);  // the ends of the elements before it
      c.at += g * kPerGroup + static_cast<uint32_t>(__builtin_popcount(before));
      c.out = out + (before != 0 ? 32 - static_cast<uint32_t>(__builtin_clz(before)) : 0);
      return false;
    }
    // The group once more, its bytes from the break on moved up by it, then
    // the group with the break in place: no load of what was just stored.
    // A break that ends past the group's 16 bytes has at most two behind it.
    const uint32_t place = last + 1;
    if (place + kSoftLineBreakSize <= 16) {
      store16(work + out + kSoftLineBreakSize, spread[g]);
      store16(work + out,
              _mm_or_si128(_mm_shuffle_epi8(spread[g], load16(kBreakShuffles.keep[place])),
                           _mm_shuffle_epi8(softBreak, load16(kBreakShuffles.mark[place]))));
    } else {
      const uint8_t behind0 = work[next], behind1 = work[next + 1];
      store16(work + next, softBreak);
      work[next + kSoftLineBreakSize] = behind0;
      work[next + kSoftLineBreakSize + 1] = behind1;
    }
    c.dueAt = next + kSoftLineBreakSize + run.lineLength;
    out += lengths[g] + kSoftLineBreakSize;
  }
  c.out = out;
  c.at += kStepBytes;
  return true;
}

// The kernel: kExtended false where the run has extended conversion off,
// so that no element has three bytes.
template <bool kExtended>
inline void encodeSteps(EncodeBulkRun& live) {
  // The run's settings in a copy that the stores into the work buffer cannot
  // reach: its fields stay in registers.
  const EncodeBulkRun run = live;
  const EncodeRules r = encodeRules(run);
  const __m128i softBreak = _mm_setr_epi8(static_cast<char>(run.carat), '\r', '\n', 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0);
  uint8_t* const work = workBufferMemory;
  const uint32_t end = run.end;
  const bool lineFeeds = run.lineFeedsStandRaw;
  EncodeCursor c = {run.at, run.out, run.dueAt};
  while (c.at + kStepBytes <= end) {
    const Vec b = loadBytes(work + c.at);
    // The element of b, by the rules in their order: 1Ah, 1Bh and the carat
    // character give two bytes, as does b up to the control limit with
    // control conversion on; b from the extended limit up gives three with
    // extended conversion on; every other b stands as itself.
    const Vec isCarat = equal(b, r.carat);
    const Vec twos = (equal(b, r.x1A) | equal(b, r.x1B)) |
                     (isCarat | (r.controlOn & atMost(b, r.controlLimit)));
    const Vec threes = kExtended ? butNot(r.extendedOn & atLeast(b, r.extendedLimit), twos) : zeros();
    const Vec escapes = twos | threes;
    const uint32_t escapeBits = highBits(escapes);
    const uint32_t threeBits = kExtended ? highBits(threes) : 0;
    if (escapeBits == 0 && !lineFeeds) {  // all raw
      storeBytes(work + c.out, b);
      if (c.out + kStepBytes < c.dueAt) {
        c.at += kStepBytes, c.out += kStepBytes;
        continue;
      }
      // The byte that reaches `dueAt` ends the line; a line is longer than
      // a step, so it is the step's only one.
      const uint32_t before = c.dueAt - c.out - 1;
      if (!kernelBreaksLine(run, c.dueAt)) {
        c.at += before, c.out += before;
        break;
      }
      // The step's bytes behind the break, from the input where the step's
      // reach allows (no load of what was just stored).
      const uint32_t rest = c.at + before + 1;
      storeBytes(work + c.dueAt + kSoftLineBreakSize,
                 loadBytes(rest + kStepBytes <= end ? work + rest : work + c.dueAt));
      putSoftLineBreak(work + c.dueAt, run.carat);
      c.at += kStepBytes;
      c.out += kStepBytes + kSoftLineBreakSize;
      c.dueAt += kSoftLineBreakSize + run.lineLength;
      continue;
    }
    // The first and second bytes of every element, and the third.
    const Vec first = select(escapes, r.carat, b);
    const Vec letter = b + r.x40;
    if (threeBits == 0 && !lineFeeds) {  // groups of eight elements of one or two bytes
      const unsigned kGroups = kStepBytes / 8;
      const Vec second = select(isCarat, r.two, letter);
      const Vec sources[2] = {lower64(first, second), upper64(first, second)};
      uint32_t rows[kGroups];
      for (unsigned g = 0; g < kGroups; ++g) rows[g] = (escapeBits >> (8 * g)) & 0xFF;
      __m128i spread[kGroups];
      shuffleGroups(sources, rows, kPairShuffles, kGroups, spread);
      if (!placeStep<kGroups, 8>(run, c, spread, rows, kPairShuffles, escapeBits, 0, 0, softBreak)) break;
      continue;
    }
    // Groups of four elements of one to three bytes.
    const unsigned kGroups = kStepBytes / 4;
    const Vec c7 = b & r.x7F;
    const Vec hashForm = r.controlOn & atMost(c7, r.controlLimit);
    const Vec mark = select(hashForm, r.hash, r.plus);
    const Vec second = select(isCarat, r.two, select(twos, letter, mark));
    const Vec third = c7 + (hashForm & r.x40);
    uint32_t stops = 0;  // elements that end with LF
    if (lineFeeds) {
      const Vec last = select(threes, third, b);
      stops = highBits(butNot(equal(last, r.lineFeed), twos));
    }
    const Vec lowPairs = lower32(first, second), highPairs = upper32(first, second);
    const Vec lowThirds = lower32(third, third), highThirds = upper32(third, third);
    const Vec sources[4] = {lower64(lowPairs, lowThirds), upper64(lowPairs, lowThirds),
                            lower64(highPairs, highThirds), upper64(highPairs, highThirds)};
    uint32_t rows[kGroups];
    if (kGroups >= 8) {
      // Eight rows at once: every byte's bit of its group's row, added up
      // over the group's four bytes (for four, the bits are quicker).
      storeWords(rows, sumsOfFours((escapes & splat32(0x08040201)) | (threes & splat32(0x80402010))));
    } else {
      for (unsigned g = 0; g < kGroups; ++g) {
        rows[g] = ((escapeBits >> (4 * g)) & 15) | (((threeBits >> (4 * g)) & 15) << 4);
      }
    }
    __m128i spread[kGroups];
    shuffleGroups(sources, rows, kGroupShuffles, kGroups, spread);
    if (!placeStep<kGroups, 4>(run, c, spread, rows, kGroupShuffles, escapeBits, threeBits, stops,
                              softBreak)) {
      break;
    }
  }
  live.at = c.at;
  live.out = c.out;
  live.dueAt = c.dueAt;
}

}  // namespace

#endif
