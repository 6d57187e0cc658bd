// Work buffer access on the DOS host.  The work buffer is its own segment,
// which the platform layer loads into FS when it allocates the buffer and
// which nothing else changes; the core reaches it by offset through FS.
#ifndef MIRZEL_PLATFORM_DOS_WORK_ACCESS_H
#define MIRZEL_PLATFORM_DOS_WORK_ACCESS_H

#include <stdint.h>

inline uint8_t workGet(uint32_t offset) {
  uint8_t value;
  __asm__ volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(offset) : "memory");
  return value;
}

inline void workPut(uint32_t offset, uint8_t value) {
  __asm__ volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(offset) : "memory");
}

typedef uint32_t WorkWord;
inline WorkWord workGetWord(uint32_t offset) {
  WorkWord value;
  __asm__ volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset) : "memory");
  return value;
}

#endif
