// What the Linux and Windows programs add at the end of a run of the
// program itself: the commands' lines after the help screen, and the hint
// after a failure.
#include "commands/commands.h"
#include "platform/platform.h"

namespace commands {
namespace {
bool helpAsked = false;
bool ended = false;  // a failure of the hint's own reading ends the run once more
}

void noteHelpAsked() { helpAsked = true; }

void atProgramEnd(uint8_t exitCode) {
  if (ended) return;
  ended = true;
  if (helpAsked && exitCode == 0) {
    for (const char* const* line = kHelpLines; *line != nullptr; ++line) {
      for (const char* p = *line; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
    }
  }
  helpAsked = false;
  if (exitCode == 1) hintAfterFailure();
}

}  // namespace commands
