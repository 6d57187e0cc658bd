// The BPS numbers: seven bits a byte, low bits first, the last byte with bit
// 7 set, each further byte adding one step so that every value has one
// spelling.  Used by the writer, the reader and the change list.
#ifndef MIRZEL_PATCH_BPS_NUMBERS_H
#define MIRZEL_PATCH_BPS_NUMBERS_H

#include <stdint.h>

const uint32_t kBpsChecksSize = 12;  // the three CRC32s at the end
const uint64_t kBpsLargestNumber = 0xFFFFFFFFu;  // any larger is no size at all

enum BpsAction : uint8_t { kSourceRead, kTargetRead, kSourceCopy, kTargetCopy };

// Writes n at out (room for 5 bytes); returns how many bytes it took.
inline uint32_t bpsPutNumber(uint8_t* out, uint32_t n) {
  uint32_t i = 0;
  for (;;) {
    const uint8_t x = n & 0x7F;
    n >>= 7;
    if (n == 0) {
      out[i++] = x | 0x80;
      return i;
    }
    out[i++] = x;
    n -= 1;
  }
}

// How many bytes n takes.
inline uint32_t bpsNumberSize(uint32_t n) {
  uint8_t scratch[5];
  return bpsPutNumber(scratch, n);
}

enum BpsNumberRead : uint8_t { kNumberRead, kNumberTruncated, kNumberTooLarge };

// Reads a number from patch[at] before end; advances at.
inline BpsNumberRead bpsGetNumber(const uint8_t* patch, uint32_t& at, uint32_t end,
                                  uint32_t& value) {
  uint64_t data = 0, shift = 1;
  for (;;) {
    if (at >= end) return kNumberTruncated;
    const uint8_t x = patch[at++];
    data += (x & 0x7F) * shift;
    if (data > kBpsLargestNumber) return kNumberTooLarge;
    if (x & 0x80) break;
    shift <<= 7;
    data += shift;
    if (data > kBpsLargestNumber) return kNumberTooLarge;
  }
  value = static_cast<uint32_t>(data);
  return kNumberRead;
}

inline uint32_t bpsGet32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void bpsPut32(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF, p[3] = v >> 24;
}

#endif
