// The AVX2 vector: 32 bytes in two lanes of 16.  The element-wise operations
// that the steps share, then the shuffles that work in the lanes.  Included
// by avx2.cpp alone, inside its target region.
#ifndef MIRZEL_KERNELS_X86_VECTOR256_H
#define MIRZEL_KERNELS_X86_VECTOR256_H

namespace {

struct Vec {
  __m256i v;
  static const uint32_t kBytes = 32;
};

inline Vec splat(uint8_t b) { return {_mm256_set1_epi8(static_cast<char>(b))}; }
inline Vec zeros() { return {_mm256_setzero_si256()}; }
inline Vec loadBytes(const uint8_t* from) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))};
}
inline void storeBytes(uint8_t* to, Vec a) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a.v);
}
// 16 bytes that the vector's lanes each look up in.
inline Vec laneTable(const uint8_t* table) {
  return {_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)))};
}
inline Vec operator|(Vec a, Vec b) { return {_mm256_or_si256(a.v, b.v)}; }
inline Vec operator&(Vec a, Vec b) { return {_mm256_and_si256(a.v, b.v)}; }
inline Vec operator^(Vec a, Vec b) { return {_mm256_xor_si256(a.v, b.v)}; }
inline Vec operator+(Vec a, Vec b) { return {_mm256_add_epi8(a.v, b.v)}; }
inline Vec butNot(Vec a, Vec b) { return {_mm256_andnot_si256(b.v, a.v)}; }  // a AND NOT b
inline Vec equal(Vec a, Vec b) { return {_mm256_cmpeq_epi8(a.v, b.v)}; }
inline Vec atMost(Vec a, Vec limit) { return equal({_mm256_min_epu8(a.v, limit.v)}, a); }
inline Vec atLeast(Vec a, Vec limit) { return equal({_mm256_max_epu8(a.v, limit.v)}, a); }
inline Vec select(Vec mask, Vec yes, Vec no) { return {_mm256_blendv_epi8(no.v, yes.v, mask.v)}; }
inline Vec highNibbles(Vec a) {
  return {_mm256_and_si256(_mm256_srli_epi16(a.v, 4), _mm256_set1_epi8(0x0F))};
}
inline Vec lookUp(Vec table, Vec indexes) { return {_mm256_shuffle_epi8(table.v, indexes.v)}; }
inline uint32_t highBits(Vec a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a.v)); }

// The same 32-bit word in every word; each 32-bit word's four bytes added
// up (bytes below 80h).
inline Vec splat32(uint32_t w) { return {_mm256_set1_epi32(static_cast<int>(w))}; }
inline Vec sumsOfFours(Vec a) {
  return {_mm256_madd_epi16(_mm256_maddubs_epi16(a.v, _mm256_set1_epi8(1)), _mm256_set1_epi16(1))};
}
inline void storeWords(uint32_t* to, Vec a) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a.v);
}

inline Vec lower32(Vec a, Vec b) { return {_mm256_unpacklo_epi32(a.v, b.v)}; }
inline Vec upper32(Vec a, Vec b) { return {_mm256_unpackhi_epi32(a.v, b.v)}; }
inline Vec lower64(Vec a, Vec b) { return {_mm256_unpacklo_epi64(a.v, b.v)}; }
inline Vec upper64(Vec a, Vec b) { return {_mm256_unpackhi_epi64(a.v, b.v)}; }

inline __m128i load16(const uint8_t* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
inline void store16(uint8_t* to, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}

// The groups of a step for the encoder, in the order of the input: the
// lower lane of `sources[g]` holds group g, the upper lane group g + groups/2.
template <typename Shuffles>
inline void shuffleGroups(const Vec* sources, const uint32_t* rows, const Shuffles& table,
                          unsigned groups, __m128i* spread) {
  const unsigned half = groups / 2;
  for (unsigned g = 0; g < half; ++g) {
    const __m256i masks = _mm256_inserti128_si256(
        _mm256_castsi128_si256(load16(table.mask[rows[g]])), load16(table.mask[rows[g + half]]), 1);
    const __m256i shuffled = _mm256_shuffle_epi8(sources[g].v, masks);
    spread[g] = _mm256_castsi256_si128(shuffled);
    spread[g + half] = _mm256_extracti128_si256(shuffled, 1);
  }
}

// Packs the bytes of `value` that `keep` marks to `to`, eight source bytes
// a table row; stores 32 bytes at most.
template <typename PackRows>
[[gnu::always_inline]] inline uint8_t* packKept(uint8_t* to, Vec value, uint32_t keep, const PackRows& rows) {
  const uint32_t k0 = keep & 0xFF, k1 = (keep >> 8) & 0xFF;
  const uint32_t k2 = (keep >> 16) & 0xFF, k3 = keep >> 24;
  const __m256i indexes = _mm256_add_epi8(
      _mm256_set_epi64x(static_cast<long long>(rows.indexes[k3]),
                        static_cast<long long>(rows.indexes[k2]),
                        static_cast<long long>(rows.indexes[k1]),
                        static_cast<long long>(rows.indexes[k0])),
      _mm256_set_epi64x(0x0808080808080808ll, 0, 0x0808080808080808ll, 0));
  const __m256i packed = _mm256_shuffle_epi8(value.v, indexes);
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

#endif
