// round_trip: the encoder over any file with any settings it accepts, then
// the decoder over the text form it made.  The restored file must hold the
// input's bytes and its date and time words; the text form must have the
// header line and the line layout that the format prescribes, and read back
// (by the reference reader of the format) as the input.
//
// Each encoder kernel that the CPU runs, and the element table alone, must
// make the same text form.
//
// The first 13 bytes of the fuzzer's data choose the run, the rest is the
// file:
//   0  carat character        1  plus character      2  hash character
//   3  flags: 1 carat option typed, 2 control conversion off, 4 extended
//      conversion on, 8 plus character typed, 16 extended limit typed,
//      32 hash typed, 64 line length typed, 128 file stretched to about a
//      block's length
//   4  control limit (mod 32)  5  extended limit (OR 80h)
//   6  line length: 0, or 35 to 125
//   7  the file's name (low 2 bits) and the text extension (next 2 bits)
//   8, 9 date word            10, 11 time word
//   12 how far a stretched file reaches past 32,640 bytes
// The characters are taken from those the options and the encoder accept,
// so that every run must succeed.
#include <string.h>

#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "platform/memory/memory_host.h"
#include "support/text_form_model.h"
#include "support/text_form_reader.h"
#include "textform/textform_messages.h"

namespace {

namespace model = mirzel_test::model;
using memory_host::expect;

const size_t kControlBytes = 13;
const size_t kBlock = 32768;

bool isDigit(unsigned c) { return c >= '0' && c <= '9'; }

// A plus or hash character that would read back as another escape.
bool isAmbiguousMark(unsigned c) {
  return c == '2' || (c >= '@' && c <= '_') || (c >= 'a' && c <= 'z');
}

// Picks the n-th (mod count) byte from 33..255 that `allowed` accepts.
template <typename Allowed>
uint8_t pickCharacter(uint8_t n, Allowed allowed) {
  std::vector<uint8_t> choices;
  for (unsigned c = 33; c <= 255; ++c) {
    if (allowed(c)) choices.push_back(static_cast<uint8_t>(c));
  }
  return choices[n % choices.size()];
}

struct Names {
  const char* typed;     // as typed after F
  const char* stored;    // where the file lies
  const char* textName;  // the text form, in the current directory
  const char* restored;  // the decoded file, in the current directory
  const char* extensionField;  // offsets 36 to 38 of the header line
};

const Names kNames[4] = {
    {"in.bin", "IN.BIN", "IN", "IN.BIN", "BIN"},
    {"in", "IN", "IN", "IN.", "\0\0\0"},
    {"In.c", "IN.C", "IN", "IN.C", "C\0\0"},
    {"d/in.bin", "D\\IN.BIN", "IN", "IN.BIN", "BIN"},
};

struct TextExtension {
  const char* option;  // typed after E; nullptr: the default
  const char* name;    // as it ends the text form's name
};
const TextExtension kTextExtensions[4] = {
    {nullptr, "FFF"}, {"txt", "txt"}, {"Q", "Q"}, {"x1", "x1"}};

std::string characterText(uint8_t c) { return std::string(1, static_cast<char>(c)); }

// Checks the soft line breaks of a body: with a line length, each line holds
// from the line length to the line length + 2 body bytes, unless a raw LF
// ended it or it is the last; a raw LF is followed by a soft line break at
// once; the body ends with one.  Without a line length, only the closing one
// may stand, at the end.
void checkLayout(const std::vector<text_form::Element>& elements, int lineLength) {
  if (lineLength == 0) {
    for (size_t i = 0; i + 1 < elements.size(); ++i) {
      expect(!elements[i].softBreak, "a soft line break inside a body without line length");
    }
    return;
  }
  expect(!elements.empty() && elements.back().softBreak, "the body does not end with a soft line break");
  size_t column = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    const text_form::Element& e = elements[i];
    if (!e.softBreak) {
      column += e.length;
      expect(column <= static_cast<size_t>(lineLength) + 2, "a line longer than the line length + 2");
      if (e.lastByte == '\n') {
        expect(i + 1 < elements.size() && elements[i + 1].softBreak,
               "a raw LF not followed by a soft line break");
      }
      continue;
    }
    bool afterLineFeed = i > 0 && !elements[i - 1].softBreak && elements[i - 1].lastByte == '\n';
    bool closing = i + 1 == elements.size();
    expect(column >= static_cast<size_t>(lineLength) || afterLineFeed || closing, "a line cut short");
    column = 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= kControlBytes) return -1;
  const uint8_t* control = data;
  std::vector<uint8_t> file(data + kControlBytes, data + size);
  const uint8_t flags = control[3];
  if (flags & 128) {
    size_t target = kBlock - 128 + control[12];
    std::vector<uint8_t> stretched;
    while (stretched.size() < target) stretched.insert(stretched.end(), file.begin(), file.end());
    stretched.resize(target);
    file.swap(stretched);
  }
  if (file.size() >= 6 && memcmp(file.data(), "mirzel", 6) == 0) return -1;  // read as a text form

  // The settings, each typed only when its flag says so.
  model::Settings s;
  std::string tail = " F";
  const Names& names = kNames[control[7] & 3];
  const TextExtension& textExtension = kTextExtensions[(control[7] >> 2) & 3];
  tail += names.typed;
  // The plus character first, then the carat and the hash character, each
  // different from the others, whether typed or left at its default.
  const bool caratTyped = flags & 1, plusTyped = (flags & 4) && (flags & 8),
             hashTyped = flags & 32;
  if (plusTyped) {
    s.plus = pickCharacter(control[1], [&](unsigned c) {
      return !isDigit(c) && !isAmbiguousMark(c) && (caratTyped || c != s.carat) &&
             (hashTyped || c != s.hash);
    });
  }
  if (caratTyped) {
    s.carat = pickCharacter(control[0], [&](unsigned c) {
      return !isDigit(c) && c != s.plus && (hashTyped || c != s.hash);
    });
  }
  if (hashTyped) {
    s.hash = pickCharacter(control[2], [&](unsigned c) {
      return !isAmbiguousMark(c) && c != s.plus && c != s.carat;
    });
  }
  if (flags & 4) {
    s.extendedConversion = true;
    bool limitTyped = flags & 16;
    if (limitTyped) s.extendedLimit = control[5] | 0x80;
    tail += " +";
    if (plusTyped || limitTyped) tail += characterText(s.plus);
    if (limitTyped) tail += std::to_string(s.extendedLimit);
  }
  if (caratTyped) {
    tail += " ^" + characterText(s.carat);
    if (flags & 2) {
      s.controlConversion = false;
      tail += "100";
    } else {
      s.controlLimit = control[4] % 32;
      tail += std::to_string(s.controlLimit);
    }
  }
  if (hashTyped) tail += " #" + characterText(s.hash);
  if (flags & 64) {
    unsigned v = control[6] % 92;
    s.lineLength = v == 0 ? 0 : static_cast<int>(34 + v);
    tail += " L" + std::to_string(s.lineLength);
  }
  if (textExtension.option != nullptr) tail += std::string(" E") + textExtension.option;
  tail += '\r';
  const uint16_t date = static_cast<uint16_t>(control[8] << 8 | control[9]);
  const uint16_t time = static_cast<uint16_t>(control[10] << 8 | control[11]);

  // Encode.
  memory_host::clear();
  memory_host::addFile(names.stored, file, date, time);
  memory_host::setCommandTail(reinterpret_cast<const uint8_t*>(tail.c_str()));
  memory_host::RunResult result = memory_host::run();
  expect(result.exitCode == 0 && memory_host::screenEndsWith(kTextFormMadeBox),
         "the encoder refused settings that it accepts");
  const memory_host::File* original = memory_host::findFile(names.stored);
  expect(original != nullptr && original->bytes == file && original->date == date &&
             original->time == time,
         "the encoder changed its input");
  const std::string textName = std::string(names.textName) + "." + textExtension.name;
  const memory_host::File* made = memory_host::findFile(textName);
  expect(made != nullptr, "no text form made");
  expect(memory_host::files().size() == 2, "a stray file");
  const std::vector<uint8_t> text = made->bytes;

  // Every bulk kernel of the encoder, and the element table alone, make the
  // very same text form.
  for (int k = 0; k < kernelCount(); ++k) {
    if (!forceKernel(static_cast<Kernel>(k))) continue;
    memory_host::removeFile(textName);
    result = memory_host::run();
    unforceKernel();
    const memory_host::File* again = memory_host::findFile(textName);
    expect(result.exitCode == 0 && again != nullptr && again->bytes == text,
           "a kernel of the encoder made another text form");
  }

  // The header line.
  expect(text.size() >= text_form::kHeaderSize, "text form shorter than its header line");
  std::string header(text.begin(), text.begin() + text_form::kHeaderSize);
  model::HeaderFields fields;
  fields.binaryLength = static_cast<uint32_t>(file.size());
  fields.textLength = static_cast<uint32_t>(text.size());
  fields.date = date;
  fields.time = time;
  fields.carat = s.carat;
  fields.plus = s.plus;
  fields.hash = s.hash;
  fields.lineLength = static_cast<uint8_t>(s.lineLength == 0 ? ' ' : s.lineLength);
  fields.extension = std::string(names.extensionField, 3);
  const std::string expected = model::headerOf(fields);
  expect(header == expected, "header line not as the format says");

  // The body, read by the format alone.
  const text_form::Body body = text_form::readBody(text.data() + text_form::kHeaderSize,
                                                   text.size() - text_form::kHeaderSize, s.carat,
                                                   s.plus, s.hash, true);
  expect(body.error == text_form::BodyError::kNone, "the body breaks the grammar");
  expect(body.data == file, "the body does not stand for the input");
  checkLayout(body.elements, s.lineLength);

  // Decode, with the original moved out of the way when it lies here.
  const std::vector<uint8_t> textBefore = text;
  if (strchr(names.stored, '\\') == nullptr) memory_host::removeFile(names.stored);
  const std::string decodeTail = " F" + textName + "\r";
  memory_host::setCommandTail(reinterpret_cast<const uint8_t*>(decodeTail.c_str()));
  result = memory_host::run();
  expect(result.exitCode == 0 && memory_host::screenEndsWith(kSoftwareMadeBox),
         "the decoder refused the encoder's text form");
  const memory_host::File* restored = memory_host::findFile(names.restored);
  expect(restored != nullptr && restored->bytes == file, "the restored bytes differ");
  expect(restored->date == date && restored->time == time, "the restored date or time differ");
  made = memory_host::findFile(textName);
  expect(made != nullptr && made->bytes == textBefore, "the decoder changed the text form");
  return 0;
}
