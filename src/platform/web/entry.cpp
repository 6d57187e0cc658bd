// The entry of the web host: the command tail as a shell would split it
// into arguments, then the shared host's run, which ends through the
// JavaScript face's endRun.  It throws, and so unwinds the module's stack
// back to the page.
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "web_host.h"

WEB_IMPORT(endRun) void endRunInPage(int32_t exitCode);

namespace {

// More arguments than this make a tail longer than 126 characters anyway;
// the first is the program's name, as in a main()'s argv.
const int kMostArguments = 64;
char programName[] = "mirzel";
char* arguments[kMostArguments + 1] = {programName};
int argumentCount = 1;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == 0; }

}  // namespace

// The command line after the program's name, in a block of webAllocate of
// `length` + 1 bytes: split in place at blanks (space, tab, line feed), as a
// shell splits an unquoted line.
WEB_EXPORT(webSetTail) void webSetTail(char* text, uint32_t length) {
  argumentCount = 1;
  uint32_t i = 0;
  while (i < length) {
    while (i < length && isBlank(text[i])) text[i++] = 0;
    if (i == length) break;
    if (argumentCount <= kMostArguments) arguments[argumentCount++] = text + i;
    while (i < length && !isBlank(text[i])) ++i;
  }
  text[length] = 0;
}

// One run of the program, after the page has set its files, its tail and its
// keys; it never returns.
WEB_EXPORT(webRun) void webRun() { shared_host::runHost(argumentCount, arguments, nullptr); }

// Nothing to open or catch: the page gives the module no streams or signals.
void host::start() {}

// The page's arguments are bytes as typed, each as it stands.
host::Arguments host::readArguments(int argc, char** argv) {
  return {argc - 1, argv + 1, true, false};
}

// The files stay in memory for the page to take (webFile*).
void host::finishFiles() {}

void host::exitProcess(uint8_t exitCode) {
  endRunInPage(exitCode);
  __builtin_trap();  // endRun never returns
}
