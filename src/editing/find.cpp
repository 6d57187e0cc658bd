// Text and offsets as the commands take them, and finding the bytes of the
// original in a form.
#include "editing/editing.h"

#include "editing/body_rules.h"

namespace {

int hexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool editParseText(const uint8_t* given, size_t length, uint8_t* out, size_t capacity,
                   size_t* outLength) {
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    // The test comes before each byte goes out, so a text that fills `out` exactly still passes.
    if (n == capacity) return false;
    // All four bytes must stand in `given`: in "\x4" or "\xG1" they do not, and the backslash goes
    // out as itself.
    if (given[i] == '\\' && i + 3 < length + 0 && (given[i + 1] == 'x' || given[i + 1] == 'X') &&
        hexDigit(given[i + 2]) >= 0 && hexDigit(given[i + 3]) >= 0) {
      out[n++] = static_cast<uint8_t>(hexDigit(given[i + 2]) * 16 + hexDigit(given[i + 3]));
      i += 4;
    } else if (given[i] == '\\' && i + 1 < length && given[i + 1] == '\\') {
      out[n++] = '\\';
      i += 2;
    } else {
      out[n++] = given[i++];
    }
  }
  *outLength = n;
  return n != 0;
}

bool editParseOffset(const char* text, uint32_t* offset) {
  while (isBlank(*text)) ++text;
  size_t n = 0;
  while (text[n] != 0) ++n;
  while (n > 0 && isBlank(text[n - 1])) --n;
  if (n == 0) return false;
  uint32_t base = 10;
  size_t from = 0, to = n;
  // The length tests ask for something besides the mark: "0x" or "h" alone stays decimal and fails
  // at its letter.
  if (n > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16, from = 2;
  } else if (n > 1 && (text[n - 1] == 'h' || text[n - 1] == 'H')) {
    base = 16, to = n - 1;
  }
  uint64_t value = 0;
  for (size_t i = from; i < to; ++i) {
    const int d = hexDigit(static_cast<uint8_t>(text[i]));
    if (d < 0 || static_cast<uint32_t>(d) >= base) return false;
    value = value * base + static_cast<uint32_t>(d);
    // Tested at every digit, so `value` fits 32 bits before the next step and the 64-bit product
    // cannot overflow, however long the text.
    if (value > 0xFFFFFFFFu) return false;
  }
  *offset = static_cast<uint32_t>(value);
  return true;
}

bool editFindFrom(const uint8_t* form, size_t length, const EditHeader* header,
                  const uint8_t* text, size_t textLength, size_t position, uint32_t offset,
                  EditMatch* match) {
  if (textLength == 0) return false;
  // the element that begins at `at` is the candidate; `offset` is its byte's
  size_t at = position;
  EditElement e;
  EditBodyError error;
  for (;;) {
    // raw bytes that begin no match, a word at a time
    while (at + kBodyWordSize <= length) {
      const BodyWord word = bodyWord(form + at);
      // Without a carat the word is eight elements of one byte each, so `at` and `offset` move
      // alike; without text[0] none of them begins a match. A text[0] equal to the carat can only
      // come from an escape, which the first test catches.
      if (wordHolds(word, header->carat) || wordHolds(word, text[0])) break;
      at += kBodyWordSize;
      offset += kBodyWordSize;
    }
    if (!bodyElementAt(form, length, header, at, &e, &error)) break;
    if (e.byte == text[0]) {
      // The rest is tried with a cursor of its own, so a failed try resumes one element after
      // `at`: "aab" in "aaab" fails from the first a and is found from the second.
      size_t next = at + e.size;
      size_t matched = 1;
      EditElement f;
      while (matched < textLength && bodyElementAt(form, length, header, next, &f, &error)) {
        next += f.size;
        if (f.byte < 0) continue;  // a soft line break between elements
        if (f.byte != text[matched]) break;
        ++matched;
      }
      if (matched == textLength) {
        match->offset = offset;
        match->start = at;
        match->end = next;
        return true;
      }
    }
    if (e.byte >= 0) ++offset;
    at += e.size;
  }
  return false;
}

bool editFind(const uint8_t* form, size_t length, const EditHeader* header, const uint8_t* text,
              size_t textLength, size_t position, EditMatch* match) {
  // the element boundary at or after `position`, and its byte
  size_t at = kEditHeaderSize;
  uint32_t offset = 0;
  EditElement e;
  EditBodyError error;
  for (;;) {
    while (at + kBodyWordSize <= position && at + kBodyWordSize <= length &&
           !wordHolds(bodyWord(form + at), header->carat)) {
      at += kBodyWordSize;
      offset += kBodyWordSize;
    }
    // An element that straddles `position` is passed whole: with four raw bytes from 75 and a
    // three-byte escape at 79, position 80 gives `at` 82 and offset 5.
    if (at >= position || !bodyElementAt(form, length, header, at, &e, &error)) break;
    if (e.byte >= 0) ++offset;
    at += e.size;
  }
  // The walk ended early, at the form's end or where the decoder stops.
  if (at < position) return false;
  return editFindFrom(form, length, header, text, textLength, at, offset, match);
}
