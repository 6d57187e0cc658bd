// The command line: the settings of a run, the typed file name, and the
// parser that fills them from the command tail.
#ifndef MIRZEL_CMDLINE_OPTIONS_H
#define MIRZEL_CMDLINE_OPTIONS_H

#include <stdint.h>

struct ConversionSettings {
  uint8_t caratCharacter;   // escape lead character, 33..255, never a digit
  uint8_t plusCharacter;    // marks an extended escape, 33..255, never a digit
  uint8_t hashCharacter;    // marks an extended control escape, 33..255
  uint8_t lineLength;       // 0 (no soft line breaks) or 35..125
  uint8_t controlLimit;     // 0..31
  uint8_t extendedLimit;    // 128..255
  bool controlConversion;
  bool extendedConversion;
  bool ignoreLength;
  uint8_t textExtension[4];  // up to 3 characters, NUL bytes behind them
  uint8_t optionCount;       // one for every ^, E, +, # and L typed
};

// 125 bytes of name, the '.' that may be appended, and a 4-byte extension
// written at the extension position.
const uint16_t kTypedNameSize = 130;

struct FileNameParts {
  char typedName[kTypedNameSize];  // zero-filled; empty: no file was named
  uint16_t namePart;                // start of the file's own name
  uint16_t extensionPosition;       // just after the name part's last '.'
};

extern ConversionSettings settings;
extern FileNameParts fileName;

// A control code (01h-1Fh, 7Fh): no name that the program makes holds one,
// so every name it makes can be typed and shown.
inline bool isControlCode(uint8_t c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }
inline bool holdsControlCode(const char* name) {
  for (; *name != 0; ++name)
    if (isControlCode(static_cast<uint8_t>(*name))) return true;
  return false;
}

// Reads the command tail up to its CR and fills `settings` and `fileName`,
// starting from the defaults and an empty name.
// A blank tail shows the help screen, "+++" the character chart, and a bad
// option ends the run with the tail echoed up to the failure point; none of
// these returns.
void parseOptions(const uint8_t* tail);

struct NumberRead {
  bool found;
  uint32_t value;       // unsigned 32-bit; what carries beyond is lost
  const uint8_t* next;  // the first byte after the number, or the byte that
                        // was found instead of one
};

// Skips spaces and TABs, then reads digits; a ',' between digits is skipped.
NumberRead readNumber(const uint8_t* position);

#endif
