// The runs where two files differ: what --check shows between a form's
// decoding and the file beside it, and the change list of patches.
#include "editing/editing.h"

namespace {

// Whether the files differ at byte i (one of them ending before it counts).
bool differs(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength, uint32_t i) {
  if (i >= aLength || i >= bLength) return i < aLength || i < bLength;
  return a[i] != b[i];
}

}  // namespace

bool editNextChange(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength,
                    uint32_t from, uint32_t join, EditChange* change) {
  const uint32_t longer = aLength > bLength ? aLength : bLength;
  uint32_t i = from;
  while (i < longer && !differs(a, aLength, b, bLength, i)) ++i;
  if (i >= longer) return false;
  change->offset = i;
  uint32_t end = i + 1;  // after the last byte that differs
  for (uint32_t k = end; k < longer; ++k) {
    if (differs(a, aLength, b, bLength, k)) {
      end = k + 1;
    } else if (k - end + 1 >= join) {
      break;
    }
  }
  change->length = end - i;
  return true;
}

void editChangedSpan(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength,
                     EditSpan* span) {
  const uint32_t shorter = aLength < bLength ? aLength : bLength;
  uint32_t start = 0;
  while (start < shorter && a[start] == b[start]) ++start;
  uint32_t end = 0;  // equal bytes at the ends, after `start`
  while (end < shorter - start && a[aLength - 1 - end] == b[bLength - 1 - end]) ++end;
  span->offset = start;
  span->aLength = aLength - start - end;
  span->bLength = bLength - start - end;
}
