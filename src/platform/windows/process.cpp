// Process and memory: DOS 5 as far as the program can tell, memory that is
// always there, and the exits.
#include "commands/commands.h"
#include "platform/platform.h"
#include "platform/shared/host_arguments.h"
#include "windows_host.h"

uint8_t workBufferMemory[kWorkBufferSize];

void windows_host::endProcess(UINT exitCode) {
  if (!screenIsConsole()) host_arguments::endHelpLine();
  closeAllFiles();
  commands::addHelpLines(static_cast<uint8_t>(exitCode));
  finishScreen();
  commands::addFailureHint(static_cast<uint8_t>(exitCode));
  restoreConsole();
  holdOwnConsoleWindow();
  ExitProcess(exitCode);
}

uint8_t dosVersionMajor() { return 5; }

bool dosShrinkToImage(uint16_t& /*error*/) { return true; }

// The work buffer is the static workBufferMemory.
bool dosAllocateWorkBuffer(uint16_t& /*error*/) { return true; }

void dosTerminate(uint8_t exitCode) { windows_host::endProcess(exitCode); }

void dosTerminateVersion1() { windows_host::endProcess(0); }
