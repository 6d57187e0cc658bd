// A second, plain reader of the text form, written from the format alone and
// sharing no code with the decoder: what the targets compare the program's
// results with.
#ifndef MIRZEL_FUZZ_TEXT_FORM_READER_H
#define MIRZEL_FUZZ_TEXT_FORM_READER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace text_form {

const size_t kHeaderSize = 75;

enum class BodyError { kNone, kMissingAfterCarat, kMissingAfterPlus, kMissingAfterHash,
                       kMissingLineFeed, kUnknownCode };

// One element of the body as it was read.
struct Element {
  uint8_t length;   // body bytes: 1 (raw), 2 or 3 (escapes, soft line break)
  bool softBreak;   // carat character, CR and one more byte: stands for nothing
  uint8_t lastByte;
};

struct Body {
  std::vector<uint8_t> data;       // the bytes the elements stand for, up to an error
  std::vector<Element> elements;   // every element read, in order (when kept)
  BodyError error = BodyError::kNone;
  // With an error: the number of body bytes read when it was found (the
  // offending byte included; all of them for an end of input).
  size_t errorEnd = 0;
};

// The elements are kept only when asked for.
Body readBody(const uint8_t* body, size_t size, uint8_t carat, uint8_t plus, uint8_t hash,
              bool keepElements);

// The two characters of a byte's nibble pair, and the six of a 24-bit length.
std::string nibblePair(uint8_t byte);
std::string lengthField(uint32_t length);
std::string wordField(uint16_t word);
uint16_t wordFromField(const uint8_t* field);

// The sum of the first 72 bytes, modulo 256, AND 7Fh, OR 20h.
uint8_t checkCharacter(const uint8_t* header);

}  // namespace text_form

#endif
