// The one line of metadata that a BPS patch of this program carries:
//   mirzel 1.0 GAME.EXE 28672 1994-03-11T12:00:00
#include "patch/patch.h"

namespace {

// Writes and parses the metadata line, in one fixed form both ways. patchLineText sends each piece
// through putChar, which alone checks the capacity and remembers an overflow in full. patchLineOf
// moves a Reader over the bytes with readChar, readWord and readDecimal, stopping at the first
// mismatch, and fills the numbers of read.line only after the range checks.
struct Text {
  char* out;
  uint32_t at, capacity;
  bool full;
};

void putChar(Text& t, char c) {
  if (t.at < t.capacity) {
    t.out[t.at++] = c;
  } else {
    t.full = true;
  }
}

void putString(Text& t, const char* s) {
  while (*s != 0) putChar(t, *s++);
}

// Digits come out lowest first, are padded with zeros and then written backwards: 7 with digits 2
// is stored as "70" and written "07". Ten places hold the largest 32-bit value, so digits must not
// pass 10.
void putDecimal(Text& t, uint32_t n, uint32_t digits) {
  char d[10];
  uint32_t k = 0;
  do d[k++] = static_cast<char>('0' + n % 10), n /= 10;
  while (n != 0);
  while (k < digits) d[k++] = '0';
  while (k > 0) putChar(t, d[--k]);
}

struct Reader {
  const uint8_t* text;
  uint32_t at, size;
};

bool readChar(Reader& r, char c) {
  if (r.at >= r.size || r.text[r.at] != static_cast<uint8_t>(c)) return false;
  ++r.at;
  return true;
}

// A word up to the next space: its place.
bool readWord(Reader& r, uint32_t& at, uint32_t& size) {
  at = r.at;
  while (r.at < r.size && r.text[r.at] != ' ') ++r.at;
  size = r.at - at;
  return size > 0;
}

// Exactly `digits` digits, or (digits 0) one to eight.
bool readDecimal(Reader& r, uint32_t digits, uint32_t& value) {
  value = 0;
  uint32_t k = 0;
  // Eight digits at most keep value within 32 bits. A ninth digit stays unread, so the caller's
  // next readChar fails on it.
  while (r.at < r.size && r.text[r.at] >= '0' && r.text[r.at] <= '9' && k < (digits ? digits : 8)) {
    value = value * 10 + (r.text[r.at++] - '0');
    ++k;
  }
  return digits ? k == digits : k > 0;
}

}  // namespace

uint32_t patchLineText(const PatchLine& line, char* out, uint32_t capacity) {
  Text t = {out, 0, capacity, false};
  putString(t, "mirzel ");
  putString(t, line.version);
  putChar(t, ' ');
  putString(t, line.name);
  putChar(t, ' ');
  putDecimal(t, line.length, 1);
  putChar(t, ' ');
  putDecimal(t, line.year, 4);
  putChar(t, '-');
  putDecimal(t, line.month, 2);
  putChar(t, '-');
  putDecimal(t, line.day, 2);
  putChar(t, 'T');
  putDecimal(t, line.hour, 2);
  putChar(t, ':');
  putDecimal(t, line.minute, 2);
  putChar(t, ':');
  putDecimal(t, line.second, 2);
  // A line that did not fit gives 0, though its first part is already in out. No NUL is added.
  return t.full ? 0 : t.at;
}

bool patchLineOf(const uint8_t* text, uint32_t size, PatchLineRead& read) {
  Reader r = {text, 0, size};
  // The words in text have no NUL behind them, so they are given by place and size instead of by
  // pointer.
  read.line.version = read.line.name = nullptr;
  const char* mark = "mirzel ";
  while (*mark != 0) {
    if (!readChar(r, *mark++)) return false;
  }
  uint32_t length, year, month, day, hour, minute, second;
  // The order is the line's layout, and || stops at the first failure; the numbers are all set
  // only when the whole chain passes. r.at != size refuses bytes left after the seconds.
  if (!readWord(r, read.versionAt, read.versionSize) || !readChar(r, ' ') ||
      !readWord(r, read.nameAt, read.nameSize) || !readChar(r, ' ') ||
      !readDecimal(r, 0, length) || !readChar(r, ' ') || !readDecimal(r, 4, year) ||
      !readChar(r, '-') || !readDecimal(r, 2, month) || !readChar(r, '-') ||
      !readDecimal(r, 2, day) || !readChar(r, 'T') || !readDecimal(r, 2, hour) ||
      !readChar(r, ':') || !readDecimal(r, 2, minute) || !readChar(r, ':') ||
      !readDecimal(r, 2, second) || r.at != size) {
    return false;
  }
  // These limits also make the narrowing casts below lossless.
  if (length > kPatchLargestFile || year < 1980 || year > 2107 || month < 1 || month > 12 ||
      day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  read.line.length = length;
  read.line.year = static_cast<uint16_t>(year);
  read.line.month = static_cast<uint8_t>(month);
  read.line.day = static_cast<uint8_t>(day);
  read.line.hour = static_cast<uint8_t>(hour);
  read.line.minute = static_cast<uint8_t>(minute);
  read.line.second = static_cast<uint8_t>(second);
  return true;
}
