// A run never writes its screen into a file that it reads or makes.
#ifndef MIRZEL_PLATFORM_SHARED_SCREEN_FILE_H
#define MIRZEL_PLATFORM_SHARED_SCREEN_FILE_H

namespace shared_host {

// Ends the run, exit code 1: the file found at `name` is where standard
// output or standard error goes.  The host has sent the screen elsewhere
// first (standard error when that is another file or a console, otherwise
// nowhere); nothing has been written into the file.
[[noreturn]] void refuseScreenFile(const char* name);

}  // namespace shared_host

#endif
