// The start and the end of the process: the standard streams and the
// signals first, argv as it is, and the exits.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

namespace {

void restoreAtExit() { shared_host::leaveKeyMode(); }

// Registered before the program runs, so every exit() puts the terminal back.
struct AtExit {
  AtExit() { atexit(restoreAtExit); }
} atExit;

}  // namespace

void host::start() {
  posix_host::openStandardStreams();
  posix_host::installSignalHandlers();
}

host::Arguments host::readArguments(int argc, char** argv) {
  return {argc - 1, argv + 1, true, false};
}

bool host::findsRegularFile(const char* name) {
  char path[PATH_MAX];
  uint16_t error;
  if (!posix_host::hostPath(name, posix_host::FinalName::kMustExist, path, sizeof path, error)) {
    return false;
  }
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void host::finishFiles() { posix_host::sendHeldWrites(); }

void host::exitProcess(uint8_t exitCode) { exit(exitCode); }
