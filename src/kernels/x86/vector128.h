// The SSSE3 vector: 16 bytes.  The element-wise operations that the steps
// share, then the shuffles that depend on the width.  Included by ssse3.cpp
// alone, inside its target region.
#ifndef MIRZEL_KERNELS_X86_VECTOR128_H
#define MIRZEL_KERNELS_X86_VECTOR128_H

namespace {

struct Vec {
  __m128i v;
  static const uint32_t kBytes = 16;
};

inline Vec splat(uint8_t b) { return {_mm_set1_epi8(static_cast<char>(b))}; }
inline Vec zeros() { return {_mm_setzero_si128()}; }
inline Vec loadBytes(const uint8_t* from) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))};
}
inline void storeBytes(uint8_t* to, Vec a) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a.v);
}
// 16 bytes that the vector's lanes each look up in.
inline Vec laneTable(const uint8_t* table) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(table))};
}
inline Vec operator|(Vec a, Vec b) { return {_mm_or_si128(a.v, b.v)}; }
inline Vec operator&(Vec a, Vec b) { return {_mm_and_si128(a.v, b.v)}; }
inline Vec operator^(Vec a, Vec b) { return {_mm_xor_si128(a.v, b.v)}; }
inline Vec operator+(Vec a, Vec b) { return {_mm_add_epi8(a.v, b.v)}; }
inline Vec butNot(Vec a, Vec b) { return {_mm_andnot_si128(b.v, a.v)}; }  // a AND NOT b
inline Vec equal(Vec a, Vec b) { return {_mm_cmpeq_epi8(a.v, b.v)}; }
// Unsigned a <= limit and a >= limit.
inline Vec atMost(Vec a, Vec limit) { return equal({_mm_min_epu8(a.v, limit.v)}, a); }
inline Vec atLeast(Vec a, Vec limit) { return equal({_mm_max_epu8(a.v, limit.v)}, a); }
// The bytes of `yes` where `mask` is all ones, of `no` where it is zero.
inline Vec select(Vec mask, Vec yes, Vec no) { return (mask & yes) | butNot(no, mask); }
// Each byte's high nibble.
inline Vec highNibbles(Vec a) { return {_mm_and_si128(_mm_srli_epi16(a.v, 4), _mm_set1_epi8(0x0F))}; }
// Each byte of `indexes` (0 to 15) looked up in its lane of `table`.
inline Vec lookUp(Vec table, Vec indexes) { return {_mm_shuffle_epi8(table.v, indexes.v)}; }
// A bit for each byte whose bit 7 is set, the first byte lowest.
inline uint32_t highBits(Vec a) { return static_cast<uint32_t>(_mm_movemask_epi8(a.v)); }

// The same 32-bit word in every word; each 32-bit word's four bytes added
// up (bytes below 80h).
inline Vec splat32(uint32_t w) { return {_mm_set1_epi32(static_cast<int>(w))}; }
inline Vec sumsOfFours(Vec a) {
  return {_mm_madd_epi16(_mm_maddubs_epi16(a.v, _mm_set1_epi8(1)), _mm_set1_epi16(1))};
}
inline void storeWords(uint32_t* to, Vec a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a.v); }

// In each lane: the lower and the upper halves of a and b, interleaved by
// 32 and by 64 bits.
inline Vec lower32(Vec a, Vec b) { return {_mm_unpacklo_epi32(a.v, b.v)}; }
inline Vec upper32(Vec a, Vec b) { return {_mm_unpackhi_epi32(a.v, b.v)}; }
inline Vec lower64(Vec a, Vec b) { return {_mm_unpacklo_epi64(a.v, b.v)}; }
inline Vec upper64(Vec a, Vec b) { return {_mm_unpackhi_epi64(a.v, b.v)}; }

inline __m128i load16(const uint8_t* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
inline void store16(uint8_t* to, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}

// The groups of a step for the encoder, in the order of the input: each
// lane-sized source shuffled by the row of its group.  `sources[g]` holds
// group g.
template <typename Shuffles>
inline void shuffleGroups(const Vec* sources, const uint32_t* rows, const Shuffles& table,
                          unsigned groups, __m128i* spread) {
  for (unsigned g = 0; g < groups; ++g) {
    spread[g] = _mm_shuffle_epi8(sources[g].v, load16(table.mask[rows[g]]));
  }
}

// Packs the bytes of `value` that `keep` marks to `to`, eight source bytes
// a table row; stores 16 bytes at most.
template <typename PackRows>
[[gnu::always_inline]] inline uint8_t* packKept(uint8_t* to, Vec value, uint32_t keep, const PackRows& rows) {
  const uint32_t low = keep & 0xFF, high = (keep >> 8) & 0xFF;
  const __m128i indexes = _mm_add_epi8(
      _mm_set_epi64x(static_cast<long long>(rows.indexes[high]),
                     static_cast<long long>(rows.indexes[low])),
      _mm_set_epi64x(0x0808080808080808ll, 0));
  const __m128i packed = _mm_shuffle_epi8(value.v, indexes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
  to += __builtin_popcount(low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(to), _mm_castsi128_ps(packed));
  return to + __builtin_popcount(high);
}

}  // namespace

#endif
