// The decoder's kernels on x86-64 and the choice among them.  Tests, fuzz
// targets and benchmarks force one by its DecodeKernel; the program takes
// the fastest that the CPU runs.
#ifndef MIRZEL_PLATFORM_POSIX_DECODE_BULK_KERNELS_H
#define MIRZEL_PLATFORM_POSIX_DECODE_BULK_KERNELS_H

#include "platform/decode_bulk_choice.h"

enum DecodeKernel : uint8_t {
  kDecodeKernelNamedStates,  // no bulk layer
  kDecodeKernelPortable,
  kDecodeKernelSsse3,
  kDecodeKernelAvx2,
  kDecodeKernelCount,
};

// "named", "portable", "ssse3", "avx2".
extern const char* const kDecodeKernelNames[kDecodeKernelCount];

// Whether this CPU runs the kernel.
bool decodeKernelRuns(DecodeKernel kernel);

// The fastest kernel this CPU runs.
DecodeKernel fastestDecodeKernel();

// The layer that decodeBulkLayer reports for a kernel, and the vector
// kernels themselves: each takes 16 or 64 bytes a step and leaves the rest
// of the block to the portable kernel.
DecodeBulkLayer decodeBulkLayerOf(DecodeKernel kernel);
void decodeBulkSsse3(DecodeBulkRun& run);
void decodeBulkAvx2(DecodeBulkRun& run);

#endif
