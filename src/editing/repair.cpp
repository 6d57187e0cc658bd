// The damage editors commonly do to a text form, named and undone exactly:
// a byte order mark in front, bytes 80h-FFh re-encoded as UTF-8 (from
// Latin-1 or code page 437), CR LF changed to LF, the header line's
// trailing blanks stripped, the last CR LF lost.  What was changed is told
// from the body and the recorded length: the LF of a line that ends with a
// carat that begins an element was CR LF (the decoder takes no LF there),
// and so was the header line's; any other LF is restored as CR LF only when
// the recorded length says that all of them were.  A repair is made only
// when the repaired form passes the check, header check character included.
#include "editing/editing.h"

namespace {

// 80h-FFh of code page 437.
const uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const size_t kHeaderContent = kEditHeaderSize - 2;  // before its CR LF

// The byte that `from` has for a code point, or -1.
int byteFor(uint32_t codePoint, EditEncoding from) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  if (from == kEditFromLatin1) return codePoint <= 0xFF ? static_cast<int>(codePoint) : -1;
  for (int i = 0; i < 128; ++i) {
    if (kCp437High[i] == codePoint) return 0x80 + i;
  }
  return -1;
}

// One UTF-8 character at `s` (strictly: no overlong form, no surrogate);
// its size, or 0.
size_t utf8Character(const uint8_t* s, size_t n, uint32_t* codePoint) {
  const uint8_t b = s[0];
  size_t size;
  uint32_t cp, least;
  if (b < 0x80) return *codePoint = b, 1;
  if (b >= 0xC2 && b <= 0xDF) size = 2, cp = b & 0x1F, least = 0x80;
  else if (b >= 0xE0 && b <= 0xEF) size = 3, cp = b & 0x0F, least = 0x800;
  else if (b >= 0xF0 && b <= 0xF4) size = 4, cp = b & 0x07, least = 0x10000;
  else return 0;
  if (size > n) return 0;
  for (size_t i = 1; i < size; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *codePoint = cp;
  return size;
}

// The state at the end of a line that begins between elements: 0 between
// elements, 1 after a carat that begins an element, 2 after it and the plus
// or hash character, 3 after it and CR.  A byte that is none of the four
// special ones ends an element, so only the run of them at the end is read.
int endState(const uint8_t* t, size_t n, const uint8_t* specials) {
  size_t j = n;
  auto special = [specials](uint8_t b) {
    return b == specials[0] || b == specials[1] || b == specials[2] || b == '\r';
  };
  while (j > 0 && special(t[j - 1])) --j;
  int st = 0;
  for (size_t i = j; i < n; ++i) {
    const uint8_t b = t[i];
    if (st == 0) {
      st = b == specials[0] ? 1 : 0;
    } else if (st == 1) {
      st = b == specials[1] || b == specials[2] ? 2 : b == '\r' ? 3 : 0;
    } else {
      st = 0;
    }
  }
  return st;
}

struct Plan {
  bool built;           // false: a line is no text of `from` as UTF-8
  uint8_t kinds;
  uint32_t candidates;  // other LFs that may have been CR LF
  uint32_t lines[kEditDamageKinds];
  size_t length;
};

int kindIndex(uint8_t kind) {
  int i = 0;
  while ((1 << i) != kind) ++i;
  return i;
}

void name(Plan& plan, uint8_t kind, uint32_t line) {
  if ((plan.kinds & kind) == 0) plan.lines[kindIndex(kind)] = line;
  plan.kinds |= kind;
}

// Builds the repaired form into `out` (of at least editRepairCapacity / 2
// bytes), with the other LFs made CR LF when `allLineEnds`.
Plan build(const uint8_t* form, size_t n, EditEncoding from, bool allLineEnds, uint8_t* out) {
  Plan plan = {true, 0, 0, {0, 0, 0, 0, 0}, 0};
  const bool eolAtEnd = n > 0 && form[n - 1] == '\n';
  uint32_t lineCount = 1;
  for (size_t i = 0; i < n; ++i) lineCount += form[i] == '\n';
  if (eolAtEnd) --lineCount;
  const uint32_t last = lineCount - 1;
  bool eol = eolAtEnd;
  bool shortHeader = false, lineFeeds = false;
  uint8_t specials[3] = {0, 0, 0};
  size_t o = 0;
  size_t s = 0;
  for (uint32_t i = 0; i < lineCount; ++i) {
    size_t e = s;
    while (e < n && form[e] != '\n') ++e;
    size_t from0 = s;
    if (i == 0 && e - s >= 3 && form[s] == 0xEF && form[s + 1] == 0xBB && form[s + 2] == 0xBF) {
      from0 += 3;
      name(plan, kEditByteOrderMark, 1);
    }
    const size_t lineStart = o;
    bool high = false;
    for (size_t k = from0; k < e; ++k) high |= form[k] >= 0x80;
    if (from != kEditFromNothing && high) {
      name(plan, kEditUtf8, i + 1);
      for (size_t k = from0; k < e;) {
        uint32_t cp;
        const size_t size = utf8Character(form + k, e - k, &cp);
        const int b = size == 0 ? -1 : byteFor(cp, from);
        if (b < 0) {
          plan.built = false;
          return plan;
        }
        out[o++] = static_cast<uint8_t>(b);
        k += size;
      }
    } else {
      for (size_t k = from0; k < e; ++k) out[o++] = form[k];
    }
    if (i == 0) {
      if (o - lineStart < 33) {
        shortHeader = true;
      } else {
        for (int k = 0; k < 3; ++k) specials[k] = out[lineStart + 30 + k];
        if (out[o - 1] != '\r') {
          lineFeeds = true;
          name(plan, kEditLineFeeds, 1);
          out[o++] = '\r';
        }
        // the header line's trailing blanks, up to its check character
        if (o - lineStart - 1 < kHeaderContent && out[o - 1] == '\r') {
          --o;
          while (o - lineStart < kHeaderContent) out[o++] = ' ';
          out[o++] = '\r';
          name(plan, kEditHeaderBlanks, 1);
        }
      }
    } else if (!shortHeader) {
      const int st = endState(out + lineStart, o - lineStart, specials);
      if (lineFeeds && (eolAtEnd ? i <= last : i < last)) {
        if (st == 1) {
          out[o++] = '\r';
        } else if (st == 2 || (st == 0 && (o == lineStart || out[o - 1] != '\r'))) {
          ++plan.candidates;
          if (allLineEnds) out[o++] = '\r';
        }
      }
      if (i == last && !eolAtEnd) {
        if (st == 1) {
          out[o++] = '\r';
          eol = true;
          name(plan, kEditFinalLineEnd, i + 1);
        } else if (st == 3) {
          eol = true;
          name(plan, kEditFinalLineEnd, i + 1);
        }
      }
    }
    if (i < last || eol) out[o++] = '\n';
    s = e + 1;
  }
  plan.length = o;
  return plan;
}

bool sameBytes(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

size_t editRepairCapacity(size_t length) { return 2 * (2 * length + 2 * kEditHeaderSize + 8); }

void editRepair(const uint8_t* form, size_t length, uint8_t* out, size_t capacity,
                EditRepair* repair) {
  *repair = EditRepair{};
  EditCheck check;
  editCheck(form, length, &check);
  if (check.answer == kEditCheckFits) {
    repair->answer = kEditRepairNotNeeded;
    return;
  }
  if (capacity < editRepairCapacity(length)) {
    repair->answer = kEditRepairOutTooSmall;
    return;
  }
  const size_t half = capacity / 2;
  uint8_t* regions[2] = {out, out + half};
  bool high = false;
  for (size_t i = 0; i < length && !high; ++i) high |= form[i] >= 0x80;
  const EditEncoding encodings[3] = {kEditFromNothing, kEditFromLatin1, kEditFromCp437};
  // the plans that pass, by region; the damage named
  int passed[2] = {-1, -1};
  Plan passedPlan[2] = {};
  EditEncoding passedFrom[2] = {kEditFromNothing, kEditFromNothing};
  int passedCount = 0;
  bool named = false;
  Plan namedPlan = {};
  EditEncoding namedFrom = kEditFromNothing;
  bool reasoned = false;
  for (int t = 0; t < (high ? 3 : 1); ++t) {
    const EditEncoding from = encodings[t];
    if (from != kEditFromNothing && passedCount > 0 && passedFrom[0] == kEditFromNothing) continue;
    const int region = passedCount;  // the region no passing plan holds
    uint8_t* into = regions[region];
    Plan plan = build(form, length, from, false, into);
    if (!plan.built || plan.kinds == 0) continue;
    editCheck(into, plan.length, &check);
    if (check.answer == kEditCheckMismatch && plan.candidates != 0) {
      const int64_t missing = -check.difference;
      if (missing == static_cast<int64_t>(plan.candidates)) {
        plan = build(form, length, from, true, into);
        editCheck(into, plan.length, &check);
      } else if (missing > 0 && missing < static_cast<int64_t>(plan.candidates) && !reasoned) {
        repair->reason = kEditSomeLineEnds;
        repair->missing = static_cast<uint32_t>(missing);
        repair->candidates = plan.candidates;
        reasoned = true;
      }
    }
    if (from == kEditFromNothing || !named) {
      named = true;
      namedPlan = plan;
      namedFrom = from;
    }
    const bool fits = check.answer == kEditCheckFits;
    if (fits && check.header.checked) {
      passed[passedCount] = region;
      passedPlan[passedCount] = plan;
      passedFrom[passedCount] = from;
      ++passedCount;
    } else if (!reasoned) {
      repair->reason = fits ? kEditCheckCharacter : kEditStillFails;
      if (!fits) repair->still = check;
      reasoned = true;
    }
  }
  if (passedCount == 2 &&
      !sameBytes(regions[passed[0]], passedPlan[0].length, regions[passed[1]], passedPlan[1].length)) {
    repair->answer = kEditRepairRefused;
    repair->reason = kEditEitherEncoding;
    repair->damage = passedPlan[0].kinds;
    for (int k = 0; k < kEditDamageKinds; ++k) repair->lines[k] = passedPlan[0].lines[k];
    return;
  }
  if (passedCount == 0) {
    if (!named) {
      repair->answer = kEditRepairUnknown;
      return;
    }
    repair->answer = kEditRepairRefused;
    repair->damage = namedPlan.kinds;
    repair->from = namedFrom;
    for (int k = 0; k < kEditDamageKinds; ++k) repair->lines[k] = namedPlan.lines[k];
    return;
  }
  const Plan& plan = passedPlan[0];
  uint8_t* result = regions[passed[0]];
  for (size_t i = 0; i < plan.length && result != out; ++i) out[i] = result[i];
  repair->answer = kEditRepairMade;
  repair->reason = kEditNoReason;
  repair->damage = plan.kinds;
  repair->from = passedFrom[0];
  for (int k = 0; k < kEditDamageKinds; ++k) repair->lines[k] = plan.lines[k];
  repair->length = plan.length;
}
