/*
 * Puts text out through the teletype byte by byte, ends a run on a message, and rewrites typed
 * names in DOS form.
 */
#include "platform/shared/text.h"

#include "platform/platform.h"

void shared_host::showText(const char* text) {
  for (const char* p = text; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
}

void shared_host::endWithText(const char* text) {
  showText(text);
  dosTerminate(1);
}

void shared_host::dosNameOf(const char* typed, char* out, size_t size) {
  size_t n = 0;
  bool extension = false;
  // Two bytes stay free for the appended dot and the terminator, so size must be at least 2.
  for (const char* p = typed; *p != 0 && n + 2 < size; ++p) {
    char c = *p;
    if (c == ';') c = ':';
    else if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Only a dot after the last separator counts: a.b/c still gains one, giving A.B\C. in full.
    if (c == ':' || c == '\\') extension = false;
    else if (c == '.') extension = true;
    out[n++] = c;
  }
  if (!extension) out[n++] = '.';
  out[n] = 0;
}
