// The teletype (int 10h 0Eh) on a terminal or a console: the column it
// keeps, of the PC's 80 whatever the width of the terminal; the four
// controls act (a backspace stops at column 0), every other byte is a
// glyph, and behind the last column the teletype goes to the next row's
// start.
#include "platform/shared/shared_host.h"

namespace {

// The teletype's column; the run starts at a line's start.
unsigned column = 0;

}  // namespace

shared_host::TeletypeStep shared_host::teletypeStep(uint8_t character) {
  switch (character) {
    case 0x07: return TeletypeStep::kControl;
    case 0x08:
      if (column == 0) return TeletypeStep::kNothing;
      --column;
      return TeletypeStep::kControl;
    case 0x0A: return column == 0 ? TeletypeStep::kControl : TeletypeStep::kLineDown;
    case 0x0D:
      column = 0;
      return TeletypeStep::kControl;
    default:
      if (++column < kScreenColumns) return TeletypeStep::kGlyph;
      column = 0;
      return TeletypeStep::kGlyphThenNextRow;
  }
}

void shared_host::setTeletypeColumn(unsigned c) { column = c; }
