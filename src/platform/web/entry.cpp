// The entry of the web host: the command tail as a shell would split it
// into arguments, what only the Linux and Windows hosts' users type
// (--help, --version, a name without F), then the program.
#include "frame/driver.h"
#include "platform/platform.h"
#include "platform/shared/command_tail.h"
#include "platform/shared/host_arguments.h"
#include "web_host.h"

namespace {

// More arguments than this make a tail longer than 126 characters anyway.
const int kMostArguments = 64;
const char* arguments[kMostArguments];
int argumentCount = 0;

bool findsRegularFile(const char* dosName) { return web_host::hasFileForDosName(dosName); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == 0; }

}  // namespace

// The command line after the program's name, in a block of webAllocate of
// `length` + 1 bytes: split in place at blanks (space, tab, line feed), as a
// shell splits an unquoted line.
WEB_EXPORT(webSetTail) void webSetTail(char* text, uint32_t length) {
  argumentCount = 0;
  uint32_t i = 0;
  while (i < length) {
    while (i < length && isBlank(text[i])) text[i++] = 0;
    if (i == length) break;
    if (argumentCount < kMostArguments) arguments[argumentCount++] = text + i;
    while (i < length && !isBlank(text[i])) ++i;
  }
  text[length] = 0;
}

// One run of the program; it never returns (every run ends through endRun).
WEB_EXPORT(webRun) void webRun() {
  int count = argumentCount;
  host_arguments::settleArguments(count, arguments, findsRegularFile);  // no tail is a command here
  argumentCount = count;
  runMirzel();
}

const uint8_t* dosCommandTail() { return shared_host::commandTailOf(argumentCount, arguments); }
