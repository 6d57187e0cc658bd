// The steps that --patch, --apply and --show take alike: the two shapes of
// their command line, a changed form's change, and a patch applied in memory.
#include <string.h>

#include "commands/command_messages.h"
#include "commands/patch_commands.h"
#include "commands/patch_messages.h"
#include "patch/patch.h"

namespace commands {

uint8_t formOrTwoFiles(int count, const char* const* arguments, uint8_t (*ofForm)(const char*, bool),
                       uint8_t (*ofFiles)(const char*, const char*), const char* command,
                       const char* usage) {
  if (count == 2) return ofForm(arguments[1], false);
  if (count == 3 && strcmp(arguments[2], "--") == 0) return ofForm(arguments[1], true);
  if (count == 3) return ofFiles(arguments[1], arguments[2]);
  fail(kUsageMessage, command, usage);
  return 1;
}

bool readFormChange(const char* formName, bool newLength, bool replacing, FormWithOriginal& f) {
  if (!readFormWithOriginal(formName, newLength, replacing, f)) return false;
  if (static_cast<uint32_t>(f.original.length) == f.form.originalLength &&
      memcmp(f.original.bytes, f.form.original, f.form.originalLength) == 0) {
    fail(kFormSameMessage, formName, f.originalName);
    return false;
  }
  return true;
}

uint32_t patchSourceSize(const command_host::FileRead& file) {
  return file.length > kPatchLargestFile ? kPatchLargestFile + 1 : static_cast<uint32_t>(file.length);
}

uint8_t* applyInMemory(const char* patchName, const char* fileName, const command_host::FileRead& patch,
                       const command_host::FileRead& file, PatchReport& report) {
  const uint32_t sourceSize = patchSourceSize(file);
  if (report.kind == kPatchKindBps && file.length > kPatchLargestFile) {
    report.foundSize = sourceSize;
    report.foundCrc = 0;
    sayPatchFailure(patchName, fileName, kPatchWrongSource, report);
    return nullptr;
  }
  uint8_t* target = command_host::memory(report.targetSize);
  if (target == nullptr) {
    fail(kFileErrorMessage, fileName, errorText(8).text);
    return nullptr;
  }
  const PatchStatus status = patchApply(patch.bytes, static_cast<uint32_t>(patch.length), file.bytes,
                                        sourceSize, target, report.targetSize, report);
  if (status != kPatchOk) {
    sayPatchFailure(patchName, fileName, status, report);
    return nullptr;
  }
  return target;
}

}  // namespace commands
