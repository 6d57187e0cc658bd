// The command tail, built from the arguments as DOS would have passed them.
#include "platform/platform.h"
#include "platform/shared/command_tail.h"
#include "posix_host.h"

namespace {

int argumentCount = 0;
char** arguments = nullptr;

}  // namespace

void posix_host::rememberArguments(int argc, char** argv) {
  argumentCount = argc;
  arguments = argv;
}

const uint8_t* dosCommandTail() {
  if (argumentCount < 2) return shared_host::commandTailOf(0, nullptr);
  return shared_host::commandTailOf(argumentCount - 1, arguments + 1);
}
