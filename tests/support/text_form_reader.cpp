/*
 * Turns the body of a text form into the bytes it stands for in one pass from front to back, and
 * builds the text that ends the screen when that pass fails. readBody leaves the kind of error and
 * the place in errorEnd; bodyErrorScreen needs that result together with the same body bytes to
 * cut out the context. wordFromField stands apart and turns four characters into a 16-bit word.
 */
#include "support/text_form_reader.h"

namespace text_form {

Body readBody(const uint8_t* body, size_t size, uint8_t carat, uint8_t plus, uint8_t hash,
              bool keepElements) {
  // Written to places made ready in advance: this runs over every byte of
  // every input, so it must cost little beside the program itself.
  Body result;
  // An element uses at least one body byte and yields at most one, so size places are enough for
  // both vectors until finish cuts them.
  result.data.resize(size);
  if (keepElements) result.elements.resize(size);
  uint8_t* out = result.data.data();
  Element* element = keepElements ? result.elements.data() : nullptr;
  size_t n = 0, elements = 0, i = 0;
  auto note = [&](uint8_t length, bool softBreak) {
    // body[i - 1] is the element's last byte only once i has passed the whole element, so note
    // comes after the last read.
    if (element != nullptr) element[elements] = Element{length, softBreak, body[i - 1]};
    ++elements;
  };
  auto finish = [&](BodyError error, size_t end) {
    result.data.resize(n);
    if (keepElements) result.elements.resize(elements);
    result.error = error;
    result.errorEnd = end;
    return result;
  };
  while (i < size) {
    uint8_t b = body[i++];
    if (b != carat) {
      out[n++] = b;
      note(1, false);
      continue;
    }
    if (i == size) return finish(BodyError::kMissingAfterCarat, size);
    uint8_t c = body[i++];
    if (c == plus || c == hash) {
      if (i == size) {
        return finish(c == plus ? BodyError::kMissingAfterPlus : BodyError::kMissingAfterHash, size);
      }
      uint8_t m = body[i++];
      // plus is tested before hash and wins when both are the same character. 'A' (41h) gives C1h
      // after plus and 81h after hash.
      out[n++] = c == plus ? static_cast<uint8_t>(m | 0x80)
                           : static_cast<uint8_t>(((m - 0x40) & 0xFF) | 0x80);
      note(3, false);
    } else if (c == '\r') {
      if (i == size) return finish(BodyError::kMissingLineFeed, size);
      ++i;
      note(3, true);
    } else if (c == '2') {
      out[n++] = carat;
      note(2, false);
    } else {
      uint8_t upper = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
      if (upper < 0x40 || upper > 0x5F) return finish(BodyError::kUnknownCode, i);
      out[n++] = static_cast<uint8_t>(upper - 0x40);
      note(2, false);
    }
  }
  return finish(BodyError::kNone, 0);
}

std::string bodyErrorScreen(const uint8_t* body, const Body& read, const BodyErrorTexts& texts) {
  std::string shown;
  bool cut = false;
  if (read.error == BodyError::kUnknownCode) {
    // errorEnd - 1 is the offending byte's index. With errorEnd 32769 the block starts at 32768,
    // so one byte is shown.
    const size_t blockStart = (read.errorEnd - 1) / kInputBlock * kInputBlock;
    const size_t start = read.errorEnd - blockStart > 80 ? read.errorEnd - 80 : blockStart;
    for (size_t i = start; i < read.errorEnd && !cut; ++i) {
      if (body[i] == 0) cut = true;
      else shown.push_back(static_cast<char>(body[i]));
    }
  }
  if (!cut) shown += "<-";
  switch (read.error) {
    case BodyError::kMissingAfterCarat: return shown + texts.missingAfterCarat;
    case BodyError::kMissingAfterPlus: return shown + texts.missingAfterPlus;
    case BodyError::kMissingAfterHash: return shown + texts.missingAfterHash;
    case BodyError::kMissingLineFeed: return shown + texts.missingLineFeed;
    case BodyError::kUnknownCode: return shown + texts.unknownCode;
    case BodyError::kNone: break;
  }
  return shown;
}

uint16_t wordFromField(const uint8_t* f) {
  // A field need not hold nibble pairs: each character less 20h, the first
  // shifted up by four bits, both cut to 8 bits.
  auto pair = [](uint8_t first, uint8_t second) {
    return static_cast<uint8_t>(((unsigned(first) - 0x20u) << 4) | (unsigned(second) - 0x20u));
  };
  // "!(,/" gives the bytes 18h and CFh, thus 18CFh, the DOS date 1992-06-15.
  return static_cast<uint16_t>((pair(f[0], f[1]) << 8) | pair(f[2], f[3]));
}

}  // namespace text_form
