// What the Linux and Windows hosts do with their arguments before the
// program runs.  DOS hands MIRZEL.EXE its command tail as it stands; a user
// of those hosts also meets --help, --version, and a name typed without
// its F.  Only these whole tails are taken here; every other tail goes to
// the program as before.
#ifndef MIRZEL_PLATFORM_SHARED_HOST_ARGUMENTS_H
#define MIRZEL_PLATFORM_SHARED_HOST_ARGUMENTS_H

namespace host_arguments {

enum class Action {
  kRun,      // the arguments go to the program as they are
  kHelp,     // the program runs with a blank tail: the help screen
  kShowLine, // `line` is shown, then the process ends with `exitCode`
};

struct Reading {
  Action action;
  const char* line;  // kShowLine: the text, ending in CR LF
  unsigned char exitCode;
};

// What the arguments after the program's name ask for.  host::findsRegularFile is
// asked only when the tail is one argument that may be a name typed
// without its F.
Reading actionOf(int count, const char* const* arguments);

// The one reading of the arguments (by the shared host's start): a command
// line of the commands beside the conversion runs them and ends the run;
// else actionOf, then what it says: the line is shown through the screen of
// platform.h and the process ends; for kHelp `count` becomes 0.  Returns
// when the program is to run.
void settleArguments(int& count, const char* const* arguments);

// Called by the shared host at the end of the run when the screen is no terminal
// or console (a pipe, a file): after the help screen that --help (-h, -?,
// /?) asked for, the last line is ended, so what follows it (the shell's
// prompt, the next line of a log) starts a line of its own.  The help screen
// of a blank tail ends as it is.
void endHelpLine();

}  // namespace host_arguments

#endif
