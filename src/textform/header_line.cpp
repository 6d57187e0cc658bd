/*
 * Builds and reads the header line in one shared buffer, `headerLine`. For a new text form,
 * startHeaderLine resets it and putLength and putWord fill number fields; the check character must
 * be computed last, since it sums the bytes before it. When a file is converted back,
 * recognizeTextForm copies its line in instead.
 */
#include "textform/header_line.h"

HeaderLine headerLine;

const uint8_t kMagic[kMagicSize] = {'m', 'i', 'r', 'z', 'e', 'l'};

void startHeaderLine() {
  static const char kTemplateStart[] = "mirzel0000";
  for (uint16_t i = 0; i < kHeaderLineSize; ++i) headerLine.bytes[i] = ' ';
  for (uint16_t i = 0; i < 10; ++i) headerLine.bytes[i] = static_cast<uint8_t>(kTemplateStart[i]);
  headerLine.bytes[kCaratOffset] = '^';
  headerLine.bytes[kPlusOffset] = '+';
  headerLine.bytes[kHashOffset] = '#';
  // The byte's value is the line length: 'H' stands for 72.
  headerLine.bytes[kLineLengthOffset] = 'H';
  headerLine.bytes[73] = '\r';
  headerLine.bytes[74] = '\n';
}

NibblePair putNibblePair(uint8_t byte) {
  NibblePair pair;
  // C1h becomes 2Ch 21h, so both halves stay printable, 20h to 2Fh.
  pair.first = static_cast<uint8_t>((byte >> 4) + 0x20);
  pair.second = static_cast<uint8_t>((byte & 0x0F) + 0x20);
  return pair;
}

uint8_t getNibblePair(uint8_t first, uint8_t second) {
  // Takes any bytes without a range check: 60h 24h gives 04h, because 40h shifted left by four
  // loses its high bits.
  return static_cast<uint8_t>((static_cast<uint8_t>(first - 0x20) << 4) |
                              static_cast<uint8_t>(second - 0x20));
}

uint8_t headerCheckCharacter(const HeaderLine& line) {
  uint8_t sum = 0;
  for (uint16_t i = 0; i < kCheckOffset; ++i) sum = static_cast<uint8_t>(sum + line.bytes[i]);
  // Bit 7 is dropped and bit 5 is set, so the result is never a control code: a sum of C1h gives
  // 61h.
  return static_cast<uint8_t>((sum & 0x7F) | 0x20);
}

namespace {
void putByteAt(HeaderLine& line, uint8_t offset, uint8_t byte) {
  NibblePair pair = putNibblePair(byte);
  line.bytes[offset] = pair.first;
  line.bytes[offset + 1] = pair.second;
}
}  // namespace

void putLength(HeaderLine& line, uint8_t offset, uint32_t length) {
  putByteAt(line, offset, static_cast<uint8_t>(length >> 16));
  putByteAt(line, static_cast<uint8_t>(offset + 2), static_cast<uint8_t>(length >> 8));
  putByteAt(line, static_cast<uint8_t>(offset + 4), static_cast<uint8_t>(length));
}

void putWord(HeaderLine& line, uint8_t offset, uint16_t word) {
  putByteAt(line, offset, static_cast<uint8_t>(word >> 8));
  putByteAt(line, static_cast<uint8_t>(offset + 2), static_cast<uint8_t>(word));
}

uint16_t getWord(const HeaderLine& line, uint8_t offset) {
  uint8_t high = getNibblePair(line.bytes[offset], line.bytes[offset + 1]);
  uint8_t low = getNibblePair(line.bytes[offset + 2], line.bytes[offset + 3]);
  return static_cast<uint16_t>((high << 8) | low);
}
