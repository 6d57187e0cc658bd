// --patch, --apply and --show: BPS patches made from a changed text form or
// from two files, BPS and IPS patches (or a changed form) applied to a file
// in place, a patch's changes listed.  The rules are src/patch's and, for a
// form, src/editing's; the host is reached through command_host.h alone.
#ifndef MIRZEL_COMMANDS_PATCH_COMMANDS_H
#define MIRZEL_COMMANDS_PATCH_COMMANDS_H

#include <stddef.h>
#include <stdint.h>

#include "commands/command_host.h"
#include "commands/command_text.h"
#include "patch/patch.h"

namespace commands {

// Each takes the whole command line: arguments[0] is its name.
uint8_t patchCommand(int count, const char* const* arguments);
uint8_t applyCommand(int count, const char* const* arguments);
uint8_t showCommand(int count, const char* const* arguments);

// A text form decoded in memory by the decoder's rules, with the file it
// was made from (the form's name with the recorded extension, in the
// current directory), read and checked against the header line.
struct FormWithOriginal {
  Form form;
  char originalName[600];
  command_host::FileRead original;
};

// False, with the reason on standard error, where the decoder would refuse
// the form (its message and place), where the body's length differs and
// `newLength` (--) was not given, where the original is missing, no file, a
// link when `replacing`, or not as long as the header line records.  A date
// that differs is a warning.
bool readFormWithOriginal(const char* formName, bool newLength, bool replacing, FormWithOriginal& f);

// "GAME" of "dir/game.exe", in upper case, with `extension` (".BPS") added.
void stemOf(const char* name, const char* extension, char* out, size_t size);

// A BPS patch made in memory, its metadata the line of this program.
struct MadePatch {
  uint8_t* bytes;
  uint32_t size;
};
bool makePatch(const uint8_t* source, uint32_t sourceSize, const uint8_t* target,
               uint32_t targetSize, const char* sourceName, uint16_t date, uint16_t time,
               MadePatch& made);

// The change list: one line a run, then how many.  `source` and `target`
// may be null where they are not at hand.
void listChanges(const uint8_t* patch, uint32_t patchSize, uint32_t sourceSize,
                 const uint8_t* source, const uint8_t* target);

// FILE as --apply and --show take it: refused (said on standard error) when
// it is a link, a directory or a device, or cannot be read.
bool readTarget(const char* name, command_host::FileRead& file);

// The patch read whole; refused when it is no patch.
bool readPatch(const char* name, command_host::FileRead& patch);

// What a failed patchRead or patchApply means, on standard error.
void sayPatchFailure(const char* patchName, const char* fileName, PatchStatus status,
                     const PatchReport& report);

// The two shapes of the command line of --patch and --apply: FORM [--]
// (`ofForm`, told whether -- was given) or two names (`ofFiles`); any other,
// the usage of `command` on standard error.
uint8_t formOrTwoFiles(int count, const char* const* arguments, uint8_t (*ofForm)(const char*, bool),
                       uint8_t (*ofFiles)(const char*, const char*), const char* command,
                       const char* usage);

// readFormWithOriginal, and refused (said on standard error) where the form
// stands for the very bytes of its original.
bool readFormChange(const char* formName, bool newLength, bool replacing, FormWithOriginal& f);

// The size a patch is read against for FILE: its length, or one more than
// the largest a patch takes where it is larger.
uint32_t patchSourceSize(const command_host::FileRead& file);

// The patch (read by patchRead into `report`) applied in memory to FILE:
// the result (report.targetSize bytes), or null, the reason on standard
// error, where FILE is too large for a BPS patch, no memory is there or the
// patch does not apply.
uint8_t* applyInMemory(const char* patchName, const char* fileName, const command_host::FileRead& patch,
                       const command_host::FileRead& file, PatchReport& report);

// Names on standard error each temporary file that a stopped run left
// beside `name`; removes none.
void nameLeftTemporaries(const char* name);

}  // namespace commands

#endif
