// The one entry for reading and applying a patch of either kind, told by its
// first bytes.
#include "patch/bps_reader.h"
#include "patch/crc32.h"
#include "patch/ips_reader.h"

// Sends a patch to the IPS or the BPS code by its magic. patchRead checks the patch alone and
// fills the report; patchApply calls it first, then compares the source, checks the capacity and
// builds. The target is therefore untouched until the patch, the source and the room have all
// passed.
PatchStatus ipsRead(const uint8_t* patch, uint32_t patchSize, uint32_t sourceSize,
                    PatchReport& report);
void ipsBuild(const uint8_t* patch, uint32_t patchSize, const uint8_t* source,
              uint32_t sourceSize, uint8_t* target, uint32_t targetSize);

namespace {

bool startsWith(const uint8_t* patch, uint32_t patchSize, const char* magic) {
  uint32_t i = 0;
  for (; magic[i] != 0; ++i) {
    // The length test comes first, so a patch shorter than the magic is not read past its end.
    if (i >= patchSize || patch[i] != static_cast<uint8_t>(magic[i])) return false;
  }
  return true;
}

}  // namespace

PatchKind patchKindOf(const uint8_t* patch, uint32_t patchSize) {
  if (startsWith(patch, patchSize, "BPS1")) return kPatchKindBps;
  if (startsWith(patch, patchSize, "PATCH")) return kPatchKindIps;
  return kPatchKindNone;
}

PatchStatus patchRead(const uint8_t* patch, uint32_t patchSize, uint32_t sourceSize,
                      PatchReport& report) {
  // Clears what an earlier call left, so fields that this patch does not set read as zero.
  report = PatchReport{};
  report.kind = patchKindOf(patch, patchSize);
  if (report.kind == kPatchKindNone) return kPatchNotAPatch;
  if (report.kind == kPatchKindIps) return ipsRead(patch, patchSize, sourceSize, report);
  uint32_t actionsAt;
  const PatchStatus status = bpsReadHeader(patch, patchSize, report, actionsAt);
  if (status != kPatchOk) return status;
  // With null for source and target, the actions are checked without either file.
  return bpsWalk(patch, patchSize, actionsAt, nullptr, nullptr, report);
}

PatchStatus patchApply(const uint8_t* patch, uint32_t patchSize, const uint8_t* source,
                       uint32_t sourceSize, uint8_t* target, uint32_t capacity,
                       PatchReport& report) {
  PatchStatus status = patchRead(patch, patchSize, sourceSize, report);
  // Set after patchRead, which clears the report, and before the status test, so that a failure
  // reports it too.
  report.foundSize = sourceSize;
  if (status != kPatchOk) return status;
  if (report.kind == kPatchKindBps) {
    report.foundCrc = crc32Of(0, source, sourceSize);
    if (sourceSize != report.sourceSize || report.foundCrc != report.sourceCrc) {
      return kPatchWrongSource;
    }
  }
  if (capacity < report.targetSize) return kPatchNoRoom;
  if (report.kind == kPatchKindIps) {
    ipsBuild(patch, patchSize, source, sourceSize, target, report.targetSize);
    // An IPS patch records no CRC32, so there is no result to compare.
    return kPatchOk;
  }
  uint32_t actionsAt;
  // Called again for actionsAt, which patchRead does not hand out; the same bytes have already
  // passed there, so the status is not looked at.
  bpsReadHeader(patch, patchSize, report, actionsAt);
  status = bpsWalk(patch, patchSize, actionsAt, source, target, report);
  if (status != kPatchOk) return status;
  // Covers targetSize bytes, not capacity: a larger buffer's rest is no part of the result.
  if (crc32Of(0, target, report.targetSize) != report.targetCrc) return kPatchTargetCheckFails;
  return kPatchOk;
}
