// mirzel --apply PATCH FILE: a BPS or IPS patch applied to FILE in place,
// after every check; mirzel --apply FORM [--]: a changed text form applied
// to its original in place.  FILE.BAK keeps the old bytes; the result gets
// the date that the patch's metadata or the form's header line records.
#include <string.h>

#include "commands/command_messages.h"
#include "commands/in_place.h"
#include "commands/patch_commands.h"
#include "commands/patch_messages.h"
#include "patch/patch.h"

namespace commands {
namespace {

uint16_t dosDate(const PatchLine& l) {
  return static_cast<uint16_t>(((l.year - 1980) << 9) | (l.month << 5) | l.day);
}
uint16_t dosTime(const PatchLine& l) {
  return static_cast<uint16_t>((l.hour << 11) | (l.minute << 5) | (l.second / 2));
}

uint8_t applyPatch(const char* patchName, const char* fileName) {
  static command_host::FileRead patch, file;
  if (!readPatch(patchName, patch) || !readTarget(fileName, file)) return 1;
  const uint32_t patchSize = static_cast<uint32_t>(patch.length);
  const PatchKind kind = patchKindOf(patch.bytes, patchSize);
  PatchReport report;
  if (file.length > kPatchLargestFile && kind == kPatchKindIps) {
    fail(kResultTooLargeMessage, patchName, grouped(file.length).text);
    return 1;
  }
  const uint32_t sourceSize = patchSourceSize(file);
  const PatchStatus status = patchRead(patch.bytes, patchSize, sourceSize, report);
  if (status != kPatchOk) {
    sayPatchFailure(patchName, fileName, status, report);
    return 1;
  }
  uint8_t* target = applyInMemory(patchName, fileName, patch, file, report);
  if (target == nullptr) return 1;
  Line line;
  if (kind == kPatchKindIps) {
    clear(line);
    add(line, kIpsNoticeLine, patchName);
    writeOutput(line);
  }
  // the date and time the metadata records, else the time of the run
  command_host::DosStamp stamp;
  const command_host::DosStamp* dated = nullptr;
  PatchLineRead read;
  if (kind == kPatchKindBps && report.metadataSize != 0 &&
      patchLineOf(patch.bytes + report.metadataAt, report.metadataSize, read)) {
    stamp.date = dosDate(read.line);
    stamp.time = dosTime(read.line);
    dated = &stamp;
  }
  nameLeftTemporaries(fileName);
  static Line done[1];
  clear(done[0]);
  add(done[0], kAppliedLine, fileName, grouped(report.targetSize).text,
      dated != nullptr ? dateText(stamp.date, stamp.time).text : "the time of this run");
  if (!replaceFileDated(fileName, file, target, report.targetSize, dated, done, 1)) return 1;
  listChanges(patch.bytes, patchSize, sourceSize, file.bytes, target);
  return 0;
}

uint8_t applyForm(const char* formName, bool newLength) {
  static FormWithOriginal f;
  if (!readFormChange(formName, newLength, true, f)) return 1;
  const uint8_t* source = f.original.bytes;
  const uint32_t sourceSize = static_cast<uint32_t>(f.original.length);
  const uint8_t* target = f.form.original;
  const uint32_t targetSize = f.form.originalLength;
  // the change list comes from the patch that the change makes
  MadePatch made = {nullptr, 0};
  const EditHeader& h = f.form.check.header;
  const bool listed = sourceSize != 0 && targetSize != 0 && sourceSize <= kPatchLargestFile &&
                      targetSize <= kPatchLargestFile &&
                      makePatch(source, sourceSize, target, targetSize, f.originalName, h.date,
                                h.time, made);
  const command_host::DosStamp stamp = {h.date, h.time};
  nameLeftTemporaries(f.originalName);
  static Line done[1];
  clear(done[0]);
  add(done[0], kAppliedLine, f.originalName, grouped(targetSize).text,
      dateText(h.date, h.time).text);
  if (!replaceFileDated(f.originalName, f.original, target, targetSize, &stamp, done, 1)) return 1;
  if (listed) listChanges(made.bytes, made.size, sourceSize, source, target);
  return 0;
}

}  // namespace

uint8_t applyCommand(int count, const char* const* arguments) {
  return formOrTwoFiles(count, arguments, applyForm, applyPatch, "--apply",
                        "--apply PATCH FILE, or mirzel --apply FORM [--]");
}

}  // namespace commands
