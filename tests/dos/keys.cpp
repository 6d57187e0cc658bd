// KEYS: puts keys into the BIOS keyboard buffer (int 16h function 05h), so
// that the next program's int 16h function 00h reads them.
//
//   KEYS text
//
// Each character of the text is one key, with the scan code of its key on a
// US keyboard where that is a letter, digit or space.  A backslash starts a
// named key: \r Enter, \e Esc, \b Backspace, \t Tab, \u Up, \d Down, \1 F1,
// \\ a backslash, \xSSCC any key as four hex digits (scan code, character).
// The buffer holds 15 keys.  Exit code 0, or 1 (with a message) for a full
// buffer or a bad escape.
#include "helper.h"

namespace {

uint8_t scanCodeOf(char c) {
  static const char kRows[] = "1234567890" "QWERTYUIOP" "ASDFGHJKL" "ZXCVBNM";
  static const uint8_t kFirstScan[] = {0x02, 0x10, 0x1E, 0x2C};
  static const uint8_t kRowLength[] = {10, 10, 9, 7};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == ' ') return 0x39;
  int at = 0;
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < kRowLength[row]; ++i, ++at)
      if (kRows[at] == c) return static_cast<uint8_t>(kFirstScan[row] + i);
  return 0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool stuff(uint16_t key) {
  uint16_t ax = 0x0500;
  uint16_t cx = key;
  __asm__ volatile("int $0x16" : "+a"(ax) : "c"(cx) : "memory", "cc");
  return (ax & 0xFF) == 0;
}

}  // namespace

extern "C" int helperMain(char* text) {
  while (*text != 0) {
    uint16_t key;
    char c = *text++;
    if (c != '\\') {
      key = static_cast<uint16_t>((scanCodeOf(c) << 8) | static_cast<uint8_t>(c));
    } else {
      char name = *text++;
      switch (name) {
        case 'r': key = 0x1C0D; break;
        case 'e': key = 0x011B; break;
        case 'b': key = 0x0E08; break;
        case 't': key = 0x0F09; break;
        case 'u': key = 0x4800; break;
        case 'd': key = 0x5000; break;
        case '1': key = 0x3B00; break;
        case '\\': key = 0x2B5C; break;
        case 'x': {
          key = 0;
          for (int i = 0; i < 4; ++i) {
            int digit = hexDigit(*text);
            if (digit < 0) {
              helper::complain("KEYS: \\x needs four hex digits\r\n");
              return 1;
            }
            ++text;
            key = static_cast<uint16_t>((key << 4) | digit);
          }
          break;
        }
        default:
          helper::complain("KEYS: unknown key name after \\\r\n");
          return 1;
      }
    }
    if (!stuff(key)) {
      helper::complain("KEYS: the keyboard buffer is full\r\n");
      return 1;
    }
  }
  return 0;
}
