// The character chart: every code as its glyph beside its decimal value,
// seven cells a row, 23 rows a page.
#include "cmdline/help.h"

#include "frame/console.h"
#include "frame/exits.h"

namespace {

const uint8_t kCellsPerRow = 7;
const uint8_t kCellWidth = 11;
const uint8_t kRowsPerPage = 23;
const uint8_t kPromptRow = 23;
const uint8_t kEscape = 27;

// Draws the cell of one code at a row and column: the character itself,
// " chr(", the code right-aligned in three columns, ")" and, unless it is
// the last cell of a full row, a space.
void drawCell(uint8_t row, uint8_t column, uint8_t code, bool trailingSpace) {
  char cell[kCellWidth] = {0, ' ', 'c', 'h', 'r', '(', ' ', ' ', ' ', ')', ' '};
  cell[0] = static_cast<char>(code);
  cell[8] = static_cast<char>('0' + code % 10);
  if (code >= 10) cell[7] = static_cast<char>('0' + code / 10 % 10);
  if (code >= 100) cell[6] = static_cast<char>('0' + code / 100);
  uint8_t width = trailingSpace ? kCellWidth : kCellWidth - 1;
  for (uint8_t i = 0; i < width; ++i) {
    putCharAt(row, static_cast<uint8_t>(column + i), static_cast<uint8_t>(cell[i]));
  }
}

}  // namespace

void showCharacterChart() {
  uint16_t code = 0;
  uint8_t row = 0;
  for (;;) {
    for (uint8_t cellIndex = 0; cellIndex < kCellsPerRow; ++cellIndex) {
      bool lastCode = code == 255;
      bool trailingSpace = lastCode || cellIndex + 1 < kCellsPerRow;
      drawCell(row, static_cast<uint8_t>(cellIndex * kCellWidth), static_cast<uint8_t>(code),
               trailingSpace);
      if (lastCode) exitQuietly();
      ++code;
    }
    if (++row == kRowsPerPage) {
      setCursor(kPromptRow, 0);
      printText("Type any key to continue.\r\n");
      if (readKey().character == kEscape) exitQuietly();
      row = 0;
    }
  }
}
