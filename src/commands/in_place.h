// A file replaced in place by the commands, with what they say about it.
#ifndef MIRZEL_COMMANDS_IN_PLACE_H
#define MIRZEL_COMMANDS_IN_PLACE_H

#include <stddef.h>
#include <stdint.h>

#include "commands/command_host.h"

namespace commands {

struct Line;

// command_host::replaceInPlace with the file's time the time of the write;
// a refusal or failure is said on standard error; on success `done`, then
// the backup's name, on standard output (`done`: `count` lines).  True when the file holds the new
// bytes.
bool replaceFile(const char* name, const command_host::FileRead& file, const uint8_t* bytes,
                 size_t length, const Line* done, int count);

// The same with the file's date and time `stamp` (null: the time of the
// write).
bool replaceFileDated(const char* name, const command_host::FileRead& file, const uint8_t* bytes,
                      size_t length, const command_host::DosStamp* stamp, const Line* done,
                      int count);

}  // namespace commands

#endif
