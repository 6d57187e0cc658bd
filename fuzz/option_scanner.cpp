// option_scanner: any command tail of up to 126 bytes and its CR, as DOS
// passes it.  The tail lies at the very end of its own allocation, so the
// address sanitizer stops any read behind the CR.  Every run ends through an
// exit with code 0 or 1, and the tail is left as it was.  When a run gets as
// far as opening the named file, the option parser has left settings and a
// name that keep the promises of cmdline/options.h.
//
// The bytes after the first CR of an input are the keys typed at the
// questions and the chart's prompt; when they are used up, a key read ends
// the run as the end of input does.  The file system holds a binary file A,
// a file A.FFF that is no text form, the worked example text form B.FFF and
// a binary file D\C.TXT, so that the runs that parse go on into the
// converters with the settings they typed.
#include <string.h>

#include <string>
#include <vector>

#include "cmdline/options.h"
#include "platform/memory/memory_host.h"

namespace {

using memory_host::expect;

const size_t kLongestTail = 126;
const uint8_t kCR = 13;
const size_t kMostKeys = 8;

// The worked example: DEMO.BIN (41 00 0D 0A 1A 5E 85 C1 of 15 June 1992,
// 12:30:00) made with "+".
std::vector<uint8_t> workedExample() {
  std::string text = "mirzel0000" "     (" "    %/" "!(,/" "&#, " "^+#H" "  " "BIN";
  text += std::string(33, ' ') + "u\r\n";
  text += "A^@^M^J^Z^2^#E^+A^\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

bool opened = false;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void checkParsedRecords(const char* name) {
  if (opened) return;  // only the driver's open of the typed name
  opened = true;
  const ConversionSettings& s = settings;
  const FileNameParts& f = fileName;
  expect(name == f.typedName, "the driver opened another name than the typed one");
  size_t length = strnlen(f.typedName, kTypedNameSize);
  expect(length > 0 && length <= kLongestTail, "typed name empty or too long");
  for (size_t i = length; i < kTypedNameSize; ++i) {
    expect(f.typedName[i] == 0, "typed name not zero-filled");
  }
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = static_cast<uint8_t>(f.typedName[i]);
    expect(c > 32, "a blank in the typed name");
    expect(!(c >= 'a' && c <= 'z') && c != ';' && c != '/', "typed name not folded");
  }
  expect(f.namePart <= f.extensionPosition && f.extensionPosition <= length,
         "name part or extension position outside the name");
  expect(f.namePart == 0 || f.typedName[f.namePart - 1] == ':' ||
             f.typedName[f.namePart - 1] == '\\',
         "name part does not follow a drive or directory mark");
  expect(f.extensionPosition > f.namePart && f.typedName[f.extensionPosition - 1] == '.',
         "extension position does not follow a '.'");
  for (size_t i = f.namePart; i < length; ++i) {
    expect(f.typedName[i] != ':' && f.typedName[i] != '\\', "a mark in the name part");
    expect(i < f.extensionPosition || f.typedName[i] != '.', "a '.' in the extension");
  }

  expect(s.caratCharacter > 32 && s.plusCharacter > 32 && s.hashCharacter > 32,
         "an escape character below 33");
  expect(!isDigit(s.caratCharacter) && !isDigit(s.plusCharacter), "a digit as carat or plus");
  expect(s.caratCharacter != s.plusCharacter && s.caratCharacter != s.hashCharacter &&
             s.plusCharacter != s.hashCharacter,
         "two escape characters the same");
  expect(s.lineLength == 0 || (s.lineLength >= 35 && s.lineLength <= 125), "line length");
  expect(s.controlLimit <= 31, "control limit");
  expect(s.extendedLimit >= 128, "extended limit");
  expect(s.textExtension[0] > 32 && s.textExtension[3] == 0, "text extension");
  for (int i = 1; i < 3; ++i) {
    bool ends = s.textExtension[i] == 0;
    expect(ends || s.textExtension[i] > 32, "a blank in the text extension");
    expect(!ends || s.textExtension[i + 1] == 0, "text extension not NUL-filled");
  }
}

std::vector<uint8_t> bytesOf(const char* text, size_t size) {
  return std::vector<uint8_t>(text, text + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* cr = size == 0 ? nullptr : static_cast<const uint8_t*>(memchr(data, kCR, size));
  const size_t firstCR = cr == nullptr ? size : static_cast<size_t>(cr - data);
  const size_t length = firstCR < kLongestTail ? firstCR : kLongestTail;
  std::vector<uint8_t> before(data, data + length);
  before.push_back(kCR);

  memory_host::clear();
  const char kBinary[] = "Hello\r\n\0\x1a\x1b^\x85\xc1\xff";
  memory_host::addFile("A", bytesOf(kBinary, sizeof kBinary - 1), 0x18CF, 0x63C0);
  memory_host::addFile("A.FFF", bytesOf("old text\r\n", 10), 0x18CF, 0x63C0);
  memory_host::addFile("B.FFF", workedExample(), 0x18CF, 0x63C0);
  memory_host::addFile("D\\C.TXT", bytesOf("in a directory\r\n", 16), 0x18CF, 0x63C0);
  std::vector<uint16_t> keys;
  for (size_t i = firstCR + 1; i < size && keys.size() < kMostKeys; ++i) keys.push_back(data[i]);
  memory_host::setKeys(keys);
  memory_host::setOpenObserver(checkParsedRecords);
  opened = false;

  // A copy of exactly the tail's size: nothing lies behind its CR.
  std::vector<uint8_t> exact(before);
  memory_host::setCommandTail(exact.data());
  const memory_host::RunResult result = memory_host::run();
  expect(result.exitCode == 0 || result.exitCode == 1, "exit code");
  expect(exact == before, "the run changed the command tail");
  return 0;
}
