#include "platform/shared/plain_screen.h"

#include "platform/shared/cp437.h"
#include "platform/shared/shared_host.h"

namespace {

const unsigned kColumns = 80, kRows = 25;

// Where the last plainSetCursor put the cursor; no cell is written before one.
bool cursorKnown = false;
uint8_t cursorRow = 0, cursorColumn = 0;

// The positioned characters not yet written out, and how far each row is
// filled (0: untouched).
uint8_t page[kRows][kColumns];
uint8_t pageWidth[kRows];
bool pageUsed = false;

// Whether a byte went out after the last LF.
bool lineOpen = false;

void putGlyph(uint8_t byte) {
  char utf8[shared_host::kLongestUtf8Glyph];
  shared_host::putScreenBytes(utf8, shared_host::utf8Glyph(byte, utf8));
  lineOpen = true;
}

}  // namespace

// Each row up to its last character and a CR LF; the page is empty after.
void shared_host::plainFlushPage() {
  if (!pageUsed) return;
  pageUsed = false;
  for (unsigned row = 0; row < kRows; ++row) {
    if (pageWidth[row] == 0) continue;
    for (unsigned c = 0; c < pageWidth[row]; ++c) {
      putGlyph(page[row][c]);
      page[row][c] = 0;
    }
    pageWidth[row] = 0;
    shared_host::putScreenBytes("\r\n", 2);
    lineOpen = false;
  }
}

bool shared_host::plainLineOpen() { return lineOpen; }

// The text as it is, its CR LF line ends included.
void shared_host::plainTeletype(uint8_t character) {
  plainFlushPage();
  if (character == 0x07 || character == 0x08 || character == 0x0A || character == 0x0D) {
    const char control = static_cast<char>(character);
    shared_host::putScreenBytes(&control, 1);
    lineOpen = character != 0x0A;
  } else {
    putGlyph(character);
  }
}

void shared_host::plainSetCursor(uint8_t row, uint8_t column) {
  cursorRow = row;
  cursorColumn = column;
  cursorKnown = true;
}

void shared_host::plainWriteCharacter(uint8_t character) {
  if (!cursorKnown || cursorRow >= kRows || cursorColumn >= kColumns) return;
  page[cursorRow][cursorColumn] = character == 0 ? ' ' : character;
  if (pageWidth[cursorRow] <= cursorColumn) pageWidth[cursorRow] = static_cast<uint8_t>(cursorColumn + 1);
  pageUsed = true;
}
