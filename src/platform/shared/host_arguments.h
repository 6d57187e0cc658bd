// What the Linux and Windows hosts do with their arguments before the
// program runs.  DOS hands MIRZEL.EXE its command tail as it stands; a user
// of those hosts also meets --help, --version, and a name typed without
// its F.  Only these whole tails are taken here; every other tail goes to
// the program as before.
#ifndef MIRZEL_PLATFORM_SHARED_HOST_ARGUMENTS_H
#define MIRZEL_PLATFORM_SHARED_HOST_ARGUMENTS_H

namespace host_arguments {

// How the host is asked about a name.
enum class Lookup {
  kAsGiven,    // the name as the shell passed it, a path of the host
  kAsDosName,  // a DOS name as option F stores it ("C:\DIR\GREET."), found
               // as the host's file operations find it
};

// Whether `name` is an existing regular file (a link to one counts).
using FindsRegularFile = bool (*)(const char* name, Lookup lookup);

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

// Reads the arguments after the program's name.  `findsRegularFile` is
// asked only when the tail is one argument that may be a name typed
// without its F.
Reading readArguments(int count, const char* const* arguments, FindsRegularFile findsRegularFile);

// readArguments, then what it says: the line is shown through the screen of
// platform.h and the process ends; for kHelp `count` becomes 0.  Returns
// when the program is to run.
void settleArguments(int& count, const char* const* arguments, FindsRegularFile findsRegularFile);

}  // namespace host_arguments

#endif
