#include "cmdline/options.h"

#include "cmdline/help.h"
#include "cmdline/option_messages.h"
#include "frame/exits.h"

namespace {

// The settings of a run before its options are read.
constexpr ConversionSettings kDefaultSettings = {
    '^', '+', '#',
    72,   // line length
    13,   // control limit
    128,  // extended limit
    true, false, false,
    {'F', 'F', 'F', 0},
    0,
};

}  // namespace

ConversionSettings settings = kDefaultSettings;
FileNameParts fileName = {};

namespace {

// Every run starts from the defaults and no file name, also a second run in
// one process (the in-memory host's).  Kept out of parseOptions: inlined
// there, g++ -m16 with position-independent code addresses fileName without
// its base register, which the assembler refuses.
[[gnu::noinline]] void startRecords() {
  settings = kDefaultSettings;
  fileName = FileNameParts{};
}

}  // namespace

namespace {

const uint8_t kCR = 13;

bool isBlank(uint8_t c) { return c <= 32; }
// CR is left out so that the main loop sees the end of the tail instead of skipping past it.
bool isSeparator(uint8_t c) { return (c <= 32 || c >= 128) && c != kCR; }
bool isNumberBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
uint8_t foldCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// Each option reader gets the position just after its option letter and
// returns the first byte it did not take.

const uint8_t* readFileName(const uint8_t* p) {
  if (fileName.typedName[0] != 0) failWithMessage(kNameTwiceMessage, p);
  if (isBlank(*p)) failWithMessage(kFMessage, p);
  uint16_t length = 0;
  uint16_t namePart = 0;
  uint16_t extension = 0;  // 0: the name part has no '.' yet
  // The loop has no bound of its own: it relies on a tail of at most 126 bytes before the CR,
  // which leaves 125 for a name behind its F.
  for (; !isBlank(*p); ++p) {
    uint8_t c = *p;
    if (c == ';') c = ':';
    else if (c == '/') c = '\\';
    else c = foldCase(c);
    fileName.typedName[length++] = static_cast<char>(c);
    if (c == ':' || c == '\\') {
      namePart = length;
      // A dot in a directory name must not count as the extension's. For "a/b.c" the stored name
      // is A\B.C, with namePart 2 and extensionPosition 4.
      extension = 0;
    } else if (c == '.') {
      extension = length;
    }
  }
  if (extension == 0) {
    fileName.typedName[length++] = '.';
    extension = length;
  }
  fileName.namePart = namePart;
  fileName.extensionPosition = extension;
  return p;
}

const uint8_t* readCarat(const uint8_t* p) {
  ++settings.optionCount;
  // Turns conversion back on if an earlier ^ option with 100 had switched it off.
  settings.controlConversion = true;
  if (isBlank(*p)) failWithMessage(kCaratMessage, p);
  if (isDigit(*p)) failWithMessage(kCaratRangeMessageLastLine, p);
  settings.caratCharacter = *p++;
  NumberRead number = readNumber(p);
  if (!number.found) return p;
  // 100 is a switch, not a limit, so it is tested before the range check that would refuse it.
  if (number.value == 100) {
    settings.controlConversion = false;
  } else if (number.value > 31) {
    failWithMessage(kCaratRangeMessage, number.next);
  } else {
    settings.controlLimit = static_cast<uint8_t>(number.value);
  }
  return number.next;
}

const uint8_t* readPlus(const uint8_t* p) {
  ++settings.optionCount;
  // parseOptions took the first '+' of "+++". This test must precede the reading of plusCharacter,
  // which would take the second one.
  if (p[0] == '+' && p[1] == '+') showCharacterChart();
  settings.extendedConversion = true;
  // A bare + turns extended conversion on and leaves the character and limit as they stand.
  if (isBlank(*p)) return p;
  if (isDigit(*p)) failWithMessage(kPlusRangeMessageLastLine, p);
  settings.plusCharacter = *p++;
  NumberRead number = readNumber(p);
  if (!number.found) return p;
  if (number.value > 255 || number.value < 128) failWithMessage(kPlusRangeMessage, number.next);
  settings.extendedLimit = static_cast<uint8_t>(number.value);
  return number.next;
}

const uint8_t* readHash(const uint8_t* p) {
  ++settings.optionCount;
  if (isBlank(*p)) failWithMessage(kHashMessage, p);
  settings.hashCharacter = *p++;
  return p;
}

const uint8_t* readLineLength(const uint8_t* p) {
  ++settings.optionCount;
  NumberRead number = readNumber(p);
  if (!number.found) failWithMessage(kLMessage, number.next);
  if (number.value > 255) failWithMessage(kLMessageLastLine, number.next);
  if (number.value != 0 && (number.value < 35 || number.value > 125)) {
    failWithMessage(kLMessageLastLine, number.next);
  }
  // The value is 0 or 35..125 by now, so the cast loses nothing.
  settings.lineLength = static_cast<uint8_t>(number.value);
  return number.next;
}

const uint8_t* readTextExtension(const uint8_t* p) {
  ++settings.optionCount;
  for (int i = 0; i < 4; ++i) settings.textExtension[i] = 0;
  if (isBlank(*p)) failWithMessage(kEMessage, p + 1);
  for (int i = 0; i < 3 && (i == 0 || !isBlank(*p)); ++i) {
    // The text file is made in the current directory, under a name that
    // can be typed and shown.
    if (*p == ':' || *p == '\\' || *p == '/' || isControlCode(*p)) failWithMessage(kEPathMessage, p + 1);
    settings.textExtension[i] = *p++;
  }
  return p;
}

const uint8_t* readIgnoreLength(const uint8_t* p) {
  if (*p != '-') failWithMessage(kUnknownOptionMessage, p + 1);
  settings.ignoreLength = true;
  return p + 1;
}

}  // namespace

NumberRead readNumber(const uint8_t* p) {
  while (isNumberBlank(*p)) ++p;
  NumberRead number = {false, 0, p};
  if (!isDigit(*p)) return number;
  number.found = true;
  for (;; ++p) {
    // The continue still advances p, so "1,000" reads as 1000; commas behind the last digit are
    // taken too.
    if (*p == ',') continue;
    if (!isDigit(*p)) break;
    number.value = number.value * 10u + static_cast<uint32_t>(*p - '0');
  }
  number.next = p;
  return number;
}

void parseOptions(const uint8_t* tail) {
  startRecords();
  const uint8_t* p = tail;
  while (*p != kCR && isBlank(*p)) ++p;
  if (*p == kCR) showHelpScreen();
  for (;;) {
    uint8_t c = *p++;
    if (c == kCR) return;
    if (isSeparator(c)) continue;
    switch (foldCase(c)) {
      case 'F': p = readFileName(p); break;
      case '^': p = readCarat(p); break;
      case '+': p = readPlus(p); break;
      case '#': p = readHash(p); break;
      case 'L': p = readLineLength(p); break;
      case 'E': p = readTextExtension(p); break;
      case '-': p = readIgnoreLength(p); break;
      case 'R': failWithMessage(kRMessage, p);
      default: failWithMessage(kUnknownOptionMessage, p);
    }
  }
}
