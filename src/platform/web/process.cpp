// Process and memory: DOS 5 as far as the program can tell, the one static
// work buffer, and the end of a run: the screen goes out, then the
// JavaScript face's endRun throws, which unwinds the module's stack back to
// the page.
#include "platform/platform.h"
#include "platform/shared/host_arguments.h"
#include "web_host.h"

uint8_t workBufferMemory[kWorkBufferSize];

WEB_IMPORT(endRun) void endRunInPage(int32_t exitCode);

void web_host::endRun(int exitCode) {
  host_arguments::endHelpLine();  // the screen is never a terminal here
  flushScreen();
  endRunInPage(exitCode);
  __builtin_trap();  // endRun never returns
}

uint8_t dosVersionMajor() { return 5; }

bool dosShrinkToImage(uint16_t& /*error*/) { return true; }

bool dosAllocateWorkBuffer(uint16_t& /*error*/) { return true; }

void dosTerminate(uint8_t exitCode) { web_host::endRun(exitCode); }

void dosTerminateVersion1() { web_host::endRun(0); }
