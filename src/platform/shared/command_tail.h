// The command tail as DOS passes it, built from a host's arguments: the
// Linux host's argv, the Windows host's command line split as Windows splits
// it and turned into code page 437.
#ifndef MIRZEL_PLATFORM_SHARED_COMMAND_TAIL_H
#define MIRZEL_PLATFORM_SHARED_COMMAND_TAIL_H

#include <stdint.h>

namespace shared_host {

// One blank, the arguments joined by single blanks, then CR; just the CR
// when there are none.  A tail longer than 126 bytes, or an argument that
// holds a CR, ends the run with its message and exit code 1.
const uint8_t* commandTailOf(int count, const char* const* arguments);

}  // namespace shared_host

#endif
