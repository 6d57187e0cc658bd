// mirzel --patch FORM [--] and mirzel --patch ORIGINAL CHANGED: a BPS patch
// that turns the original into the changed file, written as NAME.BPS in the
// current directory (never over a file that holds something), and its
// change list.
#include <string.h>

#include "commands/command_messages.h"
#include "commands/patch_commands.h"
#include "commands/patch_messages.h"
#include "patch/patch.h"

namespace commands {
namespace {

// Writes the patch as `patchName`, then says what it holds.
uint8_t writePatch(const char* patchName, const MadePatch& made, const char* sourceName,
                   const uint8_t* source, uint32_t sourceSize, const uint8_t* target,
                   uint32_t targetSize) {
  // Called before the write, so that it looks for what earlier runs left, not for this run's own
  // temporary file.
  nameLeftTemporaries(patchName);
  char shown[4200];
  bool taken = false;
  uint16_t error = 0;
  if (!command_host::writeNewFile(patchName, made.bytes, made.size, taken, shown, sizeof shown,
                                  error)) {
    // A name already taken is told apart first; the error code is put into words only for other
    // failures.
    if (taken) {
      fail(kPatchTakenMessage, patchName);
    } else {
      fail(kPatchNotWrittenMessage, patchName, errorText(error).text);
    }
    return 1;
  }
  listChanges(made.bytes, made.size, sourceSize, source, target);
  Line line;
  clear(line);
  add(line, kPatchWrittenLine, shown, grouped(made.size).text, sourceName, grouped(sourceSize).text,
      grouped(targetSize).text);
  writeOutput(line);
  return 0;
}

uint8_t patchOfForm(const char* formName, bool newLength) {
  // Static, so a later call overwrites it; the source, target and name pointers taken from it
  // below stay good through writePatch.
  static FormWithOriginal f;
  // `replacing` is false because the original is only read here, so a link is accepted for it.
  if (!readFormChange(formName, newLength, false, f)) return 1;
  const uint8_t* source = f.original.bytes;
  const uint32_t sourceSize = static_cast<uint32_t>(f.original.length);
  const uint8_t* target = f.form.original;
  const uint32_t targetSize = f.form.originalLength;
  if (sourceSize == 0 || targetSize == 0 || sourceSize > kPatchLargestFile ||
      targetSize > kPatchLargestFile) {
    // The original is blamed first. If its size is in range, the target's is not, so the two
    // differ and comparing with sourceSize picks the right name: sizes 0 and 100 name the
    // original, 100 and 0 the form.
    const uint32_t size = sourceSize == 0 || sourceSize > kPatchLargestFile ? sourceSize : targetSize;
    fail(kFileSizeMessage, sourceSize == size ? f.originalName : formName, grouped(size).text,
         plural(size));
    return 1;
  }
  MadePatch made;
  const EditHeader& h = f.form.check.header;
  // The date and time come from the form's header line; patchOfFiles passes those of the changed
  // file.
  if (!makePatch(source, sourceSize, target, targetSize, f.originalName, h.date, h.time, made)) {
    return 1;
  }
  char patchName[600];
  stemOf(f.originalName, ".BPS", patchName, sizeof patchName);
  return writePatch(patchName, made, f.originalName, source, sourceSize, target, targetSize);
}

uint8_t patchOfFiles(const char* originalName, const char* changedName) {
  static command_host::FileRead original, changed;
  // The second file is not read when the first fails, so only one failure is reported.
  if (!readWhole(originalName, original) || !readWhole(changedName, changed)) return 1;
  const struct {
    const char* name;
    size_t length;
  } files[2] = {{originalName, original.length}, {changedName, changed.length}};
  for (const auto& file : files) {
    if (file.length == 0 || file.length > kPatchLargestFile) {
      fail(kFileSizeMessage, file.name, grouped(file.length).text, plural(file.length));
      return 1;
    }
  }
  // The loop has bounded both lengths by kPatchLargestFile, so the casts lose nothing.
  const uint32_t sourceSize = static_cast<uint32_t>(original.length);
  const uint32_t targetSize = static_cast<uint32_t>(changed.length);
  // The sizes are compared first, since memcmp over sourceSize bytes would run past a shorter
  // changed file. For a form, readFormChange makes this refusal.
  if (sourceSize == targetSize && memcmp(original.bytes, changed.bytes, sourceSize) == 0) {
    fail(kFilesSameMessage, originalName, changedName);
    return 1;
  }
  MadePatch made;
  if (!makePatch(original.bytes, sourceSize, changed.bytes, targetSize, originalName, changed.date,
                 changed.time, made)) {
    return 1;
  }
  char patchName[600];
  // Named after the changed file, where patchOfForm uses the original's name: old.exe and new.exe
  // give NEW.BPS.
  stemOf(changedName, ".BPS", patchName, sizeof patchName);
  return writePatch(patchName, made, originalName, original.bytes, sourceSize, changed.bytes,
                    targetSize);
}

}  // namespace

uint8_t patchCommand(int count, const char* const* arguments) {
  // formOrTwoFiles chooses between the two functions by the shape of the command line, and prints
  // the usage for any other shape.
  return formOrTwoFiles(count, arguments, patchOfForm, patchOfFiles, "--patch",
                        "--patch FORM [--], or mirzel --patch ORIGINAL CHANGED");
}

}  // namespace commands
