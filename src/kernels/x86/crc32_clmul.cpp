// The CRC32 of the patch room (patch/crc32.h) by carry-less multiplication:
// four 128-bit lanes folded over 64 bytes a step, folded into one, then
// reduced to 32 bits (Barrett).  The constants are powers of x modulo the
// polynomial, bit-reflected: x^(512+32) and x^(512-32) for the four-lane
// fold, x^(128+32) and x^(128-32) for the one-lane fold, x^64, then the
// polynomial and its Barrett quotient.  Fewer than 64 bytes, and the tail
// behind the last 16, go a bit at a time (the kernel keeps to itself: it
// needs nothing of the patch room but the contract).
#include <immintrin.h>

#include "kernels/x86/x86_kernels.h"
#include "patch/crc32.h"

namespace {

uint32_t bitwise(uint32_t reg, const uint8_t* data, uint32_t size) {
  while (size-- > 0) {
    reg ^= *data++;
    for (int k = 0; k < 8; ++k) reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1)));
  }
  return reg;
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i data) {
  const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), data);
}

__attribute__((target("pclmul,sse2"))) inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

__attribute__((target("pclmul,sse2"))) uint32_t crc32Clmul(uint32_t crc, const uint8_t* data,
                                                           uint32_t size) {
  uint32_t reg = ~crc;
  if (size < 64) return ~bitwise(reg, data, size);
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

  __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x2 = load(data + 16), x3 = load(data + 32), x4 = load(data + 48);
  data += 64, size -= 64;
  while (size >= 64) {
    x1 = fold(x1, k1k2, load(data));
    x2 = fold(x2, k1k2, load(data + 16));
    x3 = fold(x3, k1k2, load(data + 32));
    x4 = fold(x4, k1k2, load(data + 48));
    data += 64, size -= 64;
  }
  x1 = fold(x1, k3k4, x2);
  x1 = fold(x1, k3k4, x3);
  x1 = fold(x1, k3k4, x4);
  while (size >= 16) {
    x1 = fold(x1, k3k4, load(data));
    data += 16, size -= 16;
  }
  // 128 bits to 64, with 32 zero bits appended
  __m128i t = _mm_clmulepi64_si128(k3k4, x1, 0x01);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  // 64 to 32
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), t);
  // Barrett reduction
  t = x1;
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
  x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  reg = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
  return ~bitwise(reg, data, size);
}
