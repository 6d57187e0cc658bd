// The run on a host over ordinary memory: its start, the command tail, and
// its end.  Process and memory are DOS 5's as far as the program can tell:
// memory that is always there.
#include "commands/commands.h"
#include "frame/driver.h"
#include "patch/crc32.h"
#include "platform/platform.h"
#include "platform/shared/command_tail.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/host_arguments.h"
#include "platform/shared/messages.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

uint8_t workBufferMemory[kWorkBufferSize];

namespace {

host::Arguments arguments = {0, nullptr, true, false};

[[noreturn]] void endRun(uint8_t exitCode) {
  if (!host::screenIsTerminal()) host_arguments::endHelpLine();
  host::finishFiles();
  commands::addHelpLines(exitCode);
  shared_host::finishScreen();
  commands::addFailureHint(exitCode);
  shared_host::leaveKeyMode();
  host::exitProcess(exitCode);
}

}  // namespace

void shared_host::runHost(int argc, char** argv, void (*beforeRun)()) {
  if (beforeRun != nullptr) beforeRun();
  // the patches' CRC32 through the kernel of the converters' kernels chosen
  crc32UseKernel(chooseCrc32Kernel());
  host::start();
  arguments = host::readArguments(argc, argv);
  if (arguments.faithful) host_arguments::settleArguments(arguments.count, arguments.list);
  runMirzel();
}

// A character without a glyph ends the run here, after the banner, as the
// other faults of the command line do: it would have to become another
// character, and could name another file.
const uint8_t* dosCommandTail() {
  if (arguments.unshownCharacter) shared_host::endWithText(host_messages::kTailHoldsUnshownCharacter);
  return shared_host::commandTailOf(arguments.count, arguments.list);
}

uint8_t dosVersionMajor() { return 5; }

bool dosShrinkToImage(uint16_t& /*error*/) { return true; }

// The work buffer is the static workBufferMemory.
bool dosAllocateWorkBuffer(uint16_t& /*error*/) { return true; }

void dosTerminate(uint8_t exitCode) { endRun(exitCode); }

void dosTerminateVersion1() { endRun(0); }
