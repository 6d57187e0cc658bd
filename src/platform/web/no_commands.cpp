// The commands beside the conversion (--check, --find, ...) are no part of
// the web engine's run: its JavaScript face calls the editing and patch rooms
// itself (find, room, replace, check, repair, makePatch, applyPatch).  So no
// tail is a command here, and --help lists no command line.
#include "commands/commands.h"

namespace commands {

const char* const kHelpLines[] = {nullptr};

bool isCommand(const char* /*argument*/) { return false; }

uint8_t runCommand(int /*count*/, const char* const* /*arguments*/) { return 1; }

void hintAfterFailure() {}

void noteHelpAsked() {}

void addHelpLines(uint8_t /*exitCode*/) {}

void addFailureHint(uint8_t /*exitCode*/) {}

}  // namespace commands
