// Work buffer access in the fuzz host: ordinary memory, so that the address
// sanitizer sees every byte the core reaches outside the buffer.
#ifndef MIRZEL_FUZZ_WORK_ACCESS_H
#define MIRZEL_FUZZ_WORK_ACCESS_H

#include <stdint.h>

extern uint8_t fuzzWorkBuffer[];

inline uint8_t workGet(uint32_t offset) { return fuzzWorkBuffer[offset]; }
inline void workPut(uint32_t offset, uint8_t value) { fuzzWorkBuffer[offset] = value; }

typedef uint64_t WorkWord;
inline WorkWord workGetWord(uint32_t offset) {
  WorkWord word;
  __builtin_memcpy(&word, fuzzWorkBuffer + offset, sizeof word);  // x86: the first byte lowest
  return word;
}

#endif
