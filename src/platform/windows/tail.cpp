// The command tail from the command line as Windows keeps it, in UTF-16:
// split into arguments as Windows splits them, each character turned into
// the code page 437 byte of its glyph.  The ANSI command line is never used:
// its best-fit mapping can make one name of another.
#include "windows_host.h"

#include <shellapi.h>

#include "platform/platform.h"
#include "platform/shared/command_tail.h"
#include "platform/shared/cp437.h"

namespace {

// More arguments, or longer ones, than a tail of 126 bytes holds are kept
// only as far as it takes to find the tail too long.
const int kMostArguments = 128;
const size_t kLongestArgument = 127;

char argumentBytes[kMostArguments][kLongestArgument + 1];
const char* arguments[kMostArguments];

}  // namespace

const uint8_t* dosCommandTail() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) dosTerminate(1);
  int kept = 0;
  for (int i = 1; i < count && kept < kMostArguments; ++i, ++kept) {
    char* bytes = argumentBytes[kept];
    size_t length = 0;
    for (const wchar_t* p = wide[i]; *p != 0 && length < kLongestArgument; ++p) {
      const int byte = shared_host::cp437FromCodePoint(static_cast<uint16_t>(*p));
      if (byte <= 0) shared_host::refuseUnshownCharacter();  // a surrogate is never a glyph
      bytes[length++] = static_cast<char>(byte);
    }
    bytes[length] = 0;
    arguments[kept] = bytes;
  }
  LocalFree(wide);
  return shared_host::commandTailOf(kept, arguments);
}
