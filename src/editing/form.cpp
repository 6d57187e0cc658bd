// The header line and the elements of the body, read as the decoder reads
// them; the whole body in one pass is body_pass.cpp.
#include "editing/editing.h"

#include "editing/body_rules.h"

namespace {

const uint8_t kMagicText[] = {'m', 'i', 'r', 'z', 'e', 'l'};

// Three nibble pairs, or kEditNoLength when a character is none.
uint32_t lengthField(const uint8_t* form, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 6; ++i) {
    const uint8_t c = form[at + i];
    // Each character carries four bits, the highest first: 20h 20h 21h 22h 26h 27h give 1267h,
    // which is 4711. Six of them make at most 24 bits, so no length read here equals
    // kEditNoLength.
    if (c < 0x20 || c > 0x2F) return kEditNoLength;
    value = value * 16 + (c - 0x20);
  }
  return value;
}

uint16_t wordField(const uint8_t* form, size_t at) {
  uint16_t value = 0;
  // Unlike in the length field, a character outside 20h to 2Fh is not refused: its low four bits
  // count.
  for (size_t i = 0; i < 4; ++i) value = static_cast<uint16_t>(value * 16 + ((form[at + i] - 0x20) & 0x0F));
  return value;
}

}  // namespace

void editReadHeader(const uint8_t* form, size_t length, EditHeader* header) {
  // Zeroed first, so a form under 75 bytes leaves the fields below false or 0, and `extension`
  // keeps a NUL after its three characters.
  EditHeader h = {};
  h.recorded = kEditNoLength;
  h.whole = length >= kEditHeaderSize;
  h.magic = length >= 6;
  for (size_t i = 0; i < 6 && h.magic; ++i) h.magic = form[i] == kMagicText[i];
  if (h.whole) {
    h.versionKnown = form[6] == '0' && form[7] == '0' && form[8] == '0' && form[9] == '0';
    uint32_t sum = 0;
    for (size_t i = 0; i < 72; ++i) sum += form[i];
    // The low seven bits of the sum with bit 5 set, so never below 20h: a sum ending in C5h gives
    // 45h, then 65h.
    h.checked = static_cast<uint8_t>(((sum & 0xFF) & 0x7F) | 0x20) == form[72];
    h.carat = form[30];
    h.plus = form[31];
    h.hash = form[32];
    h.lineLength = form[33] == ' ' ? 0 : form[33];
    h.recorded = lengthField(form, 10);
    h.date = wordField(form, 22);
    h.time = wordField(form, 26);
    for (size_t i = 0; i < 3 && form[36 + i] != 0; ++i) h.extension[i] = static_cast<char>(form[36 + i]);
  }
  *header = h;
}

bool editElementAt(const uint8_t* form, size_t length, const EditHeader* header, size_t position,
                   EditElement* element, EditBodyError* error) {
  return bodyElementAt(form, length, header, position, element, error);
}

void editLineColumn(const uint8_t* form, size_t length, size_t position, uint32_t* line,
                    uint32_t* column) {
  uint32_t l = 1;
  size_t lineStart = 0;
  const size_t end = position < length ? position : length;
  for (size_t i = 0; i < end; ++i) {
    while (i + kBodyWordSize <= end && !wordHolds(bodyWord(form + i), '\n')) i += kBodyWordSize;
    // The word steps above can land on `end` itself, so `i` is tested again before its byte is
    // read.
    if (i < end && form[i] == '\n') ++l, lineStart = i + 1;
  }
  *line = l;
  *column = static_cast<uint32_t>(position - lineStart + 1);
}

bool editElementOfByte(const uint8_t* form, size_t length, const EditHeader* header,
                       uint32_t offset, EditElement* element) {
  uint32_t count = 0;
  size_t at = kEditHeaderSize;
  EditBodyError error;
  for (;;) {
    // raw bytes before the one looked for, a word at a time
    while (count + kBodyWordSize <= offset && at + kBodyWordSize <= length &&
           !wordHolds(bodyWord(form + at), header->carat)) {
      // No carat in the word means eight bytes of the original. The bound on `offset` lets a step
      // land on the byte looked for but not pass it.
      at += kBodyWordSize, count += kBodyWordSize;
    }
    if (!bodyElementAt(form, length, header, at, element, &error)) break;
    if (element->byte >= 0) {
      // Tested only for elements that stand for a byte, so a soft line break just before the byte
      // is not returned in its place.
      if (count == offset) return true;
      ++count;
    }
    at += element->size;
  }
  return false;
}

bool editByteAtPosition(const uint8_t* form, size_t length, const EditHeader* header,
                        size_t position, uint32_t* offset) {
  if (position < kEditHeaderSize) return false;
  uint32_t count = 0;
  size_t at = kEditHeaderSize;
  EditElement e;
  EditBodyError error;
  for (;;) {
    // raw bytes before the position, a word at a time
    while (at + kBodyWordSize <= position && at + kBodyWordSize <= length &&
           !wordHolds(bodyWord(form + at), header->carat)) {
      at += kBodyWordSize, count += kBodyWordSize;
    }
    if (!bodyElementAt(form, length, header, at, &e, &error)) break;
    if (e.byte >= 0) {
      // Only the end is compared, so a position inside a soft line break falls to the next byte:
      // with a break at 75 to 77 and a raw byte at 78, position 76 gives offset 0.
      if (position < at + e.size) {
        *offset = count;
        return true;
      }
      ++count;
    }
    at += e.size;
  }
  return false;
}
