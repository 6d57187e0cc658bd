// mirzel --show PATCH [FILE]: what a patch records and changes, without
// applying it; with FILE (checked as --apply checks it) also the bytes that
// each change replaces.
#include <string.h>

#include "commands/command_messages.h"
#include "commands/patch_commands.h"
#include "commands/patch_messages.h"
#include "patch/patch.h"

namespace commands {
namespace {

void showRecord(const char* patchName, const command_host::FileRead& patch,
                const PatchReport& report) {
  Line line;
  clear(line);
  if (report.kind == kPatchKindBps) {
    add(line, kShowBpsLine, patchName, grouped(patch.length).text, grouped(report.sourceSize).text,
        report.sourceCrc, grouped(report.targetSize).text, report.targetCrc, report.patchCrc);
    writeOutput(line);
    clear(line);
    if (report.metadataSize == 0) {
      add(line, "%s", kShowNoMetadataLine);
    } else {
      Line text;
      clear(text);
      addBytes(text, patch.bytes + report.metadataAt, report.metadataSize, 200);
      add(line, kShowMetadataLine, text.text);
    }
  } else {
    Line cut;
    clear(cut);
    if (report.ipsTruncates) add(cut, kShowIpsCutWhat, grouped(report.targetSize).text);
    add(line, kShowIpsLine, patchName, grouped(patch.length).text, cut.text);
    writeOutput(line);
    clear(line);
    add(line, kIpsNoticeLine, patchName);
  }
  writeOutput(line);
}

}  // namespace

uint8_t showCommand(int count, const char* const* arguments) {
  if (count != 2 && count != 3) {
    fail(kUsageMessage, "--show", "--show PATCH [FILE]");
    return 1;
  }
  const char* patchName = arguments[1];
  const char* fileName = count == 3 ? arguments[2] : nullptr;
  static command_host::FileRead patch, file;
  if (!readPatch(patchName, patch)) return 1;
  if (fileName != nullptr && !readTarget(fileName, file)) return 1;
  const uint32_t patchSize = static_cast<uint32_t>(patch.length);
  const uint32_t sourceSize = fileName != nullptr ? patchSourceSize(file) : 0;
  PatchReport report;
  const PatchStatus status = patchRead(patch.bytes, patchSize, sourceSize, report);
  if (status != kPatchOk) {
    sayPatchFailure(patchName, fileName, status, report);
    return 1;
  }
  uint8_t* target = nullptr;
  if (fileName != nullptr) {
    target = applyInMemory(patchName, fileName, patch, file, report);
    if (target == nullptr) return 1;
  }
  showRecord(patchName, patch, report);
  if (fileName != nullptr && report.kind == kPatchKindBps) {
    Line line;
    clear(line);
    add(line, kShowFitsLine, fileName);
    writeOutput(line);
  }
  listChanges(patch.bytes, patchSize, report.kind == kPatchKindBps ? report.sourceSize : sourceSize,
              fileName != nullptr ? file.bytes : nullptr, target);
  return 0;
}

}  // namespace commands
