// The decoder's kernels on this host and what the CPU runs of them.
#include "decode_bulk_kernels.h"

// Ranks the decoder's kernels by CPU support, AVX2 before SSSE3 before portable, and reduces a
// kernel to one of three layers. The names are indexed by DecodeKernel, so their order must follow
// the enum.
const char* const kDecodeKernelNames[kDecodeKernelCount] = {"named", "portable", "ssse3", "avx2"};

bool decodeKernelRuns(DecodeKernel kernel) {
  __builtin_cpu_init();
  switch (kernel) {
    case kDecodeKernelSsse3:
      return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    case kDecodeKernelAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    default:
      // Named and portable need no CPU feature; kDecodeKernelCount, which is 4, gives false.
      return kernel < kDecodeKernelCount;
  }
}

DecodeKernel fastestDecodeKernel() {
  if (decodeKernelRuns(kDecodeKernelAvx2)) return kDecodeKernelAvx2;
  if (decodeKernelRuns(kDecodeKernelSsse3)) return kDecodeKernelSsse3;
  return kDecodeKernelPortable;
}

DecodeBulkLayer decodeBulkLayerOf(DecodeKernel kernel) {
  switch (kernel) {
    case kDecodeKernelNamedStates:
      return kDecodeNamedStatesOnly;
    case kDecodeKernelSsse3:
    case kDecodeKernelAvx2:
      return kDecodeHostKernel;
    default:
      return kDecodePortableKernel;
  }
}
