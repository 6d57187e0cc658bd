// Code page 437 as the terminal shows it: the glyph of every byte value, and the
// way back from what a terminal received (UTF-8 text, escape sequences) to the
// bytes the program meant.
#ifndef MIRZEL_TESTS_HARNESS_CP437_H
#define MIRZEL_TESTS_HARNESS_CP437_H

#include <cstdint>
#include <string>
#include <string_view>

namespace mirzel_test {

// The Unicode code point of the glyph of a byte (0 for the byte 00h).
uint32_t cp437Glyph(uint8_t byte);

// The byte whose glyph is the code point, or -1 when there is none.  Besides
// the usual glyph of each byte, a few look-alike code points that some tables
// use are taken too (Greek beta for 0E1h, micro sign or Greek mu for 0E6h, ...).
int cp437FromGlyph(uint32_t codePoint);

// Every byte as the UTF-8 of its glyph (the control bytes as glyphs too).
std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 text (as written in a test's source) to its CP437 bytes.  ASCII,
// control characters included, stays as it is; a code point without a CP437
// byte becomes '?'.  Used for expected texts: cp("╔══MIRZEL").
std::string cp(std::string_view utf8);

// A teletype transcript of what a terminal received: the UTF-8 decoded and
// mapped back to CP437 bytes; CR, LF, BEL, backspace and every other C0 byte
// kept as the byte itself; escape sequences (ESC ...) dropped, since a byte
// 1Bh that the program meant to show reaches the terminal as the glyph '←',
// but for ESC D (index), the teletype's LF away from column 0, kept as LF.
// A malformed UTF-8 byte or a code point without a CP437 byte becomes '?'.
std::string teletypeTranscript(std::string_view raw);

// A printable rendering of CP437 bytes for failure messages: the glyphs as
// UTF-8, with CR, LF, BEL and backspace written as <CR>, <LF>, <BEL>, <BS>.
std::string showBytes(std::string_view cp437);

}  // namespace mirzel_test

#endif
