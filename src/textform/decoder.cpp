#include "textform/decoder.h"

#include "cmdline/options.h"
#include "frame/console.h"
#include "frame/exits.h"
#include "platform/platform.h"
#include "textform/header_line.h"
#include "textform/textform_messages.h"
#include "textform/work_blocks.h"

namespace {

const int kEndOfInput = -1;
const uint16_t kFileNotFound = 2;
// A name that is found free and then taken again at every create is given
// up on after this many checks.
const int kNameChecks = 4;
const uint32_t kContextLength = 80;

uint16_t inputHandle;  // the text form, open for reading
char outputName[kTypedNameSize];
uint16_t outputHandle;

// Where the body's reader stands: the input block holds `count` bytes from
// its start, of which those before `position` have been taken; `waiting`
// decoded bytes (fewer than a block between elements) wait in the output
// block.  The loops keep it in a local, in registers: the helpers that are
// not inlined take it and give it back by value.
struct Cursor {
  uint32_t position;
  uint32_t count;
  uint32_t waiting;
  // Whether the block last read is thick with escapes: a quarter or more of
  // the bytes in a sample of its words are the carat character.  Escapes
  // that thick come in no order a branch could foresee, and
  // decodeElementRun takes them; thinner ones the named states and
  // copyPlainRun take faster.
  bool thick;
};

const uint32_t kSampleWords = 64;
const uint32_t kSampleStride = kBlockSize / kSampleWords;

bool caratsAreThick(uint32_t count, uint8_t carat) {
  uint32_t sampled = 0;
  uint32_t carats = 0;
  for (uint32_t at = 0; at + kWordSize <= count; at += kSampleStride) {
    const WorkWord places = placesOf(workGetWord(kInputBlock + at), carat) >> 7;
    carats += static_cast<uint32_t>((places * kEachByte) >> (8 * (kWordSize - 1)));  // their sum
    sampled += kWordSize;
  }
  return 4 * carats >= sampled && sampled != 0;
}

// Reads the next block of the body into the input block; a count of 0 is
// the end of the body.
[[gnu::noinline]] Cursor readBlock(Cursor c) {
  uint16_t bytesRead, error;
  if (!dosReadWork(inputHandle, kInputBlock, static_cast<uint16_t>(kBlockSize), bytesRead, error)) {
    reportDosError(error);
  }
  c.position = 0;
  c.count = bytesRead;
  c.thick = caratsAreThick(c.count, settings.caratCharacter);
  return c;
}

// Returns the next byte of the body, or kEndOfInput once a read returns
// nothing.
inline int readBodyByte(Cursor& c) {
  if (c.position == c.count) {
    c = readBlock(c);
    if (c.count == 0) return kEndOfInput;
  }
  return workGet(kInputBlock + c.position++);
}

[[gnu::noinline]] void writeOutputBlock(uint32_t waiting) {
  uint16_t written, error;
  if (!dosWriteWork(outputHandle, kOutputBlock, static_cast<uint16_t>(waiting), written, error)) {
    reportDosError(error);
  }
  if (written != waiting) reportDosError(0);
}

inline void output(Cursor& c, uint8_t byte) {
  workPut(kOutputBlock + c.waiting++, byte);
  if (c.waiting == kBlockSize) writeOutputBlock(c.waiting), c.waiting = 0;
}

// Shows up to 80 bytes of the current input block before the reading
// position, then "<-", then the message.  The context is text: a NUL in it
// ends the printing, arrow included.
[[noreturn]] void failInBody(uint32_t position, const char* message) {
  char context[kContextLength + 3];
  uint32_t start = position > kContextLength ? position - kContextLength : 0;
  uint32_t length = 0;
  for (uint32_t i = start; i < position; ++i) {
    context[length++] = static_cast<char>(workGet(kInputBlock + i));
  }
  context[length++] = '<';
  context[length++] = '-';
  context[length] = 0;
  printText(context);
  failWithMessage(message);
}

// A control letter is '@' to '_', or 'a' to 'z' as its upper-case letter;
// returns false for any other byte.
bool controlLetterValue(uint8_t n, uint8_t& value) {
  if (n >= 'a' && n <= 'z') n = static_cast<uint8_t>(n - 32);
  value = static_cast<uint8_t>(n - 0x40);
  return value <= 0x1F;
}

// In state Plain: the bytes that follow in the input block up to the next
// carat character go to the output block at once, as many as the output
// block has room for, exactly as state Plain would take them one at a time.
// They go a word at a time where a whole word fits; the bytes of the last
// word from the carat character on land past the run, where later bytes
// overwrite them.
inline void copyPlainRun(Cursor& c, uint8_t carat) {
  const uint32_t position = c.position;
  const uint32_t waiting = c.waiting;
  const uint32_t left = c.count - position;
  const uint32_t room = kBlockSize - waiting;
  const uint32_t limit = left < room ? left : room;
  uint32_t run = 0;
  bool caratFound = false;
  while (!caratFound && run + kWordSize <= limit) {
    const WorkWord word = workGetWord(kInputBlock + position + run);
    workPutWord(static_cast<uint16_t>(kOutputBlock + waiting + run), word);
    const uint32_t plain = firstPlaceOf(word, carat);
    run += plain;
    caratFound = plain < kWordSize;
  }
  while (!caratFound && run < limit) {
    const uint8_t b = workGet(kInputBlock + position + run);
    caratFound = b == carat;
    if (!caratFound) {
      workPut(kOutputBlock + waiting + run, b);
      ++run;
    }
  }
  c.position = position + run;
  c.waiting = waiting + run;
  if (c.waiting == kBlockSize) writeOutputBlock(c.waiting), c.waiting = 0;
}

// How an element gives its byte without a test of its kind, for the runs
// below.  Rule 0 is a raw byte; rule n + 1 is the carat character followed
// by n, set up by the tests of state AfterCarat in their order.  The byte is
// ((source AND keep) + add) OR set, where the source is the element's first
// byte for a raw byte and its third for the others.
struct ElementRule {
  uint8_t keep;
  uint8_t add;
  uint8_t set;
  uint8_t gives;    // bytes the element stands for: 1, or 0 for a soft line break
  uint8_t unknown;  // 1: no known form, which the named states report
};

const uint16_t kElementRules = 257;

// The rules of the run in progress, built by decodeTextForm.
ElementRule elementRules[kElementRules];

void buildElementRules(ElementRule* rules, uint8_t carat, uint8_t plus, uint8_t hash) {
  rules[0] = {0xFF, 0, 0, 1, 0};
  for (uint16_t n = 0; n < 256; ++n) {
    ElementRule rule = {0, 0, 0, 1, 0};
    uint8_t value;
    if (n == plus) {
      rule.keep = 0xFF, rule.set = 0x80;
    } else if (n == hash) {
      rule.keep = 0xFF, rule.add = 0xC0, rule.set = 0x80;  // m - 40h, cut to 8 bits
    } else if (n == '\r') {
      rule.gives = 0;
    } else if (n == '2') {
      rule.add = carat;
    } else if (controlLetterValue(static_cast<uint8_t>(n), value)) {
      rule.add = value;
    } else {
      rule.gives = 0, rule.unknown = 1;
    }
    rules[n + 1] = rule;
  }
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

// In state Plain, where escapes come thick: decodes whole elements, a few at
// a time, exactly as the named states would, but with no test of each
// element's kind.  The lengths of the elements that would begin at each byte
// of a word come from one look at the word; each element's byte from its
// rule.  A run stops before a step that holds an unknown form, so that the
// named states report it where it stands; after a step of raw bytes only,
// which copyPlainRun takes faster; and where the input block or the room in
// the output block ends.
[[gnu::noinline]] Cursor decodeElementRun(Cursor c, uint8_t carat, uint8_t plus, uint8_t hash) {
  const ElementRule* const rules = elementRules;
  uint32_t at = kInputBlock + c.position;
  const uint32_t end = kInputBlock + c.count;
  uint32_t out = kOutputBlock + c.waiting;
  for (;;) {
    if (at + kRunReach > end || out + kWordSize > kOutputBlock + kBlockSize) break;
    const WorkWord first = workGetWord(at);
    const WorkWord next = workGetWord(at + 1);
    const WorkWord carats = placesOf(first, carat);
    const WorkWord longForms = placesOf(next, plus) | placesOf(next, hash) | placesOf(next, '\r');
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
    if (out == kOutputBlock + kBlockSize) {
      writeOutputBlock(kBlockSize);
      out = kOutputBlock;
    }
    if (!escapes) break;
  }
  c.position = at - kInputBlock;
  c.waiting = out - kOutputBlock;
  return c;
}

// Returns the decoded bytes left waiting in the output block.
uint32_t decodeBody() {
  Cursor c = {0, 0, 0, false};  // the first read fills the input block
  const uint8_t carat = settings.caratCharacter;
  const uint8_t plus = settings.plusCharacter;
  const uint8_t hash = settings.hashCharacter;
  DecoderState state = Plain;
  for (;;) {
    int next = readBodyByte(c);
    uint8_t b = static_cast<uint8_t>(next);
    switch (state) {
      case Plain: {
        if (next == kEndOfInput) return c.waiting;
        if (b != carat) {
          output(c, b);
          copyPlainRun(c, carat);
          if (c.thick) c = decodeElementRun(c, carat, plus, hash);
          break;
        }
        // Control escapes with upper-case letters, the commonest escapes,
        // and the plain runs between them are taken here at once while
        // their letters are in the block.
        bool between = false;  // at the end of an element, in state Plain
        while (!between && c.position < c.count) {
          const uint8_t n = workGet(kInputBlock + c.position);
          if (n < '@' || n > '_' || n == plus || n == hash) break;
          ++c.position;
          output(c, static_cast<uint8_t>(n - 0x40));
          if (c.thick) {
            c = decodeElementRun(c, carat, plus, hash);
            between = true;
          } else {
            copyPlainRun(c, carat);
            if (c.position < c.count && workGet(kInputBlock + c.position) == carat) {
              ++c.position;  // the next escape's carat character
            } else {
              between = true;
            }
          }
        }
        if (!between) state = AfterCarat;
        break;
      }

      case AfterCarat: {
        // The order of the tests decides where two roles share a byte.
        uint8_t value;
        if (next == kEndOfInput) {
          failInBody(c.position, kMissingAfterCaratMessage);
        } else if (b == plus) {
          state = AfterPlus;
        } else if (b == hash) {
          state = AfterHash;
        } else if (b == '\r') {
          state = AfterCR;
        } else if (b == '2') {
          output(c, carat);
          state = Plain;
          if (c.thick) c = decodeElementRun(c, carat, plus, hash);
        } else if (controlLetterValue(b, value)) {
          output(c, value);
          state = Plain;
          if (c.thick) c = decodeElementRun(c, carat, plus, hash);
        } else {
          failInBody(c.position, kUnknownCodeMessage);
        }
        break;
      }

      case AfterPlus:
        if (next == kEndOfInput) failInBody(c.position, kMissingAfterPlusMessage);
        output(c, static_cast<uint8_t>(b | 0x80));
        state = Plain;
        if (c.thick) c = decodeElementRun(c, carat, plus, hash);
        break;

      case AfterHash:
        if (next == kEndOfInput) failInBody(c.position, kMissingAfterHashMessage);
        output(c, static_cast<uint8_t>(static_cast<uint8_t>(b - 0x40) | 0x80));
        state = Plain;
        if (c.thick) c = decodeElementRun(c, carat, plus, hash);
        break;

      case AfterCR:
        if (next == kEndOfInput) failInBody(c.position, kMissingLineFeedMessage);
        state = Plain;  // the byte after the CR is dropped, whatever it is
        if (c.thick) c = decodeElementRun(c, carat, plus, hash);
        break;
    }
  }
}

// The name part of the typed name with the header line's extension, up to
// its first NUL.  The extension comes from outside, so a drive or directory
// mark in it is refused: the result stays in the current directory.
void formOutputName() {
  uint16_t length = 0;
  for (uint16_t i = fileName.namePart; i < fileName.extensionPosition; ++i) {
    outputName[length++] = fileName.typedName[i];
  }
  for (uint16_t i = 0; i < 3; ++i) {
    uint8_t c = headerLine.bytes[kExtensionOffset + i];
    if (c == 0) break;
    if (c == ':' || c == '\\' || c == '/') failWithMessage(kBadExtensionMessage);
    outputName[length++] = static_cast<char>(c);
  }
  outputName[length] = 0;
}

// A non-empty file at the name is never replaced; an empty one is, as the
// create of DOS replaces it.  The create takes a free name only, so a file
// that appears there after the check is met at the next check.
void makeOutputFile() {
  uint16_t handle, error;
  for (int check = 0; check < kNameChecks; ++check) {
    if (dosOpenRead(outputName, handle, error)) {
      uint32_t length = 0;
      dosSeek(handle, kSeekFromEnd, 0, length, error);
      if (length != 0) {
        printText(outputName);
        failWithMessage(kRefusalMessage);
      }
      dosClose(handle, error);
      if (dosCreate(outputName, outputHandle, error)) return;
      break;
    }
    if (error != kFileNotFound) break;
    if (dosCreateNew(outputName, outputHandle, error)) return;
    if (error != kFileExists) break;
  }
  printText(outputName);
  printText("\r\n");
  reportDosError(error);
}

// The restored length, as three nibble pairs, against offsets 10 to 15: a
// comparison of characters, so a field that holds no nibble pairs matches
// no length.
bool lengthMatchesHeader(uint32_t length) {
  for (uint8_t i = 0; i < 3; ++i) {
    NibblePair pair = putNibblePair(static_cast<uint8_t>(length >> (16 - 8 * i)));
    if (pair.first != headerLine.bytes[kBinaryLengthOffset + 2 * i]) return false;
    if (pair.second != headerLine.bytes[kBinaryLengthOffset + 2 * i + 1]) return false;
  }
  return true;
}

}  // namespace

void decodeTextForm(uint16_t textFormHandle) {
  inputHandle = textFormHandle;
  formOutputName();
  makeOutputFile();
  buildElementRules(elementRules, settings.caratCharacter, settings.plusCharacter,
                    settings.hashCharacter);
  const uint32_t waiting = decodeBody();
  if (waiting != 0) writeOutputBlock(waiting);

  uint16_t error;
  dosClose(inputHandle, error);
  uint32_t length = 0;
  // A host that holds writes back sends them out here, so a full disk may
  // show at this seek.
  if (!dosSeek(outputHandle, kSeekFromEnd, 0, length, error)) reportDosError(error);
  if (lengthMatchesHeader(length) || settings.ignoreLength) {
    dosSetFileTime(outputHandle, getWord(headerLine, kDateOffset), getWord(headerLine, kTimeOffset),
                   error);
    dosClose(outputHandle, error);
    exitWithMessage(kSoftwareMadeBox);
  }
  // Only the file made here goes: not one that has taken its name since.
  const bool ours = dosIsSameFile(outputHandle, outputName);
  dosClose(outputHandle, error);
  if (ours) dosDelete(outputName, error);
  failWithMessage(kLengthMessage);
}
