// Process and memory: DOS 5 as far as the program can tell, memory that is
// always there, and the exits.
#include <stdlib.h>

#include "commands/commands.h"
#include "platform/platform.h"
#include "platform/shared/host_arguments.h"
#include "posix_host.h"

uint8_t workBufferMemory[kWorkBufferSize];

namespace {

void restoreAtExit() { posix_host::restoreTerminal(); }

// Registered before the program runs, so every exit() puts the terminal back.
struct AtExit {
  AtExit() { atexit(restoreAtExit); }
} atExit;

}  // namespace

void posix_host::endProcess(int exitCode) {
  if (!screenIsTerminal()) host_arguments::endHelpLine();
  sendHeldWrites();
  commands::addHelpLines(static_cast<uint8_t>(exitCode));
  finishScreen();
  commands::addFailureHint(static_cast<uint8_t>(exitCode));
  restoreTerminal();
  exit(exitCode);
}

uint8_t dosVersionMajor() { return 5; }

bool dosShrinkToImage(uint16_t& /*error*/) { return true; }

// The work buffer is the static workBufferMemory.
bool dosAllocateWorkBuffer(uint16_t& /*error*/) { return true; }

void dosTerminate(uint8_t exitCode) { posix_host::endProcess(exitCode); }

void dosTerminateVersion1() { posix_host::endProcess(0); }
