/*
 * Converts between CP437 bytes and Unicode in both directions, and turns raw terminal output back
 * into bytes that tests can compare. One table of 256 code points serves both ways: indexed by
 * byte to render, searched by code point to map back, with a second table of look-alikes as
 * fallback. Text coming in is split into code points by decodeUtf8 and then mapped by
 * cp437FromGlyph; teletypeTranscript also cuts out escape sequences before it decodes. Whatever
 * fails to decode or has no byte becomes '?', so bad input shows up in a comparison instead of
 * vanishing.
 */
#include "harness/cp437.h"

namespace mirzel_test {
namespace {

// Indexed by byte value: entry 0xC9 is 0x2554. Bytes 01h to 1Fh and 7Fh hold their picture glyphs,
// not control codes. The 0 for byte 00h is no drawable glyph, so the code that renders text puts a
// space in its place.
const uint32_t kGlyphs[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Consulted only after kGlyphs has no match, so an alias cannot override a byte's own glyph.
// Several code points may share one byte, as the two for 0xED do.
struct Alias {
  uint32_t codePoint;
  uint8_t byte;
};
// Look-alikes that other CP437 tables use for the same glyphs.
const Alias kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for sharp s
    {0x03BC, 0xE6},  // Greek mu for micro sign
    {0x2126, 0xEA},  // ohm sign for Omega
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set
    {0x2208, 0xEE},  // element of
    {0x2211, 0xE4},  // n-ary summation
    {0x22C5, 0xFA},  // dot operator
    {0x2713, 0xFB},  // check mark
};

// Picks the shortest UTF-8 form, one to four bytes, by the size of the code point. For 0xC7 the
// two-byte branch gives 0xC0 | 3 = 0xC3, then 0x80 | 7 = 0x87.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at text[i]; returns its code point (or -1 for a
// malformed byte) and advances i.
long decodeUtf8(std::string_view text, size_t& i) {
  // The caller must ensure i < text.size(). Every path moves i on by at least one byte, which is
  // what ends the callers' loops.
  uint8_t lead = static_cast<uint8_t>(text[i]);
  int extra;
  uint32_t cp;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++i;
    return -1;
  }
  // i + extra is the index of the last byte needed. A sequence cut off by the end of the text
  // gives up its lead byte only, so E2 95 at the end yields -1 twice.
  if (i + extra >= text.size()) {
    ++i;
    return -1;
  }
  for (int k = 1; k <= extra; ++k) {
    uint8_t b = static_cast<uint8_t>(text[i + k]);
    // Only the lead byte is dropped here, so the byte that broke the sequence is decoded afresh:
    // E2 41 gives -1 and then 'A'.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    // Each continuation byte adds six low bits. E2 95 94 starts with 2, becomes 0x95, then 0x2554.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Skips the escape sequence that starts with the ESC at raw[i].
void skipEscape(std::string_view raw, size_t& i) {
  ++i;  // ESC
  if (i >= raw.size()) return;
  char c = raw[i++];
  if (c == '[') {  // CSI: parameters and intermediates, then a final byte
    // The '[' is already consumed; it lies in the final-byte range itself and would end the loop
    // at once. In ESC [ 3 1 m, the digits are below 0x40 and 'm' (0x6D) ends the sequence. Without
    // a final byte, the rest of the input is skipped.
    while (i < raw.size()) {
      uint8_t b = static_cast<uint8_t>(raw[i++]);
      if (b >= 0x40 && b <= 0x7E) return;
    }
  } else if (c == ']' || c == 'P' || c == '_' || c == '^') {  // strings
    // A string runs to BEL or to ESC followed by a backslash; any other ESC inside it is skipped
    // as content.
    while (i < raw.size()) {
      char b = raw[i++];
      if (b == '\a') return;
      if (b == '\x1b' && i < raw.size() && raw[i] == '\\') {
        ++i;
        return;
      }
    }
  } else if (c == '(' || c == ')' || c == '*' || c == '+' || c == '#' ||
             c == '%' || c == ' ') {
    if (i < raw.size()) ++i;  // one designator byte
  }
  // Any other byte after ESC is a two-byte sequence (ESC 7, ESC =, ...).
}

}  // namespace

uint32_t cp437Glyph(uint8_t byte) { return kGlyphs[byte]; }

int cp437FromGlyph(uint32_t codePoint) {
  // ASCII returns before the table search, so a real CR (0x0D) stays 0Dh, while the note glyph
  // 0x266A finds the same byte through the table. Likewise both 0x7F and 0x2302 give 7Fh.
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (int b = 0; b < 256; ++b)
    if (kGlyphs[b] == codePoint) return b;
  for (const Alias& a : kAliases)
    if (a.codePoint == codePoint) return a.byte;
  return -1;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    appendUtf8(out, b == 0 ? 0x20 : kGlyphs[b]);
  }
  return out;
}

std::string cp(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    long c = decodeUtf8(utf8, i);
    int b = c < 0 ? -1 : cp437FromGlyph(static_cast<uint32_t>(c));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string teletypeTranscript(std::string_view raw) {
  std::string out;
  size_t i = 0;
  while (i < raw.size()) {
    // This test must come before decoding: a raw ESC would otherwise pass through as byte 1Bh,
    // just like the arrow glyph 0x2190 that stands for a displayed 1Bh.
    if (raw[i] == '\x1b') {
      // ESC D (index) is the teletype's line feed in a column other than 0.
      if (i + 1 < raw.size() && raw[i + 1] == 'D') out += '\n';
      skipEscape(raw, i);
      continue;
    }
    long c = decodeUtf8(raw, i);
    int b = c < 0 ? -1 : cp437FromGlyph(static_cast<uint32_t>(c));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string showBytes(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    switch (c) {
      case '\r': out += "<CR>"; break;
      // The real newline after the marker breaks the rendering into the same lines as the text.
      case '\n': out += "<LF>\n"; break;
      case '\a': out += "<BEL>"; break;
      case '\b': out += "<BS>"; break;
      // The cast keeps bytes from 80h up from becoming negative indexes where char is signed.
      default: appendUtf8(out, c == 0 ? 0x20 : kGlyphs[static_cast<uint8_t>(c)]);
    }
  }
  return out;
}

}  // namespace mirzel_test
