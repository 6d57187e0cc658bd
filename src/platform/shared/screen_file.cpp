/*
 * Ends a run whose screen would land in one of its own files: name and message go out byte by byte
 * through the teletype, then the process ends with code 1.
 */
#include "platform/shared/screen_file.h"

#include "platform/platform.h"

namespace {

// Follows the file's name on the screen line.
const char kScreenFileMessage[] =
    "  is where this run's screen goes (standard output or\r\n"
    "standard error).  I do not write the screen into a file that\r\n"
    "I read or make: send it elsewhere and try again.\r\n";

}  // namespace

void shared_host::refuseScreenFile(const char* name) {
  for (const char* p = name; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  for (const char* p = kScreenFileMessage; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  dosTerminate(1);
}
