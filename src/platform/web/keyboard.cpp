// The BIOS keyboard service over the answers that the page gives ahead, one
// a line, as the Linux host reads a pipe: each key is the first byte of the
// next line; after the last line no key can come.
#include "platform/platform.h"
#include "platform/shared/key_input.h"
#include "web_host.h"

namespace {

const uint8_t* keys = nullptr;
uint32_t keysLength = 0, keysRead = 0;

// The scan code of the PC key (US layout) that gives an ASCII byte, as the
// Linux host gives it.
uint8_t scanCodeOf(uint8_t c) {
  struct KeyRow {
    uint8_t firstScan;
    const char* plain;
    const char* shifted;
  };
  static const KeyRow kRows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
  };
  switch (c) {
    case 0x00: return 0x03;  // Ctrl-2
    case 0x08: return 0x0E;  // Backspace
    case 0x09: return 0x0F;  // Tab
    case 0x0A: return 0x1C;  // Ctrl-Enter
    case 0x0D: return 0x1C;  // Enter
    case 0x1B: return 0x01;  // Esc
    case 0x1C: return 0x2B;  // Ctrl-backslash
    case 0x1D: return 0x1B;  // Ctrl-]
    case 0x1E: return 0x07;  // Ctrl-6
    case 0x1F: return 0x0C;  // Ctrl-minus
    case 0x20: return 0x39;  // space bar
    case 0x7F: return 0x0E;  // Ctrl-Backspace
    default: break;
  }
  if (c >= 0x01 && c <= 0x1A) c = static_cast<uint8_t>(c + 0x60);  // Ctrl and a letter
  for (const KeyRow& row : kRows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<uint8_t>(row.firstScan + i);
    }
  }
  return 0;
}

}  // namespace

// The answers, bytes of a block of webAllocate.
WEB_EXPORT(webSetKeys) void webSetKeys(const uint8_t* bytes, uint32_t length) {
  keys = bytes;
  keysLength = length;
  keysRead = 0;
}

uint16_t biosReadKey() {
  web_host::flushScreen();
  if (keysRead >= keysLength) shared_host::noKeyCanCome();
  const uint8_t b = keys[keysRead];
  while (keysRead < keysLength && keys[keysRead++] != '\n') {
  }
  // Bytes of 80h and above carry scan code 0, as the Linux host gives them.
  return static_cast<uint16_t>(((b < 0x80 ? scanCodeOf(b) : 0) << 8) | b);
}
