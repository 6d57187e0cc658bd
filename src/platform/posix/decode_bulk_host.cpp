// The decoder's kernel in the program: the fastest that the CPU runs, or, in
// the test builds that define MIRZEL_DECODE_KERNEL, the one named there.
#include "decode_bulk_kernels.h"

namespace {

DecodeKernel kernel = kDecodeKernelCount;  // not chosen yet

}  // namespace

DecodeBulkLayer decodeBulkLayer() {
  kernel = fastestDecodeKernel();
#ifdef MIRZEL_DECODE_KERNEL
  if (decodeKernelRuns(MIRZEL_DECODE_KERNEL)) kernel = MIRZEL_DECODE_KERNEL;
#endif
  return decodeBulkLayerOf(kernel);
}

void decodeBulkOnHost(DecodeBulkRun& run) {
  if (kernel == kDecodeKernelAvx2) {
    decodeBulkAvx2(run);
  } else {
    decodeBulkSsse3(run);
  }
}
