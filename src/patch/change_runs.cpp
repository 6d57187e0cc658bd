// The runs that a patch changes, from its actions (BPS) or records (IPS).
// BPS: the result's bytes that TargetRead and TargetCopy make are new; the
// source's bytes that no copy reaches before the next copy goes on past
// them are dropped.  IPS: each record is a run over the bytes it covers
// (dropped: those of the source it writes over); the cut after "EOF" is a
// removal.
#include "patch/bps_numbers.h"
#include "patch/ips_reader.h"
#include "patch/patch.h"

void patchRunsBegin(PatchRunCursor& c, const uint8_t* patch, uint32_t patchSize,
                    uint32_t sourceSize, const uint8_t* target) {
  c = PatchRunCursor{};
  c.patch = patch, c.target = target, c.sourceSize = sourceSize;
  c.kind = patchKindOf(patch, patchSize);
  c.end = patchSize;
  if (c.kind == kPatchKindIps) {
    c.at = kIpsMagicSize;
    return;
  }
  if (c.kind != kPatchKindBps) {
    c.done = true;
    return;
  }
  c.end = patchSize - kBpsChecksSize;
  uint32_t at = 4, metadataSize = 0;
  bpsGetNumber(patch, at, c.end, c.sourceSize);
  bpsGetNumber(patch, at, c.end, c.targetSize);
  bpsGetNumber(patch, at, c.end, metadataSize);
  c.at = at + metadataSize;
}

namespace {

bool nextIpsRun(PatchRunCursor& c, PatchRun& run) {
  IpsRecord r;
  const uint32_t patchSize = c.end;
  if (ipsNextRecord(c.patch, patchSize, c.at, r) == kIpsRecord) {
    run.offset = run.oldOffset = r.offset;
    run.size = r.size;
    run.oldSize = r.offset >= c.sourceSize         ? 0
                  : r.size < c.sourceSize - r.offset ? r.size
                                                     : c.sourceSize - r.offset;
    run.fill = r.fill;
    run.bytes = r.fill >= 0 ? nullptr : c.patch + r.data;
    return true;
  }
  // behind "EOF": the cut, if it removes anything
  c.done = true;
  if (patchSize - c.at != 3) return false;
  const uint8_t* p = c.patch + c.at;
  const uint32_t cut = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  if (cut >= c.sourceSize) return false;
  run.offset = run.oldOffset = cut;
  run.size = 0;
  run.oldSize = c.sourceSize - cut;
  run.bytes = nullptr;
  run.fill = -1;
  return true;
}

// A copy from source offset `from`: ends the run of new bytes that started
// at runStart (out when none) and the source it replaced.
bool endRun(PatchRunCursor& c, uint32_t runStart, uint32_t from, PatchRun& run) {
  if (runStart == c.out && from <= c.sourceEnd) return false;
  run.offset = runStart;
  run.size = c.out - runStart;
  run.oldOffset = c.sourceEnd;
  run.oldSize = from > c.sourceEnd ? from - c.sourceEnd : 0;
  return true;
}

bool nextBpsRun(PatchRunCursor& c, PatchRun& run) {
  uint32_t runStart = c.out, targetReads = 0, otherActions = 0;
  const uint8_t* firstBytes = nullptr;
  run.fill = -1;
  while (c.at < c.end) {
    uint32_t n = 0, number = 0;
    bpsGetNumber(c.patch, c.at, c.end, n);
    const uint32_t length = (n >> 2) + 1, action = n & 3;
    if (action == kSourceCopy || action == kTargetCopy) bpsGetNumber(c.patch, c.at, c.end, number);
    if (action == kTargetRead || action == kTargetCopy) {
      if (action == kTargetRead) {
        if (targetReads++ == 0 && otherActions == 0) firstBytes = c.patch + c.at;
        c.at += length;
      } else {
        ++otherActions;
        if (number & 1) c.targetCursor -= number >> 1; else c.targetCursor += number >> 1;
        c.targetCursor += length;
      }
      c.out += length;
      continue;
    }
    uint32_t from = c.out;
    if (action == kSourceCopy) {
      if (number & 1) c.sourceCursor -= number >> 1; else c.sourceCursor += number >> 1;
      from = c.sourceCursor;
      c.sourceCursor += length;
    }
    const bool ended = endRun(c, runStart, from, run);
    if (from + length > c.sourceEnd) c.sourceEnd = from + length;
    if (ended) {
      // the copy itself is unchanged: the next run starts behind it
      c.out += length;
      run.bytes = c.target != nullptr ? c.target + run.offset
                  : targetReads == 1 && otherActions == 0 ? firstBytes
                                                          : nullptr;
      if (run.size == 0) run.bytes = nullptr;
      return true;
    }
    c.out += length;
    runStart = c.out, targetReads = otherActions = 0, firstBytes = nullptr;
  }
  c.done = true;
  if (!endRun(c, runStart, c.sourceSize, run)) return false;
  run.bytes = c.target != nullptr ? c.target + run.offset
              : targetReads == 1 && otherActions == 0 ? firstBytes
                                                      : nullptr;
  if (run.size == 0) run.bytes = nullptr;
  return true;
}

}  // namespace

bool patchRunNext(PatchRunCursor& c, PatchRun& run) {
  if (c.done) return false;
  return c.kind == kPatchKindIps ? nextIpsRun(c, run) : nextBpsRun(c, run);
}
