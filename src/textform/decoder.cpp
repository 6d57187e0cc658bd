#include "textform/decoder.h"

#include "cmdline/options.h"
#include "frame/console.h"
#include "frame/driver.h"
#include "frame/exits.h"
#include "platform/platform.h"
#include "textform/header_line.h"
#include "textform/textform_messages.h"
#include "textform/work_blocks.h"

namespace {

const int kEndOfInput = -1;
const uint16_t kFileNotFound = 2;
const uint32_t kContextLength = 80;

char outputName[kTypedNameSize];
uint16_t outputHandle;

// The input block as the reader sees it: `count` bytes from its start, of
// which those before `position` have been returned.
uint32_t position = 0;
uint32_t count = 0;

// Decoded bytes waiting in the output block; fewer than a block between bytes.
uint32_t waiting = 0;

// Returns the next byte of the body, or kEndOfInput once a read returns
// nothing.
int readBodyByte() {
  if (position == count) {
    uint16_t bytesRead, error;
    if (!dosReadWork(inputHandle, kInputBlock, static_cast<uint16_t>(kBlockSize), bytesRead,
                     error)) {
      reportDosError(error);
    }
    position = 0;
    count = bytesRead;
    if (count == 0) return kEndOfInput;
  }
  return workGet(kInputBlock + position++);
}

void writeOutputBlock() {
  uint16_t written, error;
  if (!dosWriteWork(outputHandle, kOutputBlock, static_cast<uint16_t>(waiting), written, error)) {
    reportDosError(error);
  }
  if (written != waiting) reportDosError(0);
  waiting = 0;
}

inline void output(uint8_t byte) {
  workPut(kOutputBlock + waiting++, byte);
  if (waiting == kBlockSize) writeOutputBlock();
}

// Shows up to 80 bytes of the current input block before the reading
// position, then "<-", then the message.  The context is text: a NUL in it
// ends the printing, arrow included.
[[noreturn]] void failInBody(const char* message) {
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
void copyPlainRun(uint8_t carat) {
  const uint32_t left = count - position;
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
  position += run;
  waiting += run;
  if (waiting == kBlockSize) writeOutputBlock();
}

void decodeBody() {
  const uint8_t carat = settings.caratCharacter;
  const uint8_t plus = settings.plusCharacter;
  const uint8_t hash = settings.hashCharacter;
  DecoderState state = Plain;
  for (;;) {
    int next = readBodyByte();
    uint8_t b = static_cast<uint8_t>(next);
    switch (state) {
      case Plain:
        if (next == kEndOfInput) return;
        if (b == carat) {
          state = AfterCarat;
        } else {
          output(b);
          copyPlainRun(carat);
        }
        break;

      case AfterCarat: {
        // The order of the tests decides where two roles share a byte.
        uint8_t value;
        if (next == kEndOfInput) {
          failInBody(kMissingAfterCaratMessage);
        } else if (b == plus) {
          state = AfterPlus;
        } else if (b == hash) {
          state = AfterHash;
        } else if (b == '\r') {
          state = AfterCR;
        } else if (b == '2') {
          output(carat);
          state = Plain;
        } else if (controlLetterValue(b, value)) {
          output(value);
          state = Plain;
        } else {
          failInBody(kUnknownCodeMessage);
        }
        break;
      }

      case AfterPlus:
        if (next == kEndOfInput) failInBody(kMissingAfterPlusMessage);
        output(static_cast<uint8_t>(b | 0x80));
        state = Plain;
        break;

      case AfterHash:
        if (next == kEndOfInput) failInBody(kMissingAfterHashMessage);
        output(static_cast<uint8_t>(static_cast<uint8_t>(b - 0x40) | 0x80));
        state = Plain;
        break;

      case AfterCR:
        if (next == kEndOfInput) failInBody(kMissingLineFeedMessage);
        state = Plain;  // the byte after the CR is dropped, whatever it is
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

void makeOutputFile() {
  uint16_t handle, error;
  if (dosOpenRead(outputName, handle, error)) {
    uint32_t length = 0;
    dosSeek(handle, kSeekFromEnd, 0, length, error);
    if (length != 0) {
      printText(outputName);
      failWithMessage(kRefusalMessage);
    }
    dosClose(handle, error);
  } else if (error != kFileNotFound) {
    printText(outputName);
    printText("\r\n");
    reportDosError(error);
  }
  if (!dosCreate(outputName, outputHandle, error)) {
    printText(outputName);
    printText("\r\n");
    reportDosError(error);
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

void decodeTextForm() {
  // The reader and the output block start empty: the first read fills the
  // input block.
  position = 0;
  count = 0;
  waiting = 0;
  formOutputName();
  makeOutputFile();
  decodeBody();
  if (waiting != 0) writeOutputBlock();

  uint16_t error;
  dosClose(inputHandle, error);
  uint32_t length = 0;
  dosSeek(outputHandle, kSeekFromEnd, 0, length, error);
  if (lengthMatchesHeader(length) || settings.ignoreLength) {
    dosSetFileTime(outputHandle, getWord(headerLine, kDateOffset), getWord(headerLine, kTimeOffset),
                   error);
    dosClose(outputHandle, error);
    exitWithMessage(kSoftwareMadeBox);
  }
  dosClose(outputHandle, error);
  dosDelete(outputName, error);
  failWithMessage(kLengthMessage);
}
