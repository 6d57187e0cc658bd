// What the Linux and Windows programs add at the end of a run of the
// program itself: the commands' lines after the help screen, and the hint
// after a failure.
#include "commands/commands.h"
#include "platform/platform.h"

namespace commands {
namespace {
bool helpAsked = false;
bool hinted = false;  // a failure while the hint reads the form ends the run once more
}  // namespace

void noteHelpAsked() { helpAsked = true; }

void addHelpLines(uint8_t exitCode) {
  if (!helpAsked || exitCode != 0) return;
  helpAsked = false;
  for (const char* const* line = kHelpLines; *line != nullptr; ++line) {
    for (const char* p = *line; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  }
}

void addFailureHint(uint8_t exitCode) {
  if (hinted || exitCode != 1) return;
  hinted = true;
  hintAfterFailure();
}

}  // namespace commands
