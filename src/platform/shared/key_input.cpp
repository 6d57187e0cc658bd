/*
 * Ends a run left without keyboard input: the message goes out by teletype, then exit code 1.
 */
#include "platform/shared/key_input.h"

#include "platform/platform.h"

namespace {

const char kNoKeyMessage[] = "No key can be read: the keyboard input has ended.\r\n";

}  // namespace

void shared_host::noKeyCanCome() {
  for (const char* p = kNoKeyMessage; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  dosTerminate(1);
}
