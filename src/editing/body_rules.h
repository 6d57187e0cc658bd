// How the room reads a body fast: an element as the decoder's states read
// it, inline where a pass takes many, and raw bytes a word at a time.  Not
// part of the room's face.
#ifndef MIRZEL_EDITING_BODY_RULES_H
#define MIRZEL_EDITING_BODY_RULES_H

#include "editing/editing.h"
#include "textform/carat_forms.h"

// Eight bytes of a form, read and written whole.  Only whether a word holds
// a byte is asked, never where: the order of its bytes does not matter.
typedef uint64_t BodyWord;
const size_t kBodyWordSize = sizeof(BodyWord);
const BodyWord kBodyEachByte = ~static_cast<BodyWord>(0) / 0xFF;  // 01h each

inline BodyWord bodyWord(const uint8_t* at) {
  BodyWord word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

inline void putBodyWord(uint8_t* at, BodyWord word) { __builtin_memcpy(at, &word, sizeof word); }

// Whether a byte of `word` is `byte`.
inline bool wordHolds(BodyWord word, uint8_t byte) {
  const BodyWord x = word ^ (kBodyEachByte * byte);  // a zero byte where `byte` stands
  return ((x - kBodyEachByte) & ~x & (kBodyEachByte * 0x80)) != 0;
}

// The element at `position`, as editElementAt tells it.
inline bool bodyElementAt(const uint8_t* form, size_t length, const EditHeader* header,
                          size_t position, EditElement* element, EditBodyError* error) {
  *error = kEditBodyWhole;
  element->start = position;
  if (position >= length) return false;
  const uint8_t b = form[position];
  if (b != header->carat) {
    element->size = 1;
    element->byte = b;
    return true;
  }
  if (position + 1 >= length) {
    *error = kEditMissingAfterCarat;
    return false;
  }
  const uint8_t n = form[position + 1];
  switch (caratForm(n, header->plus, header->hash)) {
    case kPlusForm:
    case kHashForm:
      if (position + 2 >= length) {
        *error = n == header->plus ? kEditMissingAfterPlus : kEditMissingAfterHash;
        return false;
      }
      element->size = 3;
      element->byte = n == header->plus ? plusFormValue(form[position + 2])
                                        : hashFormValue(form[position + 2]);
      return true;
    case kSoftBreakForm:
      if (position + 2 >= length) {
        *error = kEditMissingLineFeed;
        return false;
      }
      element->size = 3;
      element->byte = -1;
      return true;
    case kCaratEscapeForm:
      element->size = 2;
      element->byte = header->carat;
      return true;
    case kControlForm:
      element->size = 2;
      element->byte = controlLetterValue(n);
      return true;
    case kUnknownForm:
      break;
  }
  *error = kEditUnknownForm;
  return false;
}

#endif
