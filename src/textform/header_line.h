// The text form's header line, nibble pairs and the header check character.
//
// Header line (75 bytes):
//    0  6  magic "mirzel"            36  3  extension of the binary file
//    6  4  version "0000"            39 33  spaces
//   10  6  binary file length        72  1  header check character
//   16  6  text file length          73  2  CR LF
//   22  4  date word, 26 4 time word
//   30  1  carat, 31 plus, 32 hash, 33 line length (a space for 0), 34 2 spaces
// Numbers are nibble pairs, most significant byte first.  doc/text-form.md
// describes the whole format: the header line, the body's escapes and soft
// line breaks, and the rules the decoder reads them by.
#ifndef MIRZEL_TEXTFORM_HEADER_LINE_H
#define MIRZEL_TEXTFORM_HEADER_LINE_H

#include <stdint.h>

const uint16_t kHeaderLineSize = 75;

enum HeaderOffset : uint8_t {
  kMagicOffset = 0,
  kMagicSize = 6,
  kVersionOffset = 6,
  kVersionSize = 4,
  kBinaryLengthOffset = 10,
  kTextLengthOffset = 16,
  kDateOffset = 22,
  kTimeOffset = 26,
  kCaratOffset = 30,
  kPlusOffset = 31,
  kHashOffset = 32,
  kLineLengthOffset = 33,
  kExtensionOffset = 36,
  kCheckOffset = 72,
};

struct HeaderLine {
  uint8_t bytes[kHeaderLineSize];
};

extern HeaderLine headerLine;

// Resets `headerLine` to the template: "mirzel0000", spaces, the default
// settings "^+#H", spaces, a space for the check character, CR LF.
void startHeaderLine();

struct NibblePair {
  uint8_t first;   // high four bits + 0x20
  uint8_t second;  // low four bits + 0x20
};

NibblePair putNibblePair(uint8_t byte);
uint8_t getNibblePair(uint8_t first, uint8_t second);

// The sum of offsets 0 to 71, modulo 256, AND 7Fh, OR 20h.
uint8_t headerCheckCharacter(const HeaderLine& line);

// Writes the low 24 bits of a length as three nibble pairs at an offset.
void putLength(HeaderLine& line, uint8_t offset, uint32_t length);

// Writes a 16-bit word as two nibble pairs, high byte first.
void putWord(HeaderLine& line, uint8_t offset, uint16_t word);
uint16_t getWord(const HeaderLine& line, uint8_t offset);

extern const uint8_t kMagic[kMagicSize];

#endif
