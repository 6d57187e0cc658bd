// The BPS reader: every check that the patch allows before a byte of the
// result is made, then the actions, then the result's own check.  One walk
// over the actions serves both: without a target it only checks.
#include "patch/bps_numbers.h"
#include "patch/bps_reader.h"
#include "patch/crc32.h"

namespace {

PatchStatus damaged(PatchReport& report, PatchFault fault, uint32_t at) {
  report.fault = fault;
  report.faultAt = at;
  return kPatchDamaged;
}

PatchStatus numberFault(PatchReport& report, BpsNumberRead read, uint32_t at) {
  return damaged(report, read == kNumberTooLarge ? kFaultNumberTooLarge : kFaultTruncated, at);
}

// Moves a cursor by a SourceCopy's or a TargetCopy's number; false when it
// would leave 0 to `limit`.
bool moveCursor(uint32_t& cursor, uint32_t number, uint32_t limit) {
  const uint32_t by = number >> 1;
  if (number & 1) {
    if (by > cursor) return false;
    cursor -= by;
  } else {
    if (by > limit - cursor) return false;
    cursor += by;
  }
  return true;
}

}  // namespace

PatchStatus bpsReadHeader(const uint8_t* patch, uint32_t patchSize, PatchReport& report,
                          uint32_t& actionsAt) {
  report.kind = kPatchKindBps;
  const uint32_t least = 4 + 3 + kBpsChecksSize;
  if (patchSize < least) return damaged(report, kFaultTruncated, patchSize);
  const uint32_t end = patchSize - kBpsChecksSize;
  report.sourceCrc = bpsGet32(patch + end);
  report.targetCrc = bpsGet32(patch + end + 4);
  report.patchCrc = bpsGet32(patch + end + 8);
  if (crc32Of(0, patch, patchSize - 4) != report.patchCrc) {
    return damaged(report, kFaultPatchCheck, patchSize - 4);
  }
  uint32_t at = 4;
  BpsNumberRead read;
  if ((read = bpsGetNumber(patch, at, end, report.sourceSize)) != kNumberRead ||
      (read = bpsGetNumber(patch, at, end, report.targetSize)) != kNumberRead ||
      (read = bpsGetNumber(patch, at, end, report.metadataSize)) != kNumberRead) {
    return numberFault(report, read, at);
  }
  if (report.metadataSize > end - at) return damaged(report, kFaultTruncated, end);
  report.metadataAt = at;
  actionsAt = at + report.metadataSize;
  if (report.targetSize > kPatchLargestFile) return kPatchTooLarge;
  return kPatchOk;
}

PatchStatus bpsWalk(const uint8_t* patch, uint32_t patchSize, uint32_t actionsAt,
                    const uint8_t* source, uint8_t* target, PatchReport& report) {
  const uint32_t end = patchSize - kBpsChecksSize;
  const uint32_t sourceSize = report.sourceSize, targetSize = report.targetSize;
  uint32_t at = actionsAt, out = 0, sourceCursor = 0, targetCursor = 0;
  while (at < end) {
    const uint32_t actionAt = at;
    uint32_t n, number;
    BpsNumberRead read = bpsGetNumber(patch, at, end, n);
    if (read != kNumberRead) return numberFault(report, read, actionAt);
    const uint32_t length = (n >> 2) + 1;
    if (length > targetSize - out) return damaged(report, kFaultPastTarget, actionAt);
    switch (n & 3) {
      case kSourceRead:
        if (out > sourceSize || length > sourceSize - out) {
          return damaged(report, kFaultPastSource, actionAt);
        }
        if (target != nullptr) __builtin_memcpy(target + out, source + out, length);
        break;
      case kTargetRead:
        if (length > end - at) return damaged(report, kFaultPastPatch, actionAt);
        if (target != nullptr) __builtin_memcpy(target + out, patch + at, length);
        at += length;
        break;
      case kSourceCopy:
        read = bpsGetNumber(patch, at, end, number);
        if (read != kNumberRead) return numberFault(report, read, actionAt);
        if (!moveCursor(sourceCursor, number, sourceSize) || length > sourceSize - sourceCursor) {
          return damaged(report, kFaultPastSource, actionAt);
        }
        if (target != nullptr) __builtin_memcpy(target + out, source + sourceCursor, length);
        sourceCursor += length;
        break;
      default:  // kTargetCopy: from what is made so far, a byte at a time
        read = bpsGetNumber(patch, at, end, number);
        if (read != kNumberRead) return numberFault(report, read, actionAt);
        if (!moveCursor(targetCursor, number, out) || targetCursor >= out) {
          return damaged(report, kFaultPastTarget, actionAt);
        }
        if (target != nullptr) {
          if (out - targetCursor >= length) {
            __builtin_memcpy(target + out, target + targetCursor, length);
          } else {
            for (uint32_t i = 0; i < length; ++i) target[out + i] = target[targetCursor + i];
          }
        }
        targetCursor += length;
        break;
    }
    out += length;
  }
  if (out != targetSize) return damaged(report, kFaultTargetShort, at);
  return kPatchOk;
}
