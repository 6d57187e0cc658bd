// The PC's screen on a terminal that takes escape sequences (Linux's, the
// browser's): 80 columns, the teletype wrapping behind the last
// (teletype.cpp), every character in the normal rendition, each byte its
// code page 437 glyph in UTF-8, and only the four teletype controls sent as
// controls, so nothing the program shows can form an escape sequence.  Each
// piece (a glyph, a control, a cursor movement) goes to
// shared_host::putScreenBytes whole.
#include "platform/shared/cp437.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

// Where the last biosSetCursor put the cursor, while no teletype output has
// moved it since.
bool cursorKnown = false;
uint8_t cursorRow = 0, cursorColumn = 0;

// The terminal's rendition has been made the normal one (attribute 7).
bool normalRendition = false;

// The bytes of one piece, sent out as it ends.  The first piece starts in the
// normal rendition, whatever rendition the terminal was left in.
struct Piece {
  char bytes[shared_host::kLongestScreenPiece];
  size_t length = 0;

  Piece() {
    if (normalRendition) return;
    text("\x1b[m");
    normalRendition = true;
  }
  ~Piece() { shared_host::putScreenBytes(bytes, length); }

  void put(char c) { bytes[length++] = c; }
  void text(const char* t) {
    for (; *t != 0; ++t) put(*t);
  }
  void number(unsigned value) { length += shared_host::decimalDigits(value, bytes + length); }
  void glyph(uint8_t byte) { length += shared_host::utf8Glyph(byte, bytes + length); }
  // CSI row;column H, both counted from 1 on the terminal.
  void cursorPosition(uint8_t row, uint8_t col) {
    text("\x1b[");
    number(row + 1u);
    put(';');
    number(col + 1u);
    put('H');
  }
};

}  // namespace

// LF goes one row down in the same column; the row behind the last column
// is reached as on the PC, whatever the width of the terminal and whether it
// turns LF into CR LF.
void shared_host::terminalTeletype(uint8_t character) {
  Piece piece;
  cursorKnown = false;
  switch (teletypeStep(character)) {
    case TeletypeStep::kNothing: break;
    case TeletypeStep::kControl: piece.put(static_cast<char>(character)); break;
    case TeletypeStep::kLineDown: piece.text("\x1b" "D"); break;  // index: down, scrolling at the bottom
    case TeletypeStep::kGlyph: piece.glyph(character); break;
    case TeletypeStep::kGlyphThenNextRow:
      piece.glyph(character);
      piece.text("\x1b" "E");  // next line: column 0 of the row below
      break;
  }
}

void shared_host::terminalSetCursor(uint8_t row, uint8_t col) {
  cursorRow = row;
  cursorColumn = col;
  cursorKnown = true;
  Piece piece;
  piece.cursorPosition(row, col);
  setTeletypeColumn(col);
}

// Attribute 7, the only one the program writes, is the terminal's normal
// rendition.
void shared_host::terminalWriteCharacter(uint8_t character) {
  Piece piece;
  if (cursorKnown) {
    piece.glyph(character);
    piece.cursorPosition(cursorRow, cursorColumn);
  } else {
    piece.text("\x1b" "7");  // save the cursor, write, and go back to it
    piece.glyph(character);
    piece.text("\x1b" "8");
  }
}
