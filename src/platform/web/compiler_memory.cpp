// The routines that the compiler itself may call for a copy, a fill or a
// comparison of memory (a struct assigned, an array cleared), which a
// program without a C library must give it.  With WebAssembly's bulk memory
// operations memcpy, memmove and memset are single instructions (memory.copy,
// memory.fill), so they never call themselves.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  __builtin_memcpy(destination, source, count);
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  __builtin_memmove(destination, source, count);
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  __builtin_memset(destination, value, count);
  return destination;
}

}  // extern "C"
