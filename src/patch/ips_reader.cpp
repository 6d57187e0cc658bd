// The IPS reader: "PATCH", records (offset, size, bytes; or size 0 and a
// run-length count and byte), "EOF", and the optional three bytes of the
// length to cut the result to.  A record past the end makes the file
// longer, the gap zeros.  Nothing records which file the patch is for.
#include "patch/ips_reader.h"

namespace {

// Walks the records of an IPS patch, once to check and measure, once to build. ipsNextRecord is
// the shared step: it decodes the record at the caller's position and moves that on. ipsRead runs
// it to the end mark, noting damage and the result's size. ipsBuild then repeats the walk and
// writes, relying on ipsRead having passed the same patch.
inline uint32_t get24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

inline uint32_t get16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

}  // namespace

IpsStep ipsNextRecord(const uint8_t* patch, uint32_t patchSize, uint32_t& at, IpsRecord& r) {
  // Needs at <= patchSize, or the subtraction wraps; each advance below is checked first, which
  // keeps it so.
  if (patchSize - at < 3) return kIpsTruncated;
  if (patch[at] == 'E' && patch[at + 1] == 'O' && patch[at + 2] == 'F') {
    at += 3;
    return kIpsEnd;
  }
  if (patchSize - at < 5) return kIpsTruncated;
  r.offset = get24(patch + at);
  r.size = get16(patch + at + 3);
  at += 5;
  r.fill = -1;
  if (r.size != 0) {
    if (patchSize - at < r.size) return kIpsTruncated;
    r.data = at;
    at += r.size;
  } else {
    if (patchSize - at < 3) return kIpsTruncated;
    r.size = get16(patch + at);
    r.fill = patch[at + 2];
    // For a run, data is the place of its single fill byte, not of size bytes.
    r.data = at + 2;
    at += 3;
  }
  return kIpsRecord;
}

PatchStatus ipsRead(const uint8_t* patch, uint32_t patchSize, uint32_t sourceSize,
                    PatchReport& report) {
  report.kind = kPatchKindIps;
  uint32_t at = kIpsMagicSize, size = sourceSize;
  IpsRecord r;
  IpsStep step;
  for (;;) {
    const uint32_t recordAt = at;
    step = ipsNextRecord(patch, patchSize, at, r);
    if (step == kIpsTruncated) {
      report.fault = kFaultTruncated, report.faultAt = recordAt;
      return kPatchDamaged;
    }
    if (step == kIpsEnd) break;
    // A record at 100h of 10h bytes makes size at least 110h. A run with count 0 leaves it alone,
    // however far its offset.
    if (r.size != 0 && r.offset + r.size > size) size = r.offset + r.size;
  }
  const uint32_t tail = patchSize - at;
  if (tail != 0 && tail != 3) {
    report.fault = kFaultIpsTail, report.faultAt = at;
    return kPatchDamaged;
  }
  report.ipsTruncates = tail == 3;
  if (tail == 3) size = get24(patch + at);
  report.targetSize = size;
  if (size > kPatchLargestFile) return kPatchTooLarge;
  return kPatchOk;
}

void ipsBuild(const uint8_t* patch, uint32_t patchSize, const uint8_t* source,
              uint32_t sourceSize, uint8_t* target, uint32_t targetSize) {
  const uint32_t kept = sourceSize < targetSize ? sourceSize : targetSize;
  if (kept > 0) __builtin_memcpy(target, source, kept);
  for (uint32_t i = kept; i < targetSize; ++i) target[i] = 0;
  uint32_t at = kIpsMagicSize;
  IpsRecord r;
  while (ipsNextRecord(patch, patchSize, at, r) == kIpsRecord) {
    // Past a cut the record has nothing to write, and targetSize - r.offset below would wrap. With
    // targetSize 100, a record of 5 bytes at 98 writes 2.
    if (r.offset >= targetSize) continue;
    const uint32_t size = r.size < targetSize - r.offset ? r.size : targetSize - r.offset;
    for (uint32_t i = 0; i < size; ++i) {
      target[r.offset + i] = r.fill >= 0 ? static_cast<uint8_t>(r.fill) : patch[r.data + i];
    }
  }
}
