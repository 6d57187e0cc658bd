/*
 * Turns a text form body back into bytes in one forward pass, and packs and unpacks header fields.
 * readBody moves one index over raw bytes and carat escapes, filling data and elements until the
 * input ends or the first error stops it, with what was read so far kept. The field helpers hold
 * no state; a nibble pair stores each half of a byte as 20h plus its value.
 */
#include "text_form_reader.h"

namespace text_form {

Body readBody(const uint8_t* body, size_t size, uint8_t carat, uint8_t plus, uint8_t hash) {
  Body result;
  result.data.reserve(size);
  result.elements.reserve(size);
  size_t i = 0;
  auto fail = [&](BodyError error, size_t end) {
    result.error = error;
    result.errorEnd = end;
    return result;
  };
  // Call this only once i has passed the whole element, because body[i - 1] is recorded as its
  // last byte.
  auto emit = [&](uint8_t value, uint8_t length) {
    result.data.push_back(value);
    result.elements.push_back(Element{length, false, body[i - 1]});
  };
  while (i < size) {
    uint8_t b = body[i++];
    if (b != carat) {
      emit(b, 1);
      continue;
    }
    if (i == size) return fail(BodyError::kMissingAfterCarat, size);
    uint8_t n = body[i++];
    // The markers are tested before CR, '2' and the letters, so a marker set to one of those wins.
    if (n == plus || n == hash) {
      if (i == size) {
        return fail(n == plus ? BodyError::kMissingAfterPlus : BodyError::kMissingAfterHash, size);
      }
      uint8_t m = body[i++];
      // With plus, 41h gives C1h; with hash it gives 81h.
      emit(n == plus ? static_cast<uint8_t>(m | 0x80) : static_cast<uint8_t>(((m - 0x40) & 0xFF) | 0x80), 3);
    } else if (n == '\r') {
      if (i == size) return fail(BodyError::kMissingLineFeed, size);
      // Any byte is accepted after the CR, not just a line feed; the break adds an element but no
      // data.
      ++i;
      result.elements.push_back(Element{3, true, body[i - 1]});
    } else if (n == '2') {
      emit(carat, 2);
    } else {
      // Folding makes ^a and ^A both give 1.
      uint8_t upper = (n >= 'a' && n <= 'z') ? static_cast<uint8_t>(n - 32) : n;
      if (upper < 0x40 || upper > 0x5F) return fail(BodyError::kUnknownCode, i);
      emit(static_cast<uint8_t>(upper - 0x40), 2);
    }
  }
  return result;
}

std::string nibblePair(uint8_t byte) {
  return std::string{static_cast<char>(0x20 + (byte >> 4)), static_cast<char>(0x20 + (byte & 15))};
}

std::string lengthField(uint32_t length) {
  return nibblePair(static_cast<uint8_t>(length >> 16)) + nibblePair(static_cast<uint8_t>(length >> 8)) +
         nibblePair(static_cast<uint8_t>(length));
}

std::string wordField(uint16_t word) {
  return nibblePair(static_cast<uint8_t>(word >> 8)) + nibblePair(static_cast<uint8_t>(word));
}

uint16_t wordFromField(const uint8_t* f) {
  // A field need not hold nibble pairs: each character less 20h, the first
  // shifted up by four bits, both cut to 8 bits.
  auto pair = [](uint8_t first, uint8_t second) {
    // The second character can spill into the high nibble: 24h 31h gives 40h OR 11h, which is 51h.
    return static_cast<uint8_t>(((unsigned(first) - 0x20u) << 4) | (unsigned(second) - 0x20u));
  };
  return static_cast<uint16_t>((pair(f[0], f[1]) << 8) | pair(f[2], f[3]));
}

uint8_t checkCharacter(const uint8_t* header) {
  unsigned sum = 0;
  for (size_t i = 0; i < 72; ++i) sum += header[i];
  return static_cast<uint8_t>(((sum & 0xFF) & 0x7F) | 0x20);
}

}  // namespace text_form
