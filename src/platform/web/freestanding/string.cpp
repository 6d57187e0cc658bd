// <string.h> for the web host.  With WebAssembly's bulk memory operations
// the compiler makes memcpy, memmove and memset single instructions
// (memory.copy, memory.fill), so they never call themselves.
#include "string.h"

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  __builtin_memcpy(destination, source, count);
  return destination;
}

// Unlike with memcpy, the two ranges may overlap here.
void* memmove(void* destination, const void* source, size_t count) {
  __builtin_memmove(destination, source, count);
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  __builtin_memset(destination, value, count);
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  // Bytes compare as unsigned, so 0x80 ranks above 0x7F; a count of 0 gives equality.
  for (size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

const void* memchr(const void* bytes, int value, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  // Only the low byte of `value` counts: -1 finds 0xFF.
  for (size_t i = 0; i < count; ++i)
    if (p[i] == static_cast<unsigned char>(value)) return p + i;
  return nullptr;
}

size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  // A string that ends first ranks lower: "ab" against "abc" gives 0 - 99 = -99.
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

const char* strstr(const char* text, const char* part) {
  for (;; ++text) {
    // Matching restarts at each byte of `text`: "aab" in "aaab" stops at i = 2, then matches one
    // byte on. The text's final 0 stops the scan too.
    size_t i = 0;
    while (part[i] != 0 && text[i] == part[i]) ++i;
    // Tested before the text's end, so an empty `part` is found even in an empty text.
    if (part[i] == 0) return text;
    if (*text == 0) return nullptr;
  }
}

}  // extern "C"
