// ips_reader: the patch room applies any IPS patch exactly as a plain second
// applier written here from the format does: records (offset, size, bytes;
// size 0 a run-length record), "EOF", then none or three bytes of the length
// to cut the result to; a record past the end makes the file longer with
// zeros between; a result past FFFFFFh bytes refused.  Nothing is read or
// written outside the buffers (each exactly as large as it needs), and the
// runs listed lie inside the result.
//
// Input: a byte of the source's length (its bytes follow), then the patch
// without "PATCH", which the target puts in front.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "patch/patch.h"

namespace {

using Bytes = std::vector<uint8_t>;

void expect(bool ok) {
  if (!ok) abort();
}

// The result, or false for a patch that is damaged or makes too large a file.
// size_: the result's size; with build false nothing is built.
bool plainApply(const Bytes& patch, const Bytes& source, Bytes& out, bool build, size_t& size_) {
  out = build ? source : Bytes();
  size_t resultSize = source.size();
  size_t at = 5;
  for (;;) {
    if (patch.size() - at < 3) return false;
    if (patch[at] == 'E' && patch[at + 1] == 'O' && patch[at + 2] == 'F') break;
    if (patch.size() - at < 5) return false;
    const size_t offset = patch[at] << 16 | patch[at + 1] << 8 | patch[at + 2];
    size_t size = patch[at + 3] << 8 | patch[at + 4];
    at += 5;
    Bytes bytes;
    if (size > 0) {
      if (patch.size() - at < size) return false;
      bytes.assign(patch.begin() + at, patch.begin() + at + size);
      at += size;
    } else {
      if (patch.size() - at < 3) return false;
      size = patch[at] << 8 | patch[at + 1];
      bytes.assign(size, patch[at + 2]);
      at += 3;
    }
    if (offset + size > resultSize && size > 0) resultSize = offset + size;
    if (!build) continue;
    if (offset + size > out.size() && size > 0) out.resize(offset + size, 0);
    for (size_t i = 0; i < size; ++i) out[offset + i] = bytes[i];
  }
  at += 3;
  if (patch.size() - at == 3) {
    resultSize = patch[at] << 16 | patch[at + 1] << 8 | patch[at + 2];
  } else if (patch.size() != at) {
    return false;
  }
  if (build) out.resize(resultSize, 0);
  size_ = resultSize;
  return resultSize <= 0xFFFFFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t sourceSize = data[0];
  data += 1, size -= 1;
  if (sourceSize > size) sourceSize = size;
  const Bytes source(data, data + sourceSize);
  Bytes patch = {'P', 'A', 'T', 'C', 'H'};
  patch.insert(patch.end(), data + sourceSize, data + size);

  // results over 1 MB are sized, not built: the same code, a hundred times
  // as many runs
  Bytes expected;
  size_t resultSize = 0;
  const bool ok = plainApply(patch, source, expected, false, resultSize);
  PatchReport report;
  const PatchStatus read = patchRead(patch.data(), static_cast<uint32_t>(patch.size()),
                                     static_cast<uint32_t>(source.size()), report);
  expect((read == kPatchOk) == ok);
  if (!ok) return 0;
  expect(report.targetSize == resultSize);
  if (resultSize > (1u << 20)) return 0;
  plainApply(patch, source, expected, true, resultSize);
  Bytes target(report.targetSize);
  expect(patchApply(patch.data(), static_cast<uint32_t>(patch.size()), source.data(),
                    static_cast<uint32_t>(source.size()), target.data(), report.targetSize,
                    report) == kPatchOk);
  expect(target == expected);

  PatchRunCursor cursor;
  patchRunsBegin(cursor, patch.data(), static_cast<uint32_t>(patch.size()),
                 static_cast<uint32_t>(source.size()), nullptr);
  PatchRun run;
  while (patchRunNext(cursor, run)) {
    expect(run.oldSize == 0 || run.oldOffset + run.oldSize <= source.size());
    char line[kRunLineLargest];
    expect(patchRunLine(run, source.data(), true, line, sizeof line) < sizeof line);
  }
  return 0;
}
