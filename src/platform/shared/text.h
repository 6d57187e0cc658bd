// The few text operations of the shared host, written out so that it needs
// no C library (the browser's host takes it as it is).
#ifndef MIRZEL_PLATFORM_SHARED_TEXT_H
#define MIRZEL_PLATFORM_SHARED_TEXT_H

#include <stddef.h>

namespace shared_host {

inline size_t textLength(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

inline bool sameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// Whether `text` holds `part` anywhere.
inline bool holdsText(const char* text, const char* part) {
  for (; *text != 0; ++text) {
    size_t i = 0;
    while (part[i] != 0 && text[i] == part[i]) ++i;
    if (part[i] == 0) return true;
  }
  return false;
}

// Names as a DOS volume compares them: ASCII letters whatever their case.
inline char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (asciiUpper(*a) != asciiUpper(*b)) return false;
  return *a == *b;
}
// Whether `a` comes before `b` in byte order.
inline bool comesBefore(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}
// "." and "..": a name of dots alone is no file's.
inline bool onlyDots(const char* name) {
  for (; *name != 0; ++name)
    if (*name != '.') return false;
  return true;
}
inline void copyBytes(char* to, const char* from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

// The decimal digits of `value` into `out` (room for 20); how many.
inline size_t decimalDigits(unsigned long value, char* out) {
  char reversed[20];
  size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

// Each byte of the text through the screen (the BIOS teletype), as every
// text of the program goes: on a terminal no byte can act as an escape
// sequence.
void showText(const char* text);

// Shows the text and ends the run with exit code 1.
[[noreturn]] void endWithText(const char* text);

// The DOS name that option F stores for a typed name (upper-cased, ';' read
// as ':', '/' as '\', a '.' appended when the name part has no extension),
// into `out` of `size` bytes, cut to fit.
void dosNameOf(const char* typed, char* out, size_t size);

}  // namespace shared_host

#endif
