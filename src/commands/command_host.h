// What the commands beside the conversion (--check, --repair, --strings,
// --find, --replace) ask of their host, and nothing else.  The shared host
// implements it once (src/platform/shared/command_files.cpp and
// command_host.cpp) over the adapter's calls (host_adapter.h), which the
// Linux and Windows hosts give in their command_host.cpp.
//
// Names are the bytes of the command line (on Windows its characters as
// code page 437 bytes) and are found as option F finds a name: the host's
// own lookup of the name as the option parser stores it, case-insensitive.
// A failure gives a DOS error code, which dosErrorMessage turns into the
// program's message.
#ifndef MIRZEL_COMMANDS_COMMAND_HOST_H
#define MIRZEL_COMMANDS_COMMAND_HOST_H

#include <stddef.h>
#include <stdint.h>

namespace command_host {

// A whole file as read: its bytes (held by the host until releaseFile), its
// DOS date and time words, and what the host needs to tell later whether it
// is still the same file with the same bytes.
struct FileRead {
  uint8_t* bytes;
  size_t length;
  uint16_t date, time;
  uint64_t identity[4];
};

// Reads the whole regular file that `name` finds.  A directory, device or
// other non-file is error 5; a file longer than `most` bytes is error 8.
bool readFile(const char* name, size_t most, FileRead& file, uint16_t& error);
void releaseFile(FileRead& file);

// Whether a regular file is at `name`, found as option F finds it.
bool fileIsThere(const char* name);

// Memory for the commands' work (their own buffers); null when there is
// none.  Released at the end of the process.
uint8_t* memory(size_t size);

// Standard output and standard error, one line each: `text` is bytes of the
// command line's code page (80h-FFh are code page 437 on Windows, passed on
// as they are on Linux), shown as the host shows such text; a control byte
// never reaches the terminal as itself.  The host ends the line.
void writeOutput(const char* text);
void writeError(const char* text);

// Why a replacement in place did not happen.
enum class ReplaceRefusal {
  kNone,
  kBackupTaken,   // the name with ".BAK" added is taken: nothing changed
  kChanged,       // the file is no longer the one read: nothing changed
  kFailed,        // `error` says why; the file is as it was (a .BAK may be left)
};

struct ReplaceResult {
  ReplaceRefusal refusal;
  uint16_t error;
  // the names of the backup and of the file, as shown in messages
  char backupName[4200];
};

// Replaces the file that `file` was read from (by readFile, at `name`) with
// `bytes`, in place: first its whole name with ".BAK" added becomes a hard
// link to it (a copy where links are impossible; refused, nothing changed,
// when that name is taken); then the new bytes are written under a
// temporary name in the file's directory, flushed to the disk, and renamed
// over the file, whose mode is kept (and its owner where the system allows).
// With `stamp`, the file gets that DOS date and time; without, the time of
// the write.  A run killed at any moment leaves the file as it was, or whole
// and new.
struct DosStamp {
  uint16_t date, time;
};
bool replaceInPlace(const char* name, const FileRead& file, const uint8_t* bytes, size_t length,
                    const DosStamp* stamp, ReplaceResult& result);

// --- for --patch, --apply and --show ---

// What is at a name, looked at without following a link.
enum class NameKind { kNothing, kFile, kLink, kOther };
NameKind nameKind(const char* name);

// Writes a new file whole at `name` (in upper case, in the current
// directory when the name has no directory): the bytes under a temporary
// name in that directory, flushed to the disk, then put at the name without
// replacing whatever has taken it meanwhile (an empty file there is
// replaced).  `taken`: a non-empty file is at the name, nothing was written.
// `shownName` gets the name as made.  False with a DOS error code otherwise;
// nothing of the new file is left.
bool writeNewFile(const char* name, const uint8_t* bytes, size_t length, bool& taken,
                  char* shownName, size_t shownSize, uint16_t& error);

// The temporary files that a stopped run of the commands left in the
// directory where `name` is or would be (its result never put in place):
// `found` gets the name of each, as shown in messages.  None is removed.
void leftTemporaries(const char* name, void (*found)(const char* temporary));

}  // namespace command_host

#endif
