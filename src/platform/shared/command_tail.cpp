#include "platform/shared/command_tail.h"

#include <string.h>

#include "platform/platform.h"

namespace {

const size_t kLongestTail = 126;
const char kTooLongMessage[] = "The command line is longer than 126 characters.\r\n";
const char kCarriageReturnMessage[] =
    "The command line holds a carriage return, which would end it early.\r\n";
const char kUnshownCharacterMessage[] =
    "The command line holds a character that code page 437 does not have.\r\n";

[[noreturn]] void refuse(const char* message) {
  for (const char* p = message; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  dosTerminate(1);
}

}  // namespace

// A longer tail is refused whole: a cut one could name another file.  So is
// an argument holding a CR, which DOS never passes inside a tail and which
// would end it early.
const uint8_t* shared_host::commandTailOf(int count, const char* const* arguments) {
  static uint8_t tail[kLongestTail + 1];
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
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

void shared_host::refuseUnshownCharacter() { refuse(kUnshownCharacterMessage); }
