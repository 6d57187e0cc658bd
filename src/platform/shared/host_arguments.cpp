#include "host_arguments.h"

#include <stddef.h>
#include <string.h>

#include "commands/commands.h"
#include "host_messages.h"
#include "plain_screen.h"
#include "platform/platform.h"

namespace host_arguments {
namespace {

const char* const kHelpSpellings[] = {"--help", "-h", "-?", "/?"};

// The tail " F" + name must fit the 126 characters of a DOS command tail.
const size_t kLongestHintedName = 124;

// Whether the tail was one of the spellings of --help.
bool helpAsked = false;

// The line shown: a hint holds its three short texts and the name twice.
char shownLine[128 + 2 * kLongestHintedName];

void append(size_t& length, const char* text) {
  size_t n = strlen(text);
  if (n > sizeof shownLine - 1 - length) n = sizeof shownLine - 1 - length;
  memcpy(shownLine + length, text, n);
  length += n;
  shownLine[length] = 0;
}

// The DOS name that option F stores for `typed` (upper-cased, ';' read as
// ':', '/' as '\', a '.' appended when the name part has no extension).
void dosName(const char* typed, char* out) {
  size_t length = 0;
  bool extension = false;
  for (const char* p = typed; *p != 0; ++p) {
    char c = *p;
    if (c == ';') c = ':';
    else if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == ':' || c == '\\') extension = false;
    else if (c == '.') extension = true;
    out[length++] = c;
  }
  if (!extension) out[length++] = '.';
  out[length] = 0;
}

bool optionFFinds(const char* typed, FindsRegularFile findsRegularFile) {
  char name[kLongestHintedName + 2];
  dosName(typed, name);
  return findsRegularFile(name);
}

// Whether the one argument is a file's name typed without its F: option F
// would find a regular file of that name (as it finds names, whatever their
// case), and nothing in it reads as an option that does its work.  Every F
// in it is such an option when what follows names a file; +++ shows the
// chart.  Such an argument is left to the program, so a real F option is
// never taken for a missing one.
bool lacksItsF(const char* argument, FindsRegularFile findsRegularFile) {
  size_t length = strlen(argument);
  if (length == 0 || length > kLongestHintedName) return false;
  for (const char* p = argument; *p != 0; ++p) {
    // A blank ends a name after F: such a name cannot be given that way.
    if (static_cast<unsigned char>(*p) <= 32) return false;
  }
  if (strstr(argument, "+++") != nullptr) return false;
  for (const char* p = argument; *p != 0; ++p) {
    if ((*p == 'F' || *p == 'f') && p[1] != 0 && optionFFinds(p + 1, findsRegularFile)) return false;
  }
  return optionFFinds(argument, findsRegularFile);
}

}  // namespace

Reading readArguments(int count, const char* const* arguments, FindsRegularFile findsRegularFile) {
  if (count != 1) return {Action::kRun, nullptr, 0};
  const char* argument = arguments[0];
  for (const char* help : kHelpSpellings) {
    if (strcmp(argument, help) == 0) return {Action::kHelp, nullptr, 0};
  }
  size_t length = 0;
  if (strcmp(argument, "--version") == 0) {
    append(length, kVersionLineStart);
    append(length, kProgramVersion);
    append(length, kVersionLineEnd);
    return {Action::kShowLine, shownLine, 0};
  }
  if (lacksItsF(argument, findsRegularFile)) {
    append(length, kNoFHintStart);
    append(length, argument);
    append(length, kNoFHintMiddle);
    append(length, argument);
    append(length, kNoFHintEnd);
    return {Action::kShowLine, shownLine, 1};
  }
  return {Action::kRun, nullptr, 0};
}

void settleArguments(int& count, const char* const* arguments, FindsRegularFile findsRegularFile) {
  // a command line of the commands beside the conversion is theirs alone
  if (count >= 1 && commands::isCommand(arguments[0])) {
    dosTerminate(commands::runCommand(count, arguments));
  }
  Reading reading = readArguments(count, arguments, findsRegularFile);
  if (reading.action == Action::kHelp) {
    count = 0;
    helpAsked = true;
    commands::noteHelpAsked();
  }
  if (reading.action != Action::kShowLine) return;
  // Through the screen, as every text of the program: on a terminal no
  // byte of the name can act as an escape sequence.
  for (const char* p = reading.line; *p != 0; ++p) biosTeletype(static_cast<uint8_t>(*p));
  dosTerminate(reading.exitCode);
}

void endHelpLine() {
  if (!helpAsked || !shared_host::plainLineOpen()) return;
  biosTeletype('\r');
  biosTeletype('\n');
}

}  // namespace host_arguments
