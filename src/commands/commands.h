// The commands beside the conversion on the Linux and Windows programs:
// --check, --repair, --strings, --find and --replace, each a whole command
// line.  The rules they apply are src/editing's; the host is reached through
// command_host.h alone.
#ifndef MIRZEL_COMMANDS_COMMANDS_H
#define MIRZEL_COMMANDS_COMMANDS_H

#include <stdint.h>

namespace commands {

// Whether the first argument names a command.
bool isCommand(const char* argument);

// Runs the command that arguments[0] names with the arguments after it;
// returns the exit code: 0 when it did what it says, 1 otherwise.
uint8_t runCommand(int count, const char* const* arguments);

// The lines that --help adds after the help screen, one for each command,
// each ended by CR LF; the list ends with a null.
extern const char* const kHelpLines[];

// At the end of a run of the program (not of a command): after a failure
// of the conversion back, or a text form refused behind a byte order mark,
// one line on standard error that names the damage and the command that
// undoes it, or the length and the command that shows where.
void hintAfterFailure();

// --help was asked for: the program shows the help screen.
void noteHelpAsked();

// From the host's exit of a run of the program: the lines that --help adds,
// through the screen before it is finished; then, once the screen has all
// gone out (so that a log of both streams shows it first), after a
// failure, the hint.  Each once.
void addHelpLines(uint8_t exitCode);
void addFailureHint(uint8_t exitCode);

}  // namespace commands

#endif
