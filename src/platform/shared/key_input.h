// What the hosts' keyboards share: the end of a run that waits for a key
// that can never come.
#ifndef MIRZEL_PLATFORM_SHARED_KEY_INPUT_H
#define MIRZEL_PLATFORM_SHARED_KEY_INPUT_H

namespace shared_host {

// The keyboard input has ended (end of a pipe or file, a terminal hung up):
// the run ends with its message and exit code 1, and the question being
// asked is not taken as answered.
[[noreturn]] void noKeyCanCome();

}  // namespace shared_host

#endif
