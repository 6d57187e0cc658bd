// The command line as Windows keeps it, in UTF-16: split into arguments as
// Windows splits them, each character turned into the code page 437 byte of
// its glyph (the shared host joins them into the command tail).  The ANSI
// command line is never used: its best-fit mapping can make one name of
// another.
#include "windows_host.h"

#include <shellapi.h>

#include "platform/platform.h"
#include "platform/shared/cp437.h"

namespace {

// More arguments, or longer ones, than a tail of 126 bytes holds are kept
// only as far as it takes to find the tail too long.  The commands beside
// the conversion take longer texts whole (up to 1024 bytes): an argument
// longer still is never cut short for them, the tail refuses it.
const int kMostArguments = 128;
const size_t kLongestArgument = 1024;

char argumentBytes[kMostArguments][kLongestArgument + 1];
const char* arguments[kMostArguments];
int argumentCount = 0;

}  // namespace

// argv is Windows' ANSI command line: not used.
host::Arguments host::readArguments(int, char**) {
  bool unshownCharacter = false;  // one that code page 437 lacks
  bool cutArgument = false;       // one longer than kLongestArgument
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) dosTerminate(1);
  argumentCount = 0;
  for (int i = 1; i < count && argumentCount < kMostArguments; ++i, ++argumentCount) {
    char* bytes = argumentBytes[argumentCount];
    // wchar_t is Windows' UTF-16 unit.
    const uint16_t* units = reinterpret_cast<const uint16_t*>(wide[i]);
    if (!shared_host::cp437Text(units, bytes, kLongestArgument, unshownCharacter)) cutArgument = true;
    arguments[argumentCount] = bytes;
  }
  LocalFree(wide);
  return {argumentCount, arguments, !unshownCharacter && !cutArgument, unshownCharacter};
}
