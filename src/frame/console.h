// Console and keyboard: every character shown and every key read passes
// through these five operations, which sit on the BIOS video and keyboard
// services.
#ifndef MIRZEL_FRAME_CONSOLE_H
#define MIRZEL_FRAME_CONSOLE_H

#include <stdint.h>

struct Key {
  uint8_t character;  // 0 for an extended key (cursor and function keys)
  uint8_t scan;
};

// Teletype output of a NUL-terminated text: BEL, backspace, LF and CR act,
// every other byte shows its glyph.
void printText(const char* text);

// Positioned output: the glyph of any byte at a row and column, attribute 7.
// The cursor stays on the cell written.
void putCharAt(uint8_t row, uint8_t column, uint8_t character);

void setCursor(uint8_t row, uint8_t column);

// Waits for a key; nothing is echoed.
Key readKey();

// Waits for Y or N (either case) and ignores every other key.
bool askYesNo();

#endif
