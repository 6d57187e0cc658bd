// A second, plain reader of the text form, written from the format alone and
// sharing no code with the decoder: what the fuzz targets and the tests of
// bodies too large to spell out compare the program's results with.  The
// text form as a test builds it is in tests/support/text_form_model.h.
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

// The texts of the body errors, as the caller knows them.
struct BodyErrorTexts {
  std::string missingAfterCarat, missingAfterPlus, missingAfterHash, missingLineFeed, unknownCode;
};

// What the screen ends with after a body error: up to 80 bytes of the input
// block (of kInputBlock bytes) before the reading position, printed as text
// (so a NUL ends them, the arrow as well), "<-", the error's text.  The
// "missing" errors are found by a read that returns nothing: nothing stands
// before their arrow.
const size_t kInputBlock = 32768;
std::string bodyErrorScreen(const uint8_t* body, const Body& read, const BodyErrorTexts& texts);

// The word that a date or time field stands for.
uint16_t wordFromField(const uint8_t* field);

}  // namespace text_form

#endif
