// The screen where standard output is no terminal or console (a file, a
// pipe): the text as the program wrote it, every byte its code page 437 glyph
// in UTF-8 but for the four teletype controls, and not one escape sequence.
// Positioned characters (the help screen, the chart) are kept in a page of
// rows, which goes out as its rows in order, one line each, before the next
// teletype output, key read or exit.  The Linux and the Windows host write
// the very same bytes through it.
#ifndef MIRZEL_PLATFORM_SHARED_PLAIN_SCREEN_H
#define MIRZEL_PLATFORM_SHARED_PLAIN_SCREEN_H

#include <stddef.h>
#include <stdint.h>

namespace shared_host {

void plainTeletype(uint8_t character);
void plainSetCursor(uint8_t row, uint8_t column);
void plainWriteCharacter(uint8_t character);
// Sends out the page of positioned rows, if it holds any.
void plainFlushPage();
// Whether the last byte sent out is not a line's end (false before any).
bool plainLineOpen();

}  // namespace shared_host

#endif
