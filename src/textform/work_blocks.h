// How the converters share the work buffer: the lower half collects output,
// the upper half holds the block last read.
#ifndef MIRZEL_TEXTFORM_WORK_BLOCKS_H
#define MIRZEL_TEXTFORM_WORK_BLOCKS_H

#include <stdint.h>

#include "platform/platform.h"

const uint32_t kBlockSize = 32768;
const uint32_t kOutputBlock = 0;
const uint32_t kInputBlock = kBlockSize;

// Whole words of the work buffer, for the loops that pass over many bytes at
// once.
const uint32_t kWordSize = sizeof(WorkWord);
const WorkWord kAllOnes = static_cast<WorkWord>(~static_cast<WorkWord>(0));
const WorkWord kEachByte = kAllOnes / 0xFF;  // 01h each
const WorkWord kHighBits = kEachByte * 0x80;

// The place in `word` (0 for its lowest byte) of the first byte that is
// `byte`, or kWordSize when none is.
inline uint32_t firstPlaceOf(WorkWord word, uint8_t byte) {
  const WorkWord x = word ^ (kEachByte * byte);  // zero where `byte` stands
  // Bit 7 of the lowest zero byte, and of no byte below it.
  const WorkWord zeros = (x - kEachByte) & ~x & kHighBits;
  if (zeros == 0) return kWordSize;
  if constexpr (sizeof(WorkWord) == 8) {
    return static_cast<uint32_t>(__builtin_ctzll(zeros)) / 8;
  } else {
    return static_cast<uint32_t>(__builtin_ctz(zeros)) / 8;
  }
}

// Bit 7 set in each byte of `word` that is `byte`, and in no other: unlike
// the test in firstPlaceOf, no borrow runs from one byte into the next.
inline WorkWord placesOf(WorkWord word, uint8_t byte) {
  const WorkWord x = word ^ (kEachByte * byte);  // zero where `byte` stands
  const WorkWord low = kHighBits - kEachByte;     // 7Fh each
  return ~(((x & low) + low) | x) & kHighBits;
}

// Puts a word's bytes at an offset below 65,536, the lowest byte first; the
// stores may then become one.
inline void workPutWord(uint16_t offset, WorkWord word) {
  for (uint32_t k = 0; k < kWordSize; ++k) {
    workPut(offset + k, static_cast<uint8_t>(word >> (8 * k)));
  }
}

#endif
