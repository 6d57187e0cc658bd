// The encoder's vector kernels for x86: SSSE3 (16 bytes a step) and AVX2
// (32 bytes a step).  Each works out every byte's element from the run's
// settings, by the same rules in the same order as the element table, then
// spreads the elements into place four bytes of input at a time with one
// byte shuffle.  The contract is encodeBulkPortable's (textform/encode_bulk.h).
#if defined(__x86_64__)

#include <immintrin.h>

#include "encode_bulk_kernels.h"
#include "work_access.h"

namespace posix_host {

namespace {

// Unaligned stores and an aligned load of 16 and 32 bytes.
inline void store16(uint8_t* to, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}
inline __m128i load16(const uint8_t* from) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(from));
}
// The bytes of `yes` where `mask` is all ones, of `no` where it is zero.
inline __m128i select16(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
[[gnu::target("avx2")]] inline void store32(uint8_t* to, __m256i bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), bytes);
}

// The shuffle that spreads four elements: for an index whose low nibble has
// bit j set when element j is an escape and whose high nibble has bit j set
// when it has three bytes, from a source holding the four first bytes, then
// the four second bytes, then the four third bytes.
struct GroupShuffles {
  alignas(16) uint8_t mask[256][16];
  uint8_t length[256];
};

constexpr GroupShuffles makeGroupShuffles() {
  GroupShuffles s = {};
  for (unsigned index = 0; index < 256; ++index) {
    unsigned n = 0;
    for (unsigned j = 0; j < 4; ++j) {
      const bool escape = (index >> j) & 1;
      const bool three = (index >> (4 + j)) & 1;
      s.mask[index][n++] = static_cast<uint8_t>(j);
      if (escape || three) s.mask[index][n++] = static_cast<uint8_t>(4 + j);
      if (three) s.mask[index][n++] = static_cast<uint8_t>(8 + j);
    }
    s.length[index] = static_cast<uint8_t>(n);
    while (n < 16) s.mask[index][n++] = 0x80;
  }
  return s;
}

constexpr GroupShuffles kGroupShuffles = makeGroupShuffles();

// The same for eight elements of one or two bytes, for steps without a
// three-byte element: the index has bit j set when element j is an escape;
// the source holds the eight first bytes, then the eight second bytes.
constexpr GroupShuffles makePairShuffles() {
  GroupShuffles s = {};
  for (unsigned index = 0; index < 256; ++index) {
    unsigned n = 0;
    for (unsigned j = 0; j < 8; ++j) {
      s.mask[index][n++] = static_cast<uint8_t>(j);
      if ((index >> j) & 1) s.mask[index][n++] = static_cast<uint8_t>(8 + j);
    }
    s.length[index] = static_cast<uint8_t>(n);
    while (n < 16) s.mask[index][n++] = 0x80;
  }
  return s;
}

constexpr GroupShuffles kPairShuffles = makePairShuffles();

inline unsigned groupIndex(uint32_t escapes, uint32_t threes, unsigned group) {
  return ((escapes >> (4 * group)) & 15) | (((threes >> (4 * group)) & 15) << 4);
}

// The elements of one step, as bit masks over its bytes and as the sources
// of its groups.
struct Step {
  uint32_t escapes;  // elements of two or three bytes
  uint32_t threes;   // elements of three bytes
  uint32_t stops;    // elements that end with LF
};

// The line rule after an element that reached `dueAt`, where the kernel may
// apply it (see textform/encode_bulk.h): the soft line break and the next
// line's `dueAt`.  False when the element must wait for the encoder's loop.
inline bool breakLine(EncodeBulkRun& run, uint32_t& out, uint32_t& dueAt) {
  if (run.lineLength == 0 || out + 3 >= run.writeAt) return false;
  workBufferMemory[out] = run.carat;
  workBufferMemory[out + 1] = '\r';
  workBufferMemory[out + 2] = '\n';
  out += 3;
  dueAt = out + run.lineLength;
  return true;
}

// Takes the elements of a step that crosses `dueAt` or holds an element
// ending with LF, group by group, up to the element that reaches `dueAt`
// and its soft line break, or up to the element that the kernel must leave.
// Returns whether the kernel goes on.
[[gnu::target("ssse3")]] inline bool takePart(EncodeBulkRun& run, const __m128i* sources,
                                                unsigned groups, const Step& step,
                                                uint32_t& dueAt, uint32_t& at, uint32_t& out) {
  const unsigned limit = step.stops != 0 ? static_cast<unsigned>(__builtin_ctz(step.stops))
                                         : 4 * groups;
  unsigned taken = 0;
  for (unsigned g = 0; g < groups; ++g) {
    const unsigned index = groupIndex(step.escapes, step.threes, g);
    const __m128i mask = load16(kGroupShuffles.mask[index]);
    store16(workBufferMemory + out, _mm_shuffle_epi8(sources[g], mask));
    const uint32_t length = kGroupShuffles.length[index];
    if (taken + 4 <= limit && out + length < dueAt) {
      out += length;
      taken += 4;
      continue;
    }
    for (unsigned j = 4 * g; j < 4 * g + 4 && taken < limit; ++j) {
      uint32_t next = out + 1 + ((step.escapes >> j) & 1) + ((step.threes >> j) & 1);
      if (next >= dueAt) {
        if (!breakLine(run, next, dueAt)) break;
        out = next;
        at += taken + 1;
        return true;
      }
      out = next;
      ++taken;
    }
    break;
  }
  at += taken;
  return false;
}

// The run's settings as SSE vectors.
struct Rules128 {
  __m128i carat, plus, hash, two, controlLimit, extendedLimit, controlOn, extendedOn;
  __m128i x1A, x1B, x40, x7F, lineFeed;
};

[[gnu::target("ssse3")]] inline Rules128 rules128(const EncodeBulkRun& run) {
  Rules128 r;
  r.carat = _mm_set1_epi8(static_cast<char>(run.carat));
  r.plus = _mm_set1_epi8(static_cast<char>(run.plus));
  r.hash = _mm_set1_epi8(static_cast<char>(run.hash));
  r.two = _mm_set1_epi8('2');
  r.controlLimit = _mm_set1_epi8(static_cast<char>(run.controlLimit));
  r.extendedLimit = _mm_set1_epi8(static_cast<char>(run.extendedLimit));
  r.controlOn = _mm_set1_epi8(run.controlConversion ? -1 : 0);
  r.extendedOn = _mm_set1_epi8(run.extendedConversion ? -1 : 0);
  r.x1A = _mm_set1_epi8(0x1A);
  r.x1B = _mm_set1_epi8(0x1B);
  r.x40 = _mm_set1_epi8(0x40);
  r.x7F = _mm_set1_epi8(0x7F);
  r.lineFeed = _mm_set1_epi8('\n');
  return r;
}

// Unsigned b <= limit and b >= limit, as all-ones bytes.
[[gnu::target("ssse3")]] inline __m128i atMost(__m128i b, __m128i limit) {
  return _mm_cmpeq_epi8(_mm_min_epu8(b, limit), b);
}
[[gnu::target("ssse3")]] inline __m128i atLeast(__m128i b, __m128i limit) {
  return _mm_cmpeq_epi8(_mm_max_epu8(b, limit), b);
}

}  // namespace

// 16 bytes a step.  The element of b, by the rules in their order: 1Ah, 1Bh
// and the carat character give two bytes, as does b up to the control limit
// with control conversion on; b from the extended limit up gives three with
// extended conversion on; every other b stands as itself.
//
// Into the output block, with the line rule (kExpand false); or, for
// takeLines, into `dest` from 0 with no line rule, marking in `starts` the
// first byte of every element (kExpand true; `run` then holds no LF).
template <bool kExpand>
[[gnu::target("ssse3")]] void stepsSsse3(EncodeBulkRun& run, uint8_t* dest, uint8_t* starts) {
  const Rules128 r = rules128(run);
  const __m128i firstFlags = _mm_setr_epi32(-1, 0, 0, 0);
  const uint32_t end = run.end;
  const bool lineFeeds = run.lineFeedsStandRaw;
  uint32_t dueAt = run.dueAt;
  uint32_t at = run.at;
  uint32_t out = run.out;
  while (at + 16 <= end) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(workBufferMemory + at));
    const __m128i isCarat = _mm_cmpeq_epi8(b, r.carat);
    const __m128i twos = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, r.x1A), _mm_cmpeq_epi8(b, r.x1B)),
        _mm_or_si128(isCarat, _mm_and_si128(r.controlOn, atMost(b, r.controlLimit))));
    const __m128i threes =
        _mm_andnot_si128(twos, _mm_and_si128(r.extendedOn, atLeast(b, r.extendedLimit)));
    const __m128i escapes = _mm_or_si128(twos, threes);
    Step step;
    step.escapes = static_cast<uint32_t>(_mm_movemask_epi8(escapes));
    step.threes = static_cast<uint32_t>(_mm_movemask_epi8(threes));
    step.stops = 0;
    if (step.escapes == 0 && !lineFeeds) {  // all raw
      store16(dest + out, b);
      if (kExpand) store16(starts + out, _mm_set1_epi8(-1));
      if (!kExpand && out + 16 >= dueAt) {
        // The byte that reaches `dueAt` ends the line.
        uint32_t next = dueAt;
        const uint32_t before = dueAt - out - 1;
        if (!breakLine(run, next, dueAt)) {
          at += before;
          out += before;
          break;
        }
        at += before + 1;
        out = next;
        continue;
      }
      at += 16;
      out += 16;
      continue;
    }
    if (kExpand && step.threes == 0) {  // two groups of eight
      const __m128i first = select16(escapes, r.carat, b);
      const __m128i letter = _mm_add_epi8(b, r.x40);
      const __m128i second = select16(isCarat, r.two, letter);
      const __m128i flagSource = _mm_setr_epi32(-1, -1, 0, 0);
      for (unsigned g = 0; g < 2; ++g) {
        const unsigned index = (step.escapes >> (8 * g)) & 0xFF;
        const __m128i mask = load16(kPairShuffles.mask[index]);
        const __m128i source = g == 0 ? _mm_unpacklo_epi64(first, second)
                                      : _mm_unpackhi_epi64(first, second);
        store16(dest + out, _mm_shuffle_epi8(source, mask));
        store16(starts + out, _mm_shuffle_epi8(flagSource, mask));
        out += kPairShuffles.length[index];
      }
      at += 16;
      continue;
    }
    // First, second and third bytes of every element.
    const __m128i c = _mm_and_si128(b, r.x7F);
    const __m128i hashForm = _mm_and_si128(r.controlOn, atMost(c, r.controlLimit));
    const __m128i first = select16(escapes, r.carat, b);
    const __m128i mark = select16(hashForm, r.hash, r.plus);
    const __m128i letter = _mm_add_epi8(b, r.x40);
    __m128i second = select16(twos, letter, mark);
    second = select16(isCarat, r.two, second);
    const __m128i third = _mm_add_epi8(c, _mm_and_si128(hashForm, r.x40));
    if (lineFeeds) {
      const __m128i last = select16(threes, third, b);
      step.stops = static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_andnot_si128(twos, _mm_cmpeq_epi8(last, r.lineFeed))));
    }
    const __m128i lowPairs = _mm_unpacklo_epi32(first, second);
    const __m128i highPairs = _mm_unpackhi_epi32(first, second);
    const __m128i lowThirds = _mm_unpacklo_epi32(third, third);
    const __m128i highThirds = _mm_unpackhi_epi32(third, third);
    __m128i sources[4];
    sources[0] = _mm_unpacklo_epi64(lowPairs, lowThirds);
    sources[1] = _mm_unpackhi_epi64(lowPairs, lowThirds);
    sources[2] = _mm_unpacklo_epi64(highPairs, highThirds);
    sources[3] = _mm_unpackhi_epi64(highPairs, highThirds);
    unsigned index[4];
    uint32_t total = 0;
    for (unsigned g = 0; g < 4; ++g) {
      index[g] = groupIndex(step.escapes, step.threes, g);
      total += kGroupShuffles.length[index[g]];
    }
    if (!kExpand && (step.stops != 0 || out + total >= dueAt)) {
      if (takePart(run, sources, 4, step, dueAt, at, out)) continue;
      break;
    }
    for (unsigned g = 0; g < 4; ++g) {
      const __m128i mask = load16(kGroupShuffles.mask[index[g]]);
      store16(dest + out, _mm_shuffle_epi8(sources[g], mask));
      if (kExpand) {
        store16(starts + out, _mm_shuffle_epi8(firstFlags, mask));
      }
      out += kGroupShuffles.length[index[g]];
    }
    at += 16;
  }
  run.at = at;
  run.out = out;
  run.dueAt = dueAt;
}

namespace {

struct Rules256 {
  __m256i carat, plus, hash, two, controlLimit, extendedLimit, controlOn, extendedOn;
  __m256i x1A, x1B, x40, x7F, lineFeed;
};

[[gnu::target("avx2")]] inline Rules256 rules256(const EncodeBulkRun& run) {
  Rules256 r;
  r.carat = _mm256_set1_epi8(static_cast<char>(run.carat));
  r.plus = _mm256_set1_epi8(static_cast<char>(run.plus));
  r.hash = _mm256_set1_epi8(static_cast<char>(run.hash));
  r.two = _mm256_set1_epi8('2');
  r.controlLimit = _mm256_set1_epi8(static_cast<char>(run.controlLimit));
  r.extendedLimit = _mm256_set1_epi8(static_cast<char>(run.extendedLimit));
  r.controlOn = _mm256_set1_epi8(run.controlConversion ? -1 : 0);
  r.extendedOn = _mm256_set1_epi8(run.extendedConversion ? -1 : 0);
  r.x1A = _mm256_set1_epi8(0x1A);
  r.x1B = _mm256_set1_epi8(0x1B);
  r.x40 = _mm256_set1_epi8(0x40);
  r.x7F = _mm256_set1_epi8(0x7F);
  r.lineFeed = _mm256_set1_epi8('\n');
  return r;
}

[[gnu::target("avx2")]] inline __m256i atMost(__m256i b, __m256i limit) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(b, limit), b);
}
[[gnu::target("avx2")]] inline __m256i atLeast(__m256i b, __m256i limit) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(b, limit), b);
}
[[gnu::target("avx2")]] inline __m256i select(__m256i mask, __m256i yes, __m256i no) {
  return _mm256_blendv_epi8(no, yes, mask);
}

[[gnu::target("avx2")]] inline __m256i groupMasks(unsigned low, unsigned high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          load16(kGroupShuffles.mask[low])),
      load16(kGroupShuffles.mask[high]), 1);
}

}  // namespace

// 32 bytes a step, by the same rules as encodeBulkSsse3; the shuffles work
// in the two 16-byte halves, groups 0 to 3 in the lower and 4 to 7 in the
// upper.
// kExtended false: the run has extended conversion off, so that no element
// has three bytes.
template <bool kExpand, bool kExtended>
[[gnu::target("avx2,popcnt")]] void stepsAvx2(EncodeBulkRun& run, uint8_t* dest, uint8_t* starts) {
  const Rules256 r = rules256(run);
  const __m256i firstFlags = _mm256_setr_epi32(-1, 0, 0, 0, -1, 0, 0, 0);
  const uint32_t end = run.end;
  const bool lineFeeds = run.lineFeedsStandRaw;
  uint32_t dueAt = run.dueAt;
  uint32_t at = run.at;
  uint32_t out = run.out;
  while (at + 32 <= end) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(workBufferMemory + at));
    const __m256i isCarat = _mm256_cmpeq_epi8(b, r.carat);
    const __m256i twos = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(b, r.x1A), _mm256_cmpeq_epi8(b, r.x1B)),
        _mm256_or_si256(isCarat, _mm256_and_si256(r.controlOn, atMost(b, r.controlLimit))));
    const __m256i threes =
        kExtended ? _mm256_andnot_si256(twos, atLeast(b, r.extendedLimit)) : _mm256_setzero_si256();
    const __m256i escapes = _mm256_or_si256(twos, threes);
    Step step;
    step.escapes = static_cast<uint32_t>(_mm256_movemask_epi8(escapes));
    step.threes = kExtended ? static_cast<uint32_t>(_mm256_movemask_epi8(threes)) : 0;
    step.stops = 0;
    if (step.escapes == 0 && !lineFeeds) {  // all raw
      store32(dest + out, b);
      if (kExpand) store32(starts + out, _mm256_set1_epi8(-1));
      if (!kExpand && out + 32 >= dueAt) {
        // The byte that reaches `dueAt` ends the line.
        uint32_t next = dueAt;
        const uint32_t before = dueAt - out - 1;
        if (!breakLine(run, next, dueAt)) {
          at += before;
          out += before;
          break;
        }
        at += before + 1;
        out = next;
        continue;
      }
      at += 32;
      out += 32;
      continue;
    }
    if (kExpand && step.threes == 0) {  // four groups of eight
      const __m256i first = select(escapes, r.carat, b);
      const __m256i second = select(isCarat, r.two, _mm256_add_epi8(b, r.x40));
      const __m256i flagSource = _mm256_setr_epi32(-1, -1, 0, 0, -1, -1, 0, 0);
      const __m256i low = _mm256_unpacklo_epi64(first, second);   // groups 0 and 2
      const __m256i high = _mm256_unpackhi_epi64(first, second);  // groups 1 and 3
      const unsigned index[4] = {step.escapes & 0xFF, (step.escapes >> 8) & 0xFF,
                                 (step.escapes >> 16) & 0xFF, step.escapes >> 24};
      const __m256i lowMasks = _mm256_inserti128_si256(
          _mm256_castsi128_si256(
              load16(kPairShuffles.mask[index[0]])),
          load16(kPairShuffles.mask[index[2]]), 1);
      const __m256i highMasks = _mm256_inserti128_si256(
          _mm256_castsi128_si256(
              load16(kPairShuffles.mask[index[1]])),
          load16(kPairShuffles.mask[index[3]]), 1);
      const __m256i spreadLow = _mm256_shuffle_epi8(low, lowMasks);
      const __m256i spreadHigh = _mm256_shuffle_epi8(high, highMasks);
      const __m256i flagsLow = _mm256_shuffle_epi8(flagSource, lowMasks);
      const __m256i flagsHigh = _mm256_shuffle_epi8(flagSource, highMasks);
      const uint32_t o1 = out + kPairShuffles.length[index[0]];
      const uint32_t o2 = o1 + kPairShuffles.length[index[1]];
      const uint32_t o3 = o2 + kPairShuffles.length[index[2]];
      store16(dest + out, _mm256_castsi256_si128(spreadLow));
      store16(starts + out, _mm256_castsi256_si128(flagsLow));
      store16(dest + o1, _mm256_castsi256_si128(spreadHigh));
      store16(starts + o1, _mm256_castsi256_si128(flagsHigh));
      store16(dest + o2, _mm256_extracti128_si256(spreadLow, 1));
      store16(starts + o2, _mm256_extracti128_si256(flagsLow, 1));
      store16(dest + o3, _mm256_extracti128_si256(spreadHigh, 1));
      store16(starts + o3, _mm256_extracti128_si256(flagsHigh, 1));
      out = o3 + kPairShuffles.length[index[3]];
      at += 32;
      continue;
    }
    const __m256i c = _mm256_and_si256(b, r.x7F);
    const __m256i hashForm = _mm256_and_si256(r.controlOn, atMost(c, r.controlLimit));
    const __m256i first = select(escapes, r.carat, b);
    const __m256i letter = _mm256_add_epi8(b, r.x40);
    const __m256i second =
        select(isCarat, r.two, select(twos, letter, select(hashForm, r.hash, r.plus)));
    const __m256i third = _mm256_add_epi8(c, _mm256_and_si256(hashForm, r.x40));
    if (lineFeeds) {
      const __m256i last = select(threes, third, b);
      step.stops = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_andnot_si256(twos, _mm256_cmpeq_epi8(last, r.lineFeed))));
    }
    const __m256i lowPairs = _mm256_unpacklo_epi32(first, second);
    const __m256i highPairs = _mm256_unpackhi_epi32(first, second);
    const __m256i lowThirds = _mm256_unpacklo_epi32(third, third);
    const __m256i highThirds = _mm256_unpackhi_epi32(third, third);
    // Groups g and g + 4 in the halves of sources[g].
    __m256i sources[4];
    sources[0] = _mm256_unpacklo_epi64(lowPairs, lowThirds);
    sources[1] = _mm256_unpackhi_epi64(lowPairs, lowThirds);
    sources[2] = _mm256_unpacklo_epi64(highPairs, highThirds);
    sources[3] = _mm256_unpackhi_epi64(highPairs, highThirds);
    const uint32_t total = 32 + static_cast<uint32_t>(__builtin_popcount(step.escapes)) +
                           static_cast<uint32_t>(__builtin_popcount(step.threes));
    if (!kExpand && (step.stops != 0 || out + total >= dueAt)) {
      __m128i halves[8];
      for (unsigned g = 0; g < 4; ++g) {
        halves[g] = _mm256_castsi256_si128(sources[g]);
        halves[g + 4] = _mm256_extracti128_si256(sources[g], 1);
      }
      if (takePart(run, halves, 8, step, dueAt, at, out)) continue;
      break;
    }
    // The eight group indices at once: each byte's bit of its group's index,
    // summed over the four bytes of each group.
    alignas(32) uint32_t index[8];
    const __m256i bits = _mm256_or_si256(_mm256_and_si256(escapes, _mm256_set1_epi32(0x08040201)),
                                         _mm256_and_si256(threes, _mm256_set1_epi32(0x80402010)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                       _mm256_madd_epi16(_mm256_maddubs_epi16(bits, _mm256_set1_epi8(1)),
                                         _mm256_set1_epi16(1)));
    __m256i spread[4], flags[4];
    unsigned low[4];
    for (unsigned g = 0; g < 4; ++g) {
      low[g] = index[g];
      const __m256i masks = groupMasks(low[g], index[g + 4]);
      spread[g] = _mm256_shuffle_epi8(sources[g], masks);
      if (kExpand) flags[g] = _mm256_shuffle_epi8(firstFlags, masks);
    }
    for (unsigned g = 0; g < 4; ++g) {
      store16(dest + out, _mm256_castsi256_si128(spread[g]));
      if (kExpand) {
        store16(starts + out, _mm256_castsi256_si128(flags[g]));
      }
      out += kGroupShuffles.length[low[g]];
    }
    for (unsigned g = 0; g < 4; ++g) {
      store16(dest + out, _mm256_extracti128_si256(spread[g], 1));
      if (kExpand) {
        store16(starts + out, _mm256_extracti128_si256(flags[g], 1));
      }
      out += kGroupShuffles.length[index[g + 4]];
    }
    at += 32;
  }
  run.at = at;
  run.out = out;
  run.dueAt = dueAt;
}

namespace {

// Input bytes that the two-pass kernels spread at once: their elements and
// element marks fit in the first level cache beside the blocks.
const uint32_t kSpreadInput = 2048;
alignas(32) uint8_t spreadBytes[3 * kSpreadInput + 64];
alignas(32) uint8_t spreadStarts[3 * kSpreadInput + 64];

// Copies `count` bytes, 16 at a time: up to 15 bytes more land behind them.
inline void copyLine(uint8_t* to, const uint8_t* from, uint32_t count) {
  for (uint32_t k = 0; k < count; k += 16) {
    store16(to + k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
  }
}

// The first element start at or behind `from`; the mark behind the last
// element guarantees one within 3 bytes of any place up to it.
inline uint32_t nextStart(uint32_t from) {
  const uint32_t marks = static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(spreadStarts + from))));
  return from + static_cast<uint32_t>(__builtin_ctz(marks));
}

// The elements that begin before `place`.
inline uint32_t startsBefore(uint32_t place) {
  uint32_t count = 0;
  for (uint32_t k = 0; k < place; ++k) count += spreadStarts[k] != 0;
  return count;
}

// The second pass: the spread elements of `taken` input bytes (`length`
// bytes from spreadBytes) go to the output block with their soft line
// breaks.  Each line ends behind the element that reaches `dueAt`: the
// first element start at or behind the place where the line is full.  A
// line whose soft line break would bring a check point that writes ends
// the kernel before that line's last element.  Returns whether all went.
bool takeLines(EncodeBulkRun& run, uint32_t taken, uint32_t length) {
  const uint32_t writeAt = run.writeAt;
  const uint32_t lineLength = run.lineLength;
  // The carat character, CR and LF, lowest byte first.
  const uint32_t softLineBreak = run.carat | 0x0A0D00u;
  uint32_t out = run.out;
  uint32_t dueAt = run.dueAt;
  uint32_t from = 0;
  for (;;) {
    const uint32_t full = from + (dueAt - out);
    if (full > length) {  // the line goes on in the next spread
      copyLine(workBufferMemory + out, spreadBytes + from, length - from);
      run.out = out + (length - from);
      run.dueAt = dueAt;
      run.at += taken;
      return true;
    }
    const uint32_t lineEnd = nextStart(full);
    const uint32_t next = out + (lineEnd - from);
    if (next + 3 >= writeAt) {
      // The line's last element waits for the encoder's loop.
      uint32_t last = lineEnd - 1;
      while (spreadStarts[last] == 0) --last;
      copyLine(workBufferMemory + out, spreadBytes + from, last - from);
      run.out = out + (last - from);
      run.dueAt = dueAt;
      run.at += startsBefore(last);
      return false;
    }
    copyLine(workBufferMemory + out, spreadBytes + from, lineEnd - from);
    __builtin_memcpy(workBufferMemory + next, &softLineBreak, 4);  // and one byte more
    out = next + 3;
    dueAt = out + lineLength;
    from = lineEnd;
  }
}

// With a line length and no raw LF: each spread of input first becomes its
// elements, with no look at the lines, then the lines are cut from them.
template <typename Spread>
void spreadThenCut(EncodeBulkRun& run, uint32_t step, Spread spread) {
  for (;;) {
    uint32_t taken = run.end - run.at;
    if (taken > kSpreadInput) taken = kSpreadInput;
    taken -= taken % step;
    if (taken == 0) return;
    EncodeBulkRun part = run;
    part.out = 0;
    part.end = run.at + taken;
    part.dueAt = 0xFFFFFFFFu;
    spread(part);
    const uint32_t length = part.out;
    store16(spreadStarts + length, _mm_set1_epi8(-1));
    if (!takeLines(run, taken, length)) return;
  }
}

}  // namespace

void encodeBulkSsse3(EncodeBulkRun& run) {
  if (run.lineLength == 0 || run.lineFeedsStandRaw) {
    return stepsSsse3<false>(run, workBufferMemory, nullptr);
  }
  spreadThenCut(run, 16, [](EncodeBulkRun& part) {
    stepsSsse3<true>(part, spreadBytes, spreadStarts);
  });
}

void encodeBulkAvx2(EncodeBulkRun& run) {
  if (run.lineLength == 0 || run.lineFeedsStandRaw) {
    if (!run.extendedConversion) return stepsAvx2<false, false>(run, workBufferMemory, nullptr);
    return stepsAvx2<false, true>(run, workBufferMemory, nullptr);
  }
  spreadThenCut(run, 32, [](EncodeBulkRun& part) {
    if (part.extendedConversion) {
      stepsAvx2<true, true>(part, spreadBytes, spreadStarts);
    } else {
      stepsAvx2<true, false>(part, spreadBytes, spreadStarts);
    }
  });
}

}  // namespace posix_host

#endif
