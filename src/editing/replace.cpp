// Replacing text of the original in a form without moving any other byte.
#include "editing/editing.h"

#include "editing/room_rules.h"

namespace {

// The bytes of the new text from the place on, built in pieces.
struct Made {
  const uint8_t* core;  // the new text, less an ending it shares with old
  uint32_t coreLength;
  const uint8_t* rest;  // the old bytes kept after it: the tail, then the ending
  uint32_t tailLength, endingLength;
  uint32_t blanksAt;    // within the tail: where the blanks go
  uint32_t blanks, nuls;

  uint32_t length() const { return coreLength + tailLength + blanks + endingLength + nuls; }

  uint8_t at(uint32_t i) const {
    if (i < coreLength) return core[i];
    i -= coreLength;
    if (i < blanksAt) return rest[i];
    if (i < blanksAt + blanks) return ' ';
    i -= blanks;
    if (i < tailLength + endingLength) return rest[i];
    return 0;
  }
};

// Whether the form writes bytes 80h-FFh as escapes: as the first such byte
// after the place is written (within `near` bytes of it), else as whether
// any escape of the body begins with the plus or hash character.
bool writesExtended(const uint8_t* form, size_t length, const EditHeader* h, size_t from,
                    uint32_t near) {
  EditElement e;
  EditBodyError error;
  uint32_t seen = 0;
  for (size_t at = from; seen < near && editElementAt(form, length, h, at, &e, &error); at += e.size) {
    if (e.byte < 0) continue;
    ++seen;
    if (e.byte >= 0x80 && e.byte != h->carat) return e.size >= 3;
  }
  for (size_t i = kEditHeaderSize; i + 1 < length; ++i) {
    if (form[i] == h->carat && (form[i + 1] == h->plus || form[i + 1] == h->hash)) return true;
  }
  return false;
}

// The element for byte b in the form's escapes; returns its size.
size_t elementFor(const EditHeader* h, uint8_t b, bool extended, uint8_t* out) {
  const uint8_t c = h->carat, p = h->plus, x = h->hash;
  if (b == c) {
    out[0] = c, out[1] = '2';
    return 2;
  }
  if (b < 0x20) {
    if (b + 0x40 != p && b + 0x40 != x) {
      out[0] = c, out[1] = static_cast<uint8_t>(b + 0x40);
      return 2;
    }
    if (b >= 1 && b <= 0x1A && b + 0x60 != p && b + 0x60 != x) {
      out[0] = c, out[1] = static_cast<uint8_t>(b + 0x60);
      return 2;
    }
    out[0] = b;
    return 1;
  }
  if (b >= 0x80 && extended) {
    const uint8_t low = b & 0x7F;
    out[0] = c;
    if (low < 0x20 && x != p) {
      out[1] = x, out[2] = static_cast<uint8_t>(low + 0x40);
    } else {
      out[1] = p, out[2] = low;
    }
    return 3;
  }
  out[0] = b;
  return 1;
}

bool endsWith(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
  if (bLength > aLength) return false;
  for (size_t i = 0; i < bLength; ++i) {
    if (a[aLength - bLength + i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void editReplace(const uint8_t* form, size_t length, const EditHeader* header,
                 const uint8_t* original, uint32_t originalLength, const EditMatch* place,
                 const uint8_t* /*old*/, size_t oldLength, const uint8_t* replacement,
                 size_t replacementLength, bool nuls, uint8_t* out, size_t capacity,
                 EditReplacement* r) {
  *r = EditReplacement{};
  r->offset = place->offset;
  const uint8_t* bytes = original + place->offset;
  const uint32_t n = originalLength - place->offset;
  const StringEnd stop = editStringEnd(bytes, n, 0);
  const uint32_t size = terminatorSize(stop.terminator);
  const uint32_t spare = size != 0 ? editSpare(bytes, n, stop.end + size) : 0;
  uint32_t lo = static_cast<uint32_t>(oldLength);
  uint32_t ln = static_cast<uint32_t>(replacementLength);
  Made made = {replacement, ln, bytes + lo, 0, 0, 0, 0, 0};
  if (stop.end < lo) {
    // old holds the end of its string: new must end the same way
    const uint32_t z = lo - stop.end;
    if (stop.end + size == lo && endsWith(replacement, ln, bytes + stop.end, z)) {
      lo -= z, ln -= z;
      made.coreLength = ln;
      made.rest = bytes + stop.end;
      made.endingLength = z;
    } else if (ln != lo) {
      r->answer = kEditHoldsEnd;
      r->needed = lo;
      return;
    }
  } else {
    made.tailLength = stop.end - lo;
    made.endingLength = size;
  }
  if (ln == 0 && made.endingLength == 0 && lo == 0) {
    r->answer = kEditNothingToDo;
    return;
  }
  made.blanksAt = made.tailLength;
  if (ln < lo && !nuls) {
    // blanks before the string's last CR LF, if it ends in one
    const uint32_t t = made.tailLength;
    if (t >= 2 && made.rest[t - 2] == 13 && made.rest[t - 1] == 10) made.blanksAt = t - 2;
    made.blanks = r->blanks = lo - ln;
  } else if (ln < lo) {
    made.nuls = r->nuls = lo - ln;
  } else if (ln > lo) {
    r->spare = made.endingLength == 0 ? 0 : spare;
    if (made.endingLength == 0 || ln - lo > spare) {
      r->answer = kEditNoRoom;
      r->longer = ln - lo;
      return;
    }
    r->taken = ln - lo;
  }
  if (ln > lo) r->spare = spare;
  const uint32_t total = made.length();
  r->changed = total;
  if (ln == lo) {
    bool same = true;
    for (uint32_t i = 0; i < total && same; ++i) same = made.at(i) == bytes[i];
    if (same) {
      r->answer = kEditAlreadyThere;
      return;
    }
  }
  // the form of the changed bytes: unchanged elements as they were written,
  // soft line breaks where they stood
  const bool extended = writesExtended(form, length, header, place->start,
                                       static_cast<uint32_t>(oldLength + replacementLength) + 4096);
  size_t o = 0;
  for (size_t i = 0; i < place->start; ++i) {
    if (o == capacity) goto tooSmall;
    out[o++] = form[i];
  }
  {
    size_t at = place->start;
    uint32_t k = 0;
    EditElement e;
    EditBodyError error;
    while (k < total && editElementAt(form, length, header, at, &e, &error)) {
      uint8_t element[3];
      size_t elementSize = 0;
      if (e.byte < 0 || made.at(k) == e.byte) {
        for (size_t i = 0; i < e.size; ++i) element[i] = form[at + i];
        elementSize = e.size;
      } else {
        elementSize = elementFor(header, made.at(k), extended, element);
      }
      if (e.byte >= 0) ++k;
      if (capacity - o < elementSize) goto tooSmall;
      for (size_t i = 0; i < elementSize; ++i) out[o++] = element[i];
      at += e.size;
    }
    r->formStart = place->start;
    r->formEnd = at;
    r->newEnd = o;
    for (size_t i = at; i < length; ++i) {
      if (o == capacity) goto tooSmall;
      out[o++] = form[i];
    }
  }
  r->length = o;
  r->answer = kEditReplaced;
  return;
tooSmall:
  r->answer = kEditOutTooSmall;
}
