// The decoder's vector kernels for x86-64: SSSE3 takes 16 bytes of the body a
// step, AVX2 64 (two looks at 32).  A step classifies the bytes at once (carat
// characters, and what the byte after each begins), finds where its elements
// begin, computes every element's byte in place and packs the bytes of the
// elements together with pshufb.  The named states stay the reference: a
// kernel runs only where the escape characters leave every byte after a carat
// character one meaning, and stops before any step that holds an unknown form;
// the portable kernel and the named states take the rest.
#include <immintrin.h>

#include "decode_bulk_kernels.h"
#include "platform/platform.h"

namespace {

// For each 8-bit mask, the places of its set bits in order: the pshufb
// indexes that pack those bytes of 8 to the front.
struct PackTable {
  uint64_t indexes[256];
  constexpr PackTable() : indexes() {
    for (int mask = 0; mask < 256; ++mask) {
      uint64_t packed = 0;
      int count = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (mask & (1 << bit)) packed |= static_cast<uint64_t>(bit) << (8 * count++);
      }
      indexes[mask] = packed;
    }
  }
};
constexpr PackTable kPack;

// The bytes after a carat character that begin a form whatever the plus and
// hash characters are (CR, '2', the control letters), as a set that two
// pshufb look up: for each low nibble, a bit for each high nibble 0 to 7.
struct FixedForms {
  uint8_t byLowNibble[16];
  uint8_t bitOfHighNibble[16];
  constexpr FixedForms() : byLowNibble(), bitOfHighNibble() {
    for (int n = 0; n < 128; ++n) {
      const bool letter = (n >= '@' && n <= '_') || (n >= 'a' && n <= 'z');
      if (n == '\r' || n == '2' || letter) byLowNibble[n & 15] |= static_cast<uint8_t>(1 << (n >> 4));
    }
    for (int high = 0; high < 8; ++high) bitOfHighNibble[high] = static_cast<uint8_t>(1 << high);
  }
};
constexpr FixedForms kFixedForms;

// Whether each byte after a carat character has one meaning: the plus and
// hash characters differ from each other, from the carat character, from CR,
// '2' and every control letter.  Elsewhere the order of the tests decides,
// and the kernels leave that to the rules that follow it.
bool rolesApart(const DecodeBulkRun& r) {
  const auto letter = [](uint8_t n) {
    return (n >= '@' && n <= '_') || (n >= 'a' && n <= 'z');
  };
  const uint8_t roles[] = {r.plus, r.hash};
  for (const uint8_t role : roles) {
    if (role == r.carat || role == '\r' || role == '2' || letter(role)) return false;
  }
  return r.plus != r.hash;
}

// Where the escapes of a step lie.  `carats` has a bit for each carat
// character of the step, `longs` for each that a plus or hash character or
// CR follows, `carried` for each of the step's first bytes that the last
// escape of the step before takes.  Returns the bits of the bytes inside
// escapes (past the step's end where its last escape reaches beyond) and
// leaves in `carats` and `longs` those that begin an escape.  Taking every carat
// character for the start of an escape is right up to the first that lies
// inside an earlier escape (the second carat character of two, or the m of
// a plus or hash escape); that one begins nothing, and the test runs again
// from there.
inline uint64_t escapeInsides(uint64_t& carats, uint64_t& longs, uint64_t carried) {
  carats &= ~carried;
  longs &= ~carried;
  for (;;) {
    const uint64_t inside = (carats << 1) | (longs << 2) | carried;
    const uint64_t wrong = carats & inside;
    if (wrong == 0) return inside;
    const uint64_t first = wrong & (0 - wrong);
    carats &= ~first;
    longs &= ~first;
  }
}

// How many of a step's first bytes the escape before it takes.
inline uint32_t carriedBytes(uint64_t carried) {
  return carried == 0 ? 0 : 64 - __builtin_clzll(carried);
}

}  // namespace


namespace {

// A bit for each byte of `v` whose bit 7 is set.
[[gnu::target("avx2")]] inline uint64_t bits(__m256i v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

}  // namespace

[[gnu::target("ssse3,popcnt")]] void decodeBulkSsse3(DecodeBulkRun& r) {
  if (!rolesApart(r)) return;
  const uint8_t* const work = workBufferMemory;
  uint8_t* const output = workBufferMemory;
  uint32_t at = r.at;
  uint32_t out = r.out;
  uint64_t carried = 0;  // the bytes at the step's start that the escape before takes
  const __m128i carat = _mm_set1_epi8(static_cast<char>(r.carat));
  const __m128i plus = _mm_set1_epi8(static_cast<char>(r.plus));
  const __m128i hash = _mm_set1_epi8(static_cast<char>(r.hash));
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i two = _mm_set1_epi8('2');
  const __m128i x40 = _mm_set1_epi8(0x40);
  const __m128i x1f = _mm_set1_epi8(0x1F);
  const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i byLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFixedForms.byLowNibble));
  const __m128i byHigh =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFixedForms.bitOfHighNibble));
  const __m128i upperHalf = _mm_set_epi64x(0x0808080808080808ll, 0);
  while (at + 18 <= r.end && out + 16 <= r.outEnd) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work + at));
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work + at + 1));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work + at + 2));
    const __m128i isCarat = _mm_cmpeq_epi8(b, carat);
    const __m128i isPlus = _mm_cmpeq_epi8(n, plus);
    const __m128i isHash = _mm_cmpeq_epi8(n, hash);
    const __m128i isCr = _mm_cmpeq_epi8(n, cr);
    const __m128i isTwo = _mm_cmpeq_epi8(n, two);
    const __m128i isLong = _mm_or_si128(_mm_or_si128(isPlus, isHash), isCr);
    const __m128i fixed = _mm_and_si128(
        _mm_shuffle_epi8(byLow, _mm_and_si128(n, lowNibble)),
        _mm_shuffle_epi8(byHigh, _mm_and_si128(_mm_srli_epi16(n, 4), lowNibble)));
    const __m128i isUnknown = _mm_andnot_si128(_mm_or_si128(isPlus, isHash),
                                               _mm_cmpeq_epi8(fixed, _mm_setzero_si128()));

    uint64_t escapes = static_cast<uint32_t>(_mm_movemask_epi8(isCarat));
    uint64_t longs = escapes & static_cast<uint32_t>(_mm_movemask_epi8(isLong));
    const uint64_t inside = escapeInsides(escapes, longs, carried);
    uint64_t taken = 0xFFFF;
    const uint64_t unknown = escapes & static_cast<uint32_t>(_mm_movemask_epi8(isUnknown));
    if (unknown != 0) taken = (1ull << __builtin_ctzll(unknown)) - 1;
    const uint64_t softBreaks = escapes & static_cast<uint32_t>(_mm_movemask_epi8(isCr));
    const uint32_t keep = static_cast<uint32_t>(~inside & ~softBreaks & taken);

    // Each byte as the element beginning there would give it.
    __m128i value = _mm_and_si128(n, x1f);  // a control letter's low five bits
    value = _mm_or_si128(_mm_andnot_si128(isTwo, value), _mm_and_si128(isTwo, carat));
    const __m128i plusValue = _mm_or_si128(m, x80);
    const __m128i hashValue = _mm_xor_si128(plusValue, x40);  // (m - 40h) OR 80h
    value = _mm_or_si128(_mm_andnot_si128(isHash, value), _mm_and_si128(isHash, hashValue));
    value = _mm_or_si128(_mm_andnot_si128(isPlus, value), _mm_and_si128(isPlus, plusValue));
    value = _mm_or_si128(_mm_andnot_si128(isCarat, b), _mm_and_si128(isCarat, value));

    const uint32_t low = keep & 0xFF;
    const uint32_t high = keep >> 8;
    const __m128i indexes = _mm_add_epi8(
        _mm_set_epi64x(static_cast<long long>(kPack.indexes[high]),
                       static_cast<long long>(kPack.indexes[low])),
        upperHalf);
    const __m128i packed = _mm_shuffle_epi8(value, indexes);
    const uint32_t lowCount = static_cast<uint32_t>(__builtin_popcount(low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(output + out), packed);
    _mm_storeh_pi(reinterpret_cast<__m64*>(output + out + lowCount), _mm_castsi128_ps(packed));
    out += lowCount + static_cast<uint32_t>(__builtin_popcount(high));
    if (unknown != 0) {
      r.at = at + static_cast<uint32_t>(__builtin_ctzll(unknown));
      r.out = out;
      return;
    }
    at += 16;
    carried = inside >> 16;
  }
  r.at = at + carriedBytes(carried);
  r.out = out;
}

namespace {

// What AVX2 makes of 32 body bytes: each byte as the element beginning there
// would give it, and a bit for each byte that is a carat character, that a
// plus or hash character or CR follows, that CR follows, and that a byte
// no form knows follows.
struct Avx2Step {
  __m256i value;
  uint64_t carats, longs, softBreaks, unknown;
};

struct Avx2Characters {
  __m256i carat, plus, hash, cr, two, x40, x1f, x80, lowNibble, byLow, byHigh;
};

[[gnu::target("avx2")]] inline Avx2Step classify(const uint8_t* at, const Avx2Characters& k) {
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
  const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
  const __m256i isCarat = _mm256_cmpeq_epi8(b, k.carat);
  const __m256i isPlus = _mm256_cmpeq_epi8(n, k.plus);
  const __m256i isHash = _mm256_cmpeq_epi8(n, k.hash);
  const __m256i isCr = _mm256_cmpeq_epi8(n, k.cr);
  const __m256i isTwo = _mm256_cmpeq_epi8(n, k.two);
  const __m256i isLong = _mm256_or_si256(_mm256_or_si256(isPlus, isHash), isCr);
  const __m256i fixed = _mm256_and_si256(
      _mm256_shuffle_epi8(k.byLow, _mm256_and_si256(n, k.lowNibble)),
      _mm256_shuffle_epi8(k.byHigh, _mm256_and_si256(_mm256_srli_epi16(n, 4), k.lowNibble)));
  const __m256i isUnknown = _mm256_andnot_si256(
      _mm256_or_si256(isPlus, isHash), _mm256_cmpeq_epi8(fixed, _mm256_setzero_si256()));

  __m256i value = _mm256_and_si256(n, k.x1f);  // a control letter's low five bits
  value = _mm256_blendv_epi8(value, k.carat, isTwo);
  const __m256i plusValue = _mm256_or_si256(m, k.x80);
  value = _mm256_blendv_epi8(value, _mm256_xor_si256(plusValue, k.x40), isHash);  // (m - 40h) OR 80h
  value = _mm256_blendv_epi8(value, plusValue, isPlus);
  value = _mm256_blendv_epi8(b, value, isCarat);
  return {value, bits(isCarat), bits(isLong), bits(isCr), bits(isUnknown)};
}

// Packs the bytes of `value` that `keep` marks to `to`; writes 32 bytes at
// most.
[[gnu::target("avx2,popcnt")]] inline uint8_t* pack(uint8_t* to, __m256i value, uint32_t keep) {
  const __m256i upperHalves = _mm256_set_epi64x(0x0808080808080808ll, 0, 0x0808080808080808ll, 0);
  const uint32_t k0 = keep & 0xFF, k1 = (keep >> 8) & 0xFF;
  const uint32_t k2 = (keep >> 16) & 0xFF, k3 = keep >> 24;
  const __m256i indexes = _mm256_add_epi8(
      _mm256_set_epi64x(static_cast<long long>(kPack.indexes[k3]),
                        static_cast<long long>(kPack.indexes[k2]),
                        static_cast<long long>(kPack.indexes[k1]),
                        static_cast<long long>(kPack.indexes[k0])),
      upperHalves);
  const __m256i packed = _mm256_shuffle_epi8(value, indexes);
  const __m128i first = _mm256_castsi256_si128(packed);
  const __m128i second = _mm256_extracti128_si256(packed, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), first);
  to += __builtin_popcount(k0);
  _mm_storeh_pi(reinterpret_cast<__m64*>(to), _mm_castsi128_ps(first));
  to += __builtin_popcount(k1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), second);
  to += __builtin_popcount(k2);
  _mm_storeh_pi(reinterpret_cast<__m64*>(to), _mm_castsi128_ps(second));
  return to + __builtin_popcount(k3);
}

}  // namespace

// Two classifications of 32 bytes make one step of 64.
[[gnu::target("avx2,popcnt")]] void decodeBulkAvx2(DecodeBulkRun& r) {
  if (!rolesApart(r)) return;
  const uint8_t* const work = workBufferMemory;
  uint8_t* const output = workBufferMemory;
  Avx2Characters k;
  k.carat = _mm256_set1_epi8(static_cast<char>(r.carat));
  k.plus = _mm256_set1_epi8(static_cast<char>(r.plus));
  k.hash = _mm256_set1_epi8(static_cast<char>(r.hash));
  k.cr = _mm256_set1_epi8('\r');
  k.two = _mm256_set1_epi8('2');
  k.x40 = _mm256_set1_epi8(0x40);
  k.x1f = _mm256_set1_epi8(0x1F);
  k.x80 = _mm256_set1_epi8(static_cast<char>(0x80));
  k.lowNibble = _mm256_set1_epi8(0x0F);
  k.byLow = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFixedForms.byLowNibble)));
  k.byHigh = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFixedForms.bitOfHighNibble)));
  uint32_t at = r.at;
  uint8_t* out = output + r.out;
  uint8_t* const outEnd = output + r.outEnd;
  uint64_t carried = 0;  // the bytes at the step's start that the escape before takes
  while (at + 66 <= r.end && out + 64 <= outEnd) {
    const Avx2Step low = classify(work + at, k);
    const Avx2Step high = classify(work + at + 32, k);
    uint64_t escapes = low.carats | high.carats << 32;
    uint64_t longs = escapes & (low.longs | high.longs << 32);
    const uint64_t inside = escapeInsides(escapes, longs, carried);
    uint64_t taken = ~0ull;
    const uint64_t unknown = escapes & (low.unknown | high.unknown << 32);
    if (unknown != 0) taken = (1ull << __builtin_ctzll(unknown)) - 1;
    const uint64_t keep = ~inside & ~(escapes & (low.softBreaks | high.softBreaks << 32)) & taken;
    out = pack(out, low.value, static_cast<uint32_t>(keep));
    out = pack(out, high.value, static_cast<uint32_t>(keep >> 32));
    if (unknown != 0) {
      r.at = at + static_cast<uint32_t>(__builtin_ctzll(unknown));
      r.out = static_cast<uint32_t>(out - output);
      return;
    }
    at += 64;
    // What the last escapes take past the step: a start at its last byte
    // takes the next one, a long start at one of its last two bytes the next
    // two or one.
    carried = (escapes >> 63) | ((longs >> 62) & 1) | ((longs >> 63) * 3);
  }
  r.at = at + carriedBytes(carried);
  r.out = static_cast<uint32_t>(out - output);
}
