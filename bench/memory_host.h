// A host whose files live in memory, for timing the converters without a
// file system: the platform operations over a table of named byte vectors, a
// screen and keyboard that do nothing, and runs of the whole program that end
// by jumping back to the caller.
//
// One run at a time, in one thread.  The work buffer is the POSIX host's
// (posixWorkBuffer, reached through src/platform/posix/work_access.h), so the
// core's loops compile here exactly as in the real mirzel.
#ifndef MIRZEL_BENCH_MEMORY_HOST_H
#define MIRZEL_BENCH_MEMORY_HOST_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace memory_host {

// Puts a file under a DOS name (upper case, no directory: "IN.BIN"),
// replacing one of that name.
void putFile(const std::string& name, const std::vector<uint8_t>& bytes, uint16_t date = 0x18CF,
             uint16_t time = 0x63C0);

// The bytes of a file, or nullptr when there is none of that name.
const std::vector<uint8_t>* findFile(const std::string& name);

// Removes a file if there is one.  Its storage is kept for the next file
// created under the name, so that repeated runs do not allocate.
void removeFile(const std::string& name);

// Runs the whole program once with the options as typed after its name
// ("FIN.BIN + ^^31"); returns the exit code.  The program's records start
// as at the first run; files left open are closed.  A question asked of the
// keyboard is answered N.
int run(const std::string& options);

}  // namespace memory_host

#endif
