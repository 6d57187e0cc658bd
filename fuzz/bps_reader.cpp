// bps_reader: the patch room reads and applies any BPS patch exactly as the
// tests' model of the format (tests/patch/bps_model) does: it refuses what
// the model refuses and makes the same result otherwise, reads and writes
// nothing outside the buffers (each exactly as large as it needs), lists
// runs that lie inside the source and the result, and the patch it makes
// from the source to that result reads back in the model.
//
// Input: a byte of flags, two bytes of the source's length (little-endian;
// the source's bytes follow), then the patch.  Flag 1: the patch is taken as
// it is; else its header and its three CRC32s are put around the bytes
// given (the recorded sizes from the next two bytes each, the source CRC32
// true unless flag 2, the target CRC32 true unless flag 4, taken from the
// model's result), so that the walk through the actions is reached.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "patch/bps_model.h"
#include "patch/patch.h"

namespace {

using bps_model::Bytes;

void expect(bool ok) {
  if (!ok) abort();
}

Bytes wrapped(const uint8_t* data, size_t size, const Bytes& source, uint8_t flags) {
  const uint32_t targetSize = size >= 2 ? data[0] | data[1] << 8 : 0;
  if (size >= 2) data += 2, size -= 2;
  bps_model::Writer w(source.size(), targetSize, "meta");
  w.raw(Bytes(data, data + size));
  // the model keeps what the actions made when only the final check fails
  const bps_model::Read probe = bps_model::apply(w.finish(bps_model::crc32(source), 0), source);
  uint32_t targetCrc = probe.ok || probe.fault == "target crc" ? bps_model::crc32(probe.target) : 0;
  if (flags & 4) targetCrc ^= 1;
  const uint32_t sourceCrc = bps_model::crc32(source) ^ ((flags & 2) ? 1u : 0u);
  return w.finish(sourceCrc, targetCrc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  size_t sourceSize = data[1] | data[2] << 8;
  data += 3, size -= 3;
  if (sourceSize > size) sourceSize = size;
  const Bytes source(data, data + sourceSize);
  data += sourceSize, size -= sourceSize;
  const Bytes patch = (flags & 1) ? Bytes(data, data + size) : wrapped(data, size, source, flags);

  const bps_model::Read model = bps_model::apply(patch, source);
  // exact sizes: ASan sees any step outside
  std::vector<uint8_t> patchCopy(patch);
  std::vector<uint8_t> sourceCopy(source);
  PatchReport report;
  const PatchStatus read = patchRead(patchCopy.data(), static_cast<uint32_t>(patchCopy.size()),
                                     static_cast<uint32_t>(sourceCopy.size()), report);
  const uint32_t needed = read == kPatchOk ? report.targetSize : 0;
  std::vector<uint8_t> target(needed);
  const PatchStatus applied =
      patchApply(patchCopy.data(), static_cast<uint32_t>(patchCopy.size()), sourceCopy.data(),
                 static_cast<uint32_t>(sourceCopy.size()), target.data(), needed, report);
  expect((applied == kPatchOk) == model.ok);
  if (read != kPatchOk) expect(applied == read);
  if (!model.ok) return 0;
  expect(target == model.target);

  PatchRunCursor cursor;
  patchRunsBegin(cursor, patchCopy.data(), static_cast<uint32_t>(patchCopy.size()),
                 static_cast<uint32_t>(sourceCopy.size()), (flags & 8) ? target.data() : nullptr);
  PatchRun run;
  uint32_t lastEnd = 0;
  while (patchRunNext(cursor, run)) {
    expect(run.offset >= lastEnd && run.offset + run.size <= target.size());
    expect(run.oldSize == 0 || run.oldOffset + run.oldSize <= source.size());
    if (run.bytes != nullptr) expect(memcmp(run.bytes, target.data() + run.offset, run.size) == 0);
    lastEnd = run.offset + run.size;
    char line[kRunLineLargest];
    expect(patchRunLine(run, sourceCopy.data(), (flags & 16) != 0, line, sizeof line) < sizeof line);
  }

  // the writer: a patch from the source to this result reads back
  Bytes made(bpsMakeCapacity(static_cast<uint32_t>(target.size()), kPatchLineLargest));
  uint32_t madeSize;
  const PatchLine line = {"1.0", "FUZZ.BIN", static_cast<uint32_t>(source.size()), 2000, 1, 2,
                          3, 4, 5};
  const PatchStatus status =
      bpsMake(sourceCopy.data(), static_cast<uint32_t>(sourceCopy.size()), target.data(),
              static_cast<uint32_t>(target.size()), line, made.data(),
              static_cast<uint32_t>(made.size()), madeSize);
  if (status == kPatchNothingChanged) {
    expect(source == target);
    return 0;
  }
  expect(status == kPatchOk);
  made.resize(madeSize);
  const bps_model::Read back = bps_model::apply(made, source);
  expect(back.ok && back.target == target);
  return 0;
}
