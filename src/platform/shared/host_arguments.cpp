#include "platform/shared/host_arguments.h"

#include <stddef.h>

#include "commands/commands.h"
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/messages.h"
#include "platform/shared/plain_screen.h"
#include "platform/shared/text.h"

namespace host_arguments {
namespace {

using namespace host_messages;
using shared_host::textLength;

const char* const kHelpSpellings[] = {"--help", "-h", "-?", "/?"};

// The tail " F" + name must fit the 126 characters of a DOS command tail.
const size_t kLongestHintedName = 124;

// Whether the tail was one of the spellings of --help.
bool helpAsked = false;

// The line shown: a hint holds its three short texts and the name twice.
char shownLine[128 + 2 * kLongestHintedName];

void append(size_t& length, const char* text) {
  size_t n = textLength(text);
  if (n > sizeof shownLine - 1 - length) n = sizeof shownLine - 1 - length;
  shared_host::copyBytes(shownLine + length, text, n);
  length += n;
  shownLine[length] = 0;
}

bool optionFFinds(const char* typed) {
  char name[kLongestHintedName + 2];
  shared_host::dosNameOf(typed, name, sizeof name);
  return host::findsRegularFile(name);
}

// Whether the one argument is a file's name typed without its F: option F
// would find a regular file of that name (as it finds names, whatever their
// case), and nothing in it reads as an option that does its work.  Every F
// in it is such an option when what follows names a file; +++ shows the
// chart.  Such an argument is left to the program, so a real F option is
// never taken for a missing one.
bool lacksItsF(const char* argument) {
  size_t length = textLength(argument);
  if (length == 0 || length > kLongestHintedName) return false;
  for (const char* p = argument; *p != 0; ++p) {
    // A blank ends a name after F: such a name cannot be given that way.
    if (static_cast<unsigned char>(*p) <= 32) return false;
  }
  if (shared_host::holdsText(argument, "+++")) return false;
  for (const char* p = argument; *p != 0; ++p) {
    if ((*p == 'F' || *p == 'f') && p[1] != 0 && optionFFinds(p + 1)) return false;
  }
  return optionFFinds(argument);
}

}  // namespace

Reading actionOf(int count, const char* const* arguments) {
  if (count != 1) return {Action::kRun, nullptr, 0};
  const char* argument = arguments[0];
  for (const char* help : kHelpSpellings) {
    if (shared_host::sameText(argument, help)) return {Action::kHelp, nullptr, 0};
  }
  size_t length = 0;
  if (shared_host::sameText(argument, "--version")) {
    append(length, kVersionLineStart);
    append(length, kProgramVersion);
    append(length, kVersionLineEnd);
    return {Action::kShowLine, shownLine, 0};
  }
  if (lacksItsF(argument)) {
    append(length, kNoFHintStart);
    append(length, argument);
    append(length, kNoFHintMiddle);
    append(length, argument);
    append(length, kNoFHintEnd);
    return {Action::kShowLine, shownLine, 1};
  }
  return {Action::kRun, nullptr, 0};
}

void settleArguments(int& count, const char* const* arguments) {
  // a command line of the commands beside the conversion is theirs alone
  if (count >= 1 && commands::isCommand(arguments[0])) {
    dosTerminate(commands::runCommand(count, arguments));
  }
  Reading reading = actionOf(count, arguments);
  if (reading.action == Action::kHelp) {
    count = 0;
    helpAsked = true;
    commands::noteHelpAsked();
  }
  if (reading.action != Action::kShowLine) return;
  shared_host::showText(reading.line);
  dosTerminate(reading.exitCode);
}

void endHelpLine() {
  if (!helpAsked || !shared_host::plainLineOpen()) return;
  biosTeletype('\r');
  biosTeletype('\n');
}

}  // namespace host_arguments
