// text_form_decode: recognition and the decoder over any file that begins
// with the text form's magic.  Every run ends through an exit, the text form
// is never changed, and what the run leaves (exit code, last message, the
// restored file with its date and time, no other file) is what the format
// says, as the reference reader of the format works it out.
//
// The input's length picks one of four runs: plain; with "--"; with "--" and
// an option typed (the options warning, answered Y); and on a disk with
// room for a third of the input only.  A changed header line is answered Y.
// For two lengths in sixteen (of the runs with "--"), 32,704 plain bytes are
// put in front of the body, so that the rest of it crosses the blocks'
// boundaries.
#include <string.h>

#include <string>
#include <vector>

#include "frame/exits.h"
#include "platform/memory/memory_host.h"
#include "support/text_form_model.h"
#include "support/text_form_reader.h"
#include "textform/textform_messages.h"

namespace {

namespace model = mirzel_test::model;
using memory_host::expect;

const char kInputName[] = "IN.FFF";
const uint16_t kInputDate = 0x18CF;
const uint16_t kInputTime = 0x63C0;
const uint16_t kKeyY = 0x1500 | 'Y';
const size_t kBlock = 32768;
const size_t kFiller = kBlock - 64;

struct Variant {
  const char* tail;
  bool ignoreLength;
  bool optionTyped;
  bool smallDisk;
};

const Variant kVariants[4] = {
    {" FIN.FFF\r", false, false, false},
    {" Fin.fff --\r", true, false, false},
    {" FIN.FFF -- L40\r", true, true, false},
    {" FIN.FFF\r", false, false, true},
};

const text_form::BodyErrorTexts kBodyErrorTexts = {
    kMissingAfterCaratMessage, kMissingAfterPlusMessage, kMissingAfterHashMessage,
    kMissingLineFeedMessage, kUnknownCodeMessage};

void expectOutcome(const memory_host::RunResult& result, int exitCode, const std::string& lastText,
                   const char* what) {
  expect(result.exitCode == exitCode, what);
  expect(memory_host::screenEndsWith(lastText), what);
}

void expectNoFileButInput() {
  expect(memory_host::files().size() == 1, "a file was made where none may be");
}

std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t length) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* fuzzData, size_t fuzzSize) {
  if (fuzzSize < 6 || memcmp(fuzzData, "mirzel", 6) != 0) return -1;  // the encoder's, not ours
  const Variant& variant = kVariants[fuzzSize % 4];
  const size_t space = fuzzSize / 3;
  std::vector<uint8_t> input(fuzzData, fuzzData + fuzzSize);
  if (fuzzSize > text_form::kHeaderSize && (fuzzSize % 16 == 5 || fuzzSize % 16 == 14)) {
    // Plain bytes in front of the body carry the rest across the block
    // boundaries of the input and of the output.
    const uint8_t filler = input[30] == 'P' ? 'Q' : 'P';
    input.insert(input.begin() + text_form::kHeaderSize, kFiller, filler);
  }
  const uint8_t* data = input.data();
  const size_t size = input.size();

  const bool fullHeader = size >= text_form::kHeaderSize;
  const bool versionKnown = fullHeader && memcmp(data + 6, "0000", 4) == 0;
  const bool headerChanged =
      versionKnown && model::checkCharacterOf(data) != static_cast<char>(data[72]);
  std::vector<uint16_t> keys;
  if (headerChanged) keys.push_back(kKeyY);
  if (versionKnown && variant.optionTyped) keys.push_back(kKeyY);

  memory_host::clear();
  memory_host::addFile(kInputName, input, kInputDate, kInputTime);
  if (variant.smallDisk) memory_host::setFreeSpace(space);
  memory_host::setKeys(keys);
  memory_host::setCommandTail(reinterpret_cast<const uint8_t*>(variant.tail));
  const memory_host::RunResult result = memory_host::run();

  expect(!result.keysRanOut, "more questions than the header line and options call for");
  const memory_host::File* text = memory_host::findFile(kInputName);
  expect(text != nullptr && text->bytes == input && text->date == kInputDate &&
             text->time == kInputTime,
         "the text form was changed");

  if (!fullHeader) {
    expectOutcome(result, 1, kShortFileMessage, "a short text form not refused");
    expectNoFileButInput();
    return 0;
  }
  if (!versionKnown) {
    expectOutcome(result, 1, kVersionMessage, "an unknown version not refused");
    expectNoFileButInput();
    return 0;
  }
  expect(memory_host::screenHolds(kHeaderWarning) == headerChanged,
         "header warning shown for a sound header line, or not for a changed one");
  expect(memory_host::screenHolds(kOptionsWarning) == variant.optionTyped,
         "options warning wrong");

  std::string outputName = "IN.";
  for (size_t i = 36; i < 39 && data[i] != 0; ++i) {
    const bool controlCode = (data[i] >= 0x01 && data[i] <= 0x1F) || data[i] == 0x7F;
    if (data[i] == ':' || data[i] == '\\' || data[i] == '/' || controlCode) {
      expectOutcome(result, 1, kBadExtensionMessage,
                    "a drive or directory mark or a control code in the extension");
      expectNoFileButInput();
      return 0;
    }
    outputName.push_back(static_cast<char>(data[i]));
  }
  if (memory_host::findFile(outputName) == text) {
    // The restored file's name leads back to the text form itself.
    expectOutcome(result, 1, outputName + kRefusalMessage, "decoded over a non-empty file");
    expectNoFileButInput();
    return 0;
  }

  const uint8_t* body = data + text_form::kHeaderSize;
  const text_form::Body read =
      text_form::readBody(body, size - text_form::kHeaderSize, data[30], data[31], data[32], false);
  const bool bodyError = read.error != text_form::BodyError::kNone;
  // Only whole output blocks are written before a body error.
  const size_t written = bodyError ? read.data.size() / kBlock * kBlock : read.data.size();
  const memory_host::File* output = memory_host::findFile(outputName);
  const size_t fileCount = memory_host::files().size();

  if (variant.smallDisk && written > space) {
    expectOutcome(result, 1, dosErrorMessage(0), "a full disk not reported");
    expect(output != nullptr && output->bytes == prefix(read.data, space),
           "a full disk: the output does not hold what fitted");
    expect(fileCount == 2, "a stray file");
    return 0;
  }
  if (bodyError) {
    expectOutcome(result, 1, text_form::bodyErrorScreen(body, read, kBodyErrorTexts),
                  "a body error not shown as it should");
    // A part of no bytes is removed: nothing is left but the text form.
    if (written == 0) {
      expect(output == nullptr, "a body error: the empty part was kept");
      expectNoFileButInput();
      return 0;
    }
    expect(output != nullptr && output->bytes == prefix(read.data, written),
           "a body error: the output does not hold the whole blocks before it");
    expect(output->date == memory_host::kCreatedDate && output->time == memory_host::kCreatedTime,
           "a body error: the output got the recorded date and time");
    expect(fileCount == 2, "a stray file");
    return 0;
  }
  const std::string restoredLength = model::nibblePairs(static_cast<uint32_t>(written), 3);
  const bool lengthMatches = memcmp(restoredLength.data(), data + 10, 6) == 0;
  if (lengthMatches || variant.ignoreLength) {
    expectOutcome(result, 0, kSoftwareMadeBox, "a sound text form not restored");
    expect(output != nullptr && output->bytes == read.data, "restored bytes differ");
    expect(output->date == text_form::wordFromField(data + 22) &&
               output->time == text_form::wordFromField(data + 26),
           "restored date or time differ from the header line's");
    expect(fileCount == 2, "a stray file");
    return 0;
  }
  expectOutcome(result, 1, kLengthMessage, "a changed length not refused");
  expect(output == nullptr, "the output of a changed length was kept");
  expectNoFileButInput();
  return 0;
}
