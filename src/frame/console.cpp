#include "frame/console.h"

#include "platform/platform.h"

namespace {
const uint8_t kNormalAttribute = 7;
}

void printText(const char* text) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p) {
    biosTeletype(*p);
  }
}

void setCursor(uint8_t row, uint8_t column) { biosSetCursor(row, column); }

void putCharAt(uint8_t row, uint8_t column, uint8_t character) {
  setCursor(row, column);
  biosWriteCharacter(character, kNormalAttribute);
}

Key readKey() {
  uint16_t raw = biosReadKey();
  Key key;
  key.character = static_cast<uint8_t>(raw & 0xFF);
  key.scan = static_cast<uint8_t>(raw >> 8);
  // The enhanced keyboard marks its extra cursor keys with E0h; those are
  // extended keys like the others.  A high character with scan code 0 was
  // typed as a number on the keypad and stays a character.
  if (key.character >= 0xE0 && key.scan != 0) key.character = 0;
  return key;
}

bool askYesNo() {
  for (;;) {
    uint8_t c = readKey().character;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if (c == 'Y') return true;
    if (c == 'N') return false;
  }
}
