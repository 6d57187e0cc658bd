#include "textform/decoder.h"

#include "cmdline/options.h"
#include "frame/console.h"
#include "frame/exits.h"
#include "platform/platform.h"
#include "textform/carat_forms.h"
#include "textform/decode_bulk.h"
#include "textform/header_line.h"
#include "textform/result_file.h"
#include "textform/textform_messages.h"
#include "textform/work_blocks.h"

namespace {

const int kEndOfInput = -1;
const uint32_t kContextLength = 80;

uint16_t inputHandle;  // the text form, open for reading
char outputName[kTypedNameSize];
uint16_t outputHandle;
uint32_t bytesWritten;  // to the output file, all told

// Where the body's reader stands: the input block holds `count` bytes from
// its start, of which those before `position` have been taken; `waiting`
// decoded bytes (fewer than a block between elements) wait in the output
// block.
struct Cursor {
  uint32_t position;
  uint32_t count;
  uint32_t waiting;
};

// Reads the next block of the body into the input block; a count of 0 is
// the end of the body.
[[gnu::noinline]] Cursor readBlock(Cursor c) {
  uint16_t bytesRead, error;
  if (!dosReadWork(inputHandle, kInputBlock, static_cast<uint16_t>(kBlockSize), bytesRead, error)) {
    reportDosErrorFor(fileName.typedName, error);  // 17: it changed while it was read
  }
  c.position = 0;
  c.count = bytesRead;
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
  bytesWritten += written;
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

// The bulk layer, in state Plain: the kernel takes as much of the input
// block as it decodes exactly as the states below would, a full output block
// is written as the states would write it, and the states take over where
// the kernel stops.
[[gnu::noinline]] Cursor decodeBulk(Cursor c, DecodeBulkKernel kernel) {
  DecodeBulkRun run = {kInputBlock + c.position, kInputBlock + c.count, kOutputBlock + c.waiting,
                       kOutputBlock + kBlockSize, settings.caratCharacter,
                       settings.plusCharacter, settings.hashCharacter};
  for (;;) {
    kernel(run);
    if (run.out != kOutputBlock + kBlockSize) break;
    writeOutputBlock(kBlockSize);
    run.out = kOutputBlock;
  }
  c.position = run.at - kInputBlock;
  c.waiting = run.out - kOutputBlock;
  return c;
}

// Returns the decoded bytes left waiting in the output block.
uint32_t decodeBody() {
  Cursor c = {0, 0, 0};  // the first read fills the input block
  const uint8_t carat = settings.caratCharacter;
  const uint8_t plus = settings.plusCharacter;
  const uint8_t hash = settings.hashCharacter;
  const DecodeBulkKernel kernel = chooseDecodeBulkKernel();
  prepareDecodeBulk(carat, plus, hash);
  DecoderState state = Plain;
  for (;;) {
    if (state == Plain && kernel != nullptr) c = decodeBulk(c, kernel);
    const int next = readBodyByte(c);
    const uint8_t b = static_cast<uint8_t>(next);
    switch (state) {
      case Plain:
        if (next == kEndOfInput) return c.waiting;
        if (b == carat) {
          state = AfterCarat;
        } else {
          output(c, b);  // a raw byte, CR and LF included
        }
        break;

      case AfterCarat:
        if (next == kEndOfInput) failInBody(c.position, kMissingAfterCaratMessage);
        switch (caratForm(b, plus, hash)) {
          case kPlusForm:
            state = AfterPlus;
            break;
          case kHashForm:
            state = AfterHash;
            break;
          case kSoftBreakForm:
            state = AfterCR;
            break;
          case kCaratEscapeForm:
            output(c, carat);
            state = Plain;
            break;
          case kControlForm:
            output(c, controlLetterValue(b));
            state = Plain;
            break;
          case kUnknownForm:
            failInBody(c.position, kUnknownCodeMessage);
        }
        break;

      case AfterPlus:
        if (next == kEndOfInput) failInBody(c.position, kMissingAfterPlusMessage);
        output(c, plusFormValue(b));
        state = Plain;
        break;

      case AfterHash:
        if (next == kEndOfInput) failInBody(c.position, kMissingAfterHashMessage);
        output(c, hashFormValue(b));
        state = Plain;
        break;

      case AfterCR:
        if (next == kEndOfInput) failInBody(c.position, kMissingLineFeedMessage);
        state = Plain;  // the byte after the CR is dropped, whatever it is
        break;
    }
  }
}

// The name part of the typed name with the header line's extension, up to
// its first NUL.  The extension comes from outside, so a drive or directory
// mark or a control code in it is refused: the result stays in the current
// directory, under a name that can be typed and shown.
void formOutputName() {
  uint16_t length = 0;
  for (uint16_t i = fileName.namePart; i < fileName.extensionPosition; ++i) {
    outputName[length++] = fileName.typedName[i];
  }
  for (uint16_t i = 0; i < 3; ++i) {
    uint8_t c = headerLine.bytes[kExtensionOffset + i];
    if (c == 0) break;
    if (c == ':' || c == '\\' || c == '/' || isControlCode(c)) failWithMessage(kBadExtensionMessage);
    outputName[length++] = static_cast<char>(c);
  }
  outputName[length] = 0;
  if (holdsControlCode(outputName)) {
    printText(outputName);
    failWithMessage(kControlCodeNameMessage);
  }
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
  bytesWritten = 0;
  formOutputName();
  // A non-empty file at the name is never replaced; an empty one is, as the
  // create of DOS replaces it, but never written into.
  outputHandle = openResult(outputName, ResultAtName::kOnlyEmpty);
  const uint32_t waiting = decodeBody();
  if (waiting != 0) writeOutputBlock(waiting);

  uint16_t error;
  dosClose(inputHandle, error);
  uint32_t length = 0;
  // A host that holds writes back sends them out here, so a full disk may
  // show at this seek.  The restored length is what was written: the final
  // check tells whether the file still holds it.
  if (!dosSeek(outputHandle, kSeekFromEnd, 0, length, error)) reportDosError(error);
  if (lengthMatchesHeader(bytesWritten) || settings.ignoreLength) {
    dosSetFileTime(outputHandle, getWord(headerLine, kDateOffset), getWord(headerLine, kTimeOffset),
                   error);
    placeResult(bytesWritten);
    dosClose(outputHandle, error);
    exitWithMessage(kSoftwareMadeBox);
  }
  // Only the file made here goes: not one that has taken its name since.
  discardResult();
  failWithMessage(kLengthMessage);
}
