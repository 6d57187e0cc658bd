// The command tail, built from the arguments as DOS would have passed them.
#include <string.h>

#include "platform/platform.h"
#include "posix_host.h"

namespace {

const size_t kLongestTail = 126;
const char kTooLongMessage[] = "The command line is longer than 126 characters.\r\n";
const char kCarriageReturnMessage[] =
    "The command line holds a carriage return, which would end it early.\r\n";

int argumentCount = 0;
char** arguments = nullptr;

[[noreturn]] void refuse(const char* message) {
  for (const char* p = message; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  dosTerminate(1);
}

}  // namespace

void posix_host::rememberArguments(int argc, char** argv) {
  argumentCount = argc;
  arguments = argv;
}

// One blank, the arguments joined by single blanks, then CR; just the CR
// when there are no arguments.  A longer tail is refused whole: a cut one
// could name another file.  So is an argument holding a CR, which DOS never
// passes inside a tail and which would end it early.
const uint8_t* dosCommandTail() {
  static uint8_t tail[kLongestTail + 1];
  size_t length = 0;
  for (int i = 1; i < argumentCount; ++i) {
    size_t size = strlen(arguments[i]);
    if (size + 1 > kLongestTail - length) refuse(kTooLongMessage);
    if (memchr(arguments[i], 13, size) != nullptr) refuse(kCarriageReturnMessage);
    tail[length++] = ' ';
    memcpy(tail + length, arguments[i], size);
    length += size;
  }
  tail[length] = 13;
  return tail;
}
