// The strings of the original: how much a string holds and how many spare
// bytes follow it, and the runs that `strings` finds.
#include "editing/editing.h"

#include "editing/room_rules.h"

bool editIsTextByte(uint8_t b) {
  return b == 9 || b == 10 || b == 13 || (b >= 0x20 && b <= 0x7E && b != '$') || b >= 0x80;
}

StringEnd editStringEnd(const uint8_t* bytes, uint32_t n, uint32_t j) {
  for (uint32_t t = j; t < n; ++t) {
    const uint8_t b = bytes[t];
    if (b == 0) return {t, kEditNul};
    if (b == '$') return {t, kEditDollar};
    if (b == 13 && t + 1 < n && bytes[t + 1] == 10) {
      if (t + 2 >= n || (bytes[t + 2] != 0 && bytes[t + 2] != '$')) return {t, kEditCrLf};
    } else if (!editIsTextByte(b)) {
      return {t, kEditNoTerminator};
    }
  }
  return {n, kEditNoTerminator};
}

uint32_t terminatorSize(EditTerminator t) {
  return t == kEditNoTerminator ? 0 : t == kEditCrLf ? 2 : 1;
}

uint32_t editSpare(const uint8_t* bytes, uint32_t n, uint32_t i) {
  uint32_t k = i;
  uint32_t afterLastNul = i;
  while (k < n && (bytes[k] == 0 || bytes[k] == ' ')) {
    if (bytes[k] == 0) afterLastNul = k + 1;
    ++k;
  }
  if (k >= n) return k - i;
  // blanks that begin the string after them are not spare
  return editIsTextByte(bytes[k]) ? afterLastNul - i : k - i;
}

bool editRoom(const uint8_t* bytes, uint32_t n, uint32_t j, EditRoom* room) {
  if (j >= n) return false;
  if (!editIsTextByte(bytes[j]) &&
      ((bytes[j] != 0 && bytes[j] != '$') || j == 0 || !editIsTextByte(bytes[j - 1]))) {
    return false;
  }
  uint32_t s = j;
  while (s > 0 && editIsTextByte(bytes[s - 1]) && !(bytes[s - 1] == 10 && s >= 2 && bytes[s - 2] == 13)) {
    --s;
  }
  const StringEnd stop = editStringEnd(bytes, n, j);
  room->start = s;
  room->length = stop.end - s;
  room->terminator = stop.terminator;
  room->spare = stop.terminator == kEditNoTerminator
                    ? 0
                    : editSpare(bytes, n, stop.end + terminatorSize(stop.terminator));
  return true;
}

namespace {
bool isStringsByte(uint8_t b) { return b == 9 || (b >= 0x20 && b <= 0x7E); }
}  // namespace

bool editNextString(const uint8_t* bytes, uint32_t n, uint32_t from, EditString* found) {
  uint32_t i = from;
  // a run that began before `from` is not one that starts at or after it
  while (i > 0 && i < n && isStringsByte(bytes[i - 1]) && isStringsByte(bytes[i])) ++i;
  while (i < n) {
    if (!isStringsByte(bytes[i])) {
      ++i;
      continue;
    }
    uint32_t k = i;
    while (k < n && isStringsByte(bytes[k])) ++k;
    if (k - i >= 4) {
      found->offset = i;
      found->length = k - i;
      return true;
    }
    i = k;
  }
  return false;
}
