// Code page 437, the PC's own: the glyph of every byte value, as the Linux
// and the Windows host show it.
#ifndef MIRZEL_PLATFORM_SHARED_CP437_H
#define MIRZEL_PLATFORM_SHARED_CP437_H

#include <stddef.h>
#include <stdint.h>

namespace shared_host {

// The Unicode code point of the glyph of a byte (the byte 00h: a blank).
// Every glyph lies in the Basic Multilingual Plane: one UTF-16 unit.
uint32_t cp437CodePoint(uint8_t byte);
// The byte whose glyph is the code point, or -1.
int cp437FromCodePoint(uint32_t codePoint);
// The glyph of a byte in UTF-8, into `out` (room for 3 bytes); its length.
const size_t kLongestUtf8Glyph = 3;
size_t utf8Glyph(uint8_t byte, char* out);
// A text of UTF-16 units (ended by 0) as the bytes of its glyphs, into
// `out` (room for `longest` + 1, ended by 0): a unit that is no glyph (a
// surrogate is none either) becomes '?' and sets `unshown`.  False when the
// text is longer than `longest`, cut there.
bool cp437Text(const uint16_t* units, char* out, size_t longest, bool& unshown);

}  // namespace shared_host

#endif
