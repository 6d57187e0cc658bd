#include "platform/shared/command_tail.h"

#include "platform/shared/messages.h"
#include "platform/shared/text.h"

namespace {

const size_t kLongestTail = 126;

bool holdsCarriageReturn(const char* text) {
  for (; *text != 0; ++text)
    if (*text == 13) return true;
  return false;
}

}  // namespace

// A longer tail is refused whole: a cut one could name another file.  So is
// an argument holding a CR, which DOS never passes inside a tail and which
// would end it early.
const uint8_t* shared_host::commandTailOf(int count, const char* const* arguments) {
  static uint8_t tail[kLongestTail + 1];
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
    size_t size = textLength(arguments[i]);
    if (size + 1 > kLongestTail - length) endWithText(host_messages::kTailTooLong);
    if (holdsCarriageReturn(arguments[i])) endWithText(host_messages::kTailHoldsCarriageReturn);
    tail[length++] = ' ';
    copyBytes(reinterpret_cast<char*>(tail) + length, arguments[i], size);
    length += size;
  }
  tail[length] = 13;
  return tail;
}
