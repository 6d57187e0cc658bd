#include "textform/decode_bulk.h"

#include "platform/platform.h"
#include "textform/carat_forms.h"
#include "textform/work_blocks.h"

namespace {

// How an element gives its byte without a test of its kind.  Rule 0 is a
// raw byte; rule n + 1 is the carat character followed by n.  The byte is
// ((source AND keep) + add) OR set, where the source is the element's first
// byte for a raw byte and its third for the others.
struct ElementRule {
  uint8_t keep;
  uint8_t add;
  uint8_t set;
  uint8_t gives;    // bytes the element stands for: 1, or 0 for a soft line break
  uint8_t length;   // bytes of the element in the body
  uint8_t unknown;  // 1: no known form, which the named states report
};

ElementRule elementRules[257];

// Whether the rest of the block is thick with escapes: a quarter or more of
// the bytes in a sample of its words are the carat character.  Escapes that
// thick come in no order a branch could foresee, and decodeElementRun takes
// them; thinner ones takeEscape and copyPlainRun take faster.
const uint32_t kSampleStride = 512;

bool caratsAreThick(uint32_t at, uint32_t end, uint8_t carat) {
  uint32_t sampled = 0;
  uint32_t carats = 0;
  for (; at + kWordSize <= end; at += kSampleStride) {
    const WorkWord places = placesOf(workGetWord(at), carat) >> 7;
    carats += static_cast<uint32_t>((places * kEachByte) >> (8 * (kWordSize - 1)));  // their sum
    sampled += kWordSize;
  }
  return 4 * carats >= sampled && sampled != 0;
}

// The raw bytes up to the next carat character, as many as the output block
// has room for.  They go a word at a time where a whole word fits; the bytes
// of the last word from the carat character on land past the run, where
// later bytes overwrite them.
[[gnu::always_inline]] inline void copyPlainRun(DecodeBulkRun& r) {
  const uint8_t carat = r.carat;
  const uint32_t at = r.at;
  const uint32_t out = r.out;
  const uint32_t left = r.end - at;
  const uint32_t room = r.outEnd - out;
  const uint32_t limit = left < room ? left : room;
  uint32_t run = 0;
  bool caratFound = false;
  while (!caratFound && run + kWordSize <= limit) {
    const WorkWord word = workGetWord(at + run);
    workPutWord(static_cast<uint16_t>(out + run), word);
    const uint32_t plain = firstPlaceOf(word, carat);
    run += plain;
    caratFound = plain < kWordSize;
  }
  while (!caratFound && run < limit) {
    const uint8_t b = workGet(at + run);
    caratFound = b == carat;
    if (!caratFound) {
      workPut(out + run, b);
      ++run;
    }
  }
  r.at = at + run;
  r.out = out + run;
}

// The escape at r.at, which holds the carat character; false, with nothing
// taken, where it is unknown, lies partly past the input block, or finds the
// output block full.
[[gnu::always_inline]] inline bool takeEscape(DecodeBulkRun& r) {
  if (r.at + 1 >= r.end || r.out == r.outEnd) return false;
  const ElementRule& rule = elementRules[workGet(r.at + 1) + 1];
  if (rule.unknown || r.at + rule.length > r.end) return false;
  const uint8_t source = rule.length == 3 ? workGet(r.at + 2) : 0;
  workPut(r.out, static_cast<uint8_t>(((source & rule.keep) + rule.add) | rule.set));
  r.out += rule.gives;
  r.at += rule.length;
  return true;
}

// Elements decoded in one step of a run: each begins inside the word read at
// the step's start (an element is at most 3 bytes).
const uint32_t kRunElements = (kWordSize + 2) / 3;
// Bytes of the input block a step may look at from its start.
const uint32_t kRunReach = 2 * kWordSize;
// Masks over the pairs of bytes in a word, the lower byte of each pair first.
const WorkWord kEachPair = kAllOnes / 0xFFFF;                  // 0001h each
const WorkWord kEvenHighBits = kEachPair * 0x80;               // bit 7 of each lower byte
const WorkWord kOddLetterBits = kEachPair * 0xE0;              // after a shift by 8
const WorkWord kOddLetterMark = kEachPair * 0x40;              // '@' to '_'
const WorkWord kOddValueBits = kEachPair * 0x1F;
const WorkWord kEvenPairs = kAllOnes / 0xFFFFFFFFu * 0xFFFF;  // the lower 2 bytes of each 4

// Where escapes come thick: decodes whole elements, a few at a time, with no
// test of each element's kind.  The lengths of the elements that would begin
// at each byte of a word come from one look at the word; each element's byte
// from its rule.  A run stops before a step that holds an unknown form, after
// a step of raw bytes only, which copyPlainRun takes faster, and where the
// input block or the room in the output block ends.
[[gnu::always_inline]] inline void decodeElementRun(DecodeBulkRun& r) {
  const uint8_t carat = r.carat;
  const ElementRule* const rules = elementRules;
  uint32_t at = r.at;
  const uint32_t end = r.end;
  uint32_t out = r.out;
  const uint32_t outEnd = r.outEnd;
  for (;;) {
    if (at + kRunReach > end || out + kWordSize > outEnd) break;
    const WorkWord first = workGetWord(at);
    const WorkWord next = workGetWord(at + 1);
    const WorkWord carats = placesOf(first, carat);
    const WorkWord longForms =
        placesOf(next, r.plus) | placesOf(next, r.hash) | placesOf(next, '\r');
    // A word of control escapes with upper-case letters (a zero-filled area
    // of a program): their bytes are the letters' low five bits.
    if (carats == kEvenHighBits && (carats & longForms) == 0 &&
        ((first >> 8) & kOddLetterBits) == kOddLetterMark) {
      WorkWord values = (first >> 8) & kOddValueBits;
      values = (values | (values >> 8)) & kEvenPairs;
      if constexpr (sizeof(WorkWord) == 8) values = (values | (values >> 16)) & 0xFFFFFFFFu;
      workPutWord(static_cast<uint16_t>(out), values);
      at += kWordSize;
      out += kWordSize / 2;
      continue;
    }
    const WorkWord lengths = kEachByte + (carats >> 7) + ((carats & longForms) >> 7);
    uint32_t start = 0;
    uint32_t given = 0;
    uint8_t unknown = 0;
    uint8_t escapes = 0;
    for (uint32_t k = 0; k < kRunElements; ++k) {
      const uint32_t b = workGet(at + start);
      const uint32_t n = workGet(at + start + 1);
      const uint32_t m = workGet(at + start + 2);
      const uint32_t escape = 0u - static_cast<uint32_t>(b == carat);  // all ones or none
      const ElementRule& rule = rules[(n + 1) & escape];
      const uint32_t source = b ^ ((b ^ m) & escape);
      workPut(out + given, static_cast<uint8_t>(((source & rule.keep) + rule.add) | rule.set));
      given += rule.gives;
      unknown |= rule.unknown;
      escapes |= static_cast<uint8_t>(escape);
      start += static_cast<uint32_t>(lengths >> (8 * start)) & 0xFF;
    }
    if (unknown) break;
    at += start;
    out += given;
    if (!escapes) break;
  }
  r.at = at;
  r.out = out;
}

}  // namespace

void prepareDecodeBulk(uint8_t carat, uint8_t plus, uint8_t hash) {
  elementRules[0] = {0xFF, 0, 0, 1, 1, 0};
  for (uint16_t n = 0; n < 256; ++n) {
    ElementRule rule = {0, 0, 0, 1, 2, 0};
    switch (caratForm(static_cast<uint8_t>(n), plus, hash)) {
      case kPlusForm:
        rule.keep = 0xFF, rule.set = 0x80, rule.length = 3;
        break;
      case kHashForm:
        rule.keep = 0xFF, rule.add = 0xC0, rule.set = 0x80, rule.length = 3;  // m - 40h, cut to 8 bits
        break;
      case kSoftBreakForm:
        rule.gives = 0, rule.length = 3;
        break;
      case kCaratEscapeForm:
        rule.add = carat;
        break;
      case kControlForm:
        rule.add = controlLetterValue(static_cast<uint8_t>(n));
        break;
      case kUnknownForm:
        rule.gives = 0, rule.unknown = 1;
        break;
    }
    elementRules[n + 1] = rule;
  }
}

void decodeBulkPortable(DecodeBulkRun& run) {
  // A copy that the stores into the work buffer cannot reach: its fields
  // stay in registers.
  DecodeBulkRun r = run;
  const bool thick = caratsAreThick(r.at, r.end, r.carat);
  for (;;) {
    copyPlainRun(r);
    if (r.at == r.end || r.out == r.outEnd) break;
    if (thick) decodeElementRun(r);
    if (r.at < r.end && workGet(r.at) == r.carat && !takeEscape(r)) break;
  }
  run.at = r.at;
  run.out = r.out;
}
