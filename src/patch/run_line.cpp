// One line of the change list: where a run is, what it replaces, what it
// puts there, the bytes as a text form shows them.
#include "patch/patch.h"

namespace {

struct Line {
  char* out;
  uint32_t at, capacity;
};

void putChar(Line& l, char c) {
  if (l.at < l.capacity) l.out[l.at++] = c;
}

void putString(Line& l, const char* s) {
  while (*s != 0) putChar(l, *s++);
}

void putHex(Line& l, uint32_t n) {
  const char* digits = "0123456789ABCDEF";
  for (int shift = 20; shift >= 0; shift -= 4) putChar(l, digits[(n >> shift) & 15]);
  putChar(l, 'h');
}

// With thousands marked: 28,672.
void putDecimal(Line& l, uint32_t n) {
  char d[16];
  uint32_t k = 0, digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) d[k++] = ',';
    d[k++] = static_cast<char>('0' + n % 10), n /= 10, ++digits;
  } while (n != 0);
  while (k > 0) putChar(l, d[--k]);
}

// One byte as the text form shows it with the default settings; the control
// bytes all escaped, since none of them shows on a screen.
void putByte(Line& l, uint8_t b, bool escapeHigh) {
  if (b < 0x20) {
    putChar(l, '^'), putChar(l, static_cast<char>(b + 0x40));
  } else if (b == '^') {
    putChar(l, '^'), putChar(l, '2');
  } else if (b >= 0x80 && escapeHigh) {
    const uint8_t c = b & 0x7F;
    putChar(l, '^');
    if (c < 0x20) {
      putChar(l, '#'), putChar(l, static_cast<char>(c + 0x40));
    } else {
      putChar(l, '+'), putChar(l, static_cast<char>(c));
    }
  } else {
    putChar(l, static_cast<char>(b));
  }
}

// "bytes" or 300 times "^@", cut after kRunLineBytes with the length given.
void putBytes(Line& l, const uint8_t* bytes, int16_t fill, uint32_t size, bool escapeHigh) {
  if (fill >= 0) {
    putDecimal(l, size);
    putString(l, " times \"");
    putByte(l, static_cast<uint8_t>(fill), escapeHigh);
    putChar(l, '"');
    return;
  }
  const uint32_t shown = size > kRunLineBytes ? kRunLineBytes : size;
  putChar(l, '"');
  for (uint32_t i = 0; i < shown; ++i) putByte(l, bytes[i], escapeHigh);
  putChar(l, '"');
  if (shown < size) {
    putString(l, "... (");
    putDecimal(l, size);
    putString(l, " bytes)");
  }
}

void putCount(Line& l, uint32_t size) {
  putDecimal(l, size);
  putString(l, size == 1 ? " byte" : " bytes");
}

}  // namespace

uint32_t patchRunLine(const PatchRun& run, const uint8_t* source, bool escapeHigh, char* out,
                      uint32_t capacity) {
  Line l = {out, 0, capacity};
  putHex(l, run.offset);
  putString(l, " (");
  putDecimal(l, run.offset);
  putChar(l, ')');
  if (run.oldOffset != run.offset) {
    putString(l, ", was ");
    putHex(l, run.oldOffset);
  }
  putString(l, ": ");
  if (run.oldSize == 0) {
    putString(l, "nothing");
  } else if (source != nullptr) {
    putBytes(l, source + run.oldOffset, -1, run.oldSize, escapeHigh);
  } else {
    putCount(l, run.oldSize);
  }
  putString(l, " -> ");
  if (run.size == 0) {
    putString(l, "nothing");
  } else if (run.bytes != nullptr || run.fill >= 0) {
    putBytes(l, run.bytes, run.fill, run.size, escapeHigh);
  } else {
    putCount(l, run.size);
  }
  return l.at;
}
