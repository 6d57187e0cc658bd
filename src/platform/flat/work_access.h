// Work buffer access on the hosts where it is ordinary memory: the POSIX
// host, the in-memory host, the Windows host.
#ifndef MIRZEL_PLATFORM_FLAT_WORK_ACCESS_H
#define MIRZEL_PLATFORM_FLAT_WORK_ACCESS_H

#include <stdint.h>

extern uint8_t workBufferMemory[];

inline uint8_t workGet(uint32_t offset) { return workBufferMemory[offset]; }
inline void workPut(uint32_t offset, uint8_t value) { workBufferMemory[offset] = value; }

typedef uint64_t WorkWord;
inline WorkWord workGetWord(uint32_t offset) {
  WorkWord word;
  __builtin_memcpy(&word, workBufferMemory + offset, sizeof word);  // little-endian: the first byte lowest
  return word;
}

#endif
