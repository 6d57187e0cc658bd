// The encoder's bulk kernels of the POSIX host and the way to choose one.
// Nothing above src/platform includes this; the tests, the fuzz targets and
// the bench force a kernel through it.
#ifndef MIRZEL_PLATFORM_POSIX_ENCODE_BULK_KERNELS_H
#define MIRZEL_PLATFORM_POSIX_ENCODE_BULK_KERNELS_H

#include <stdint.h>

#include "textform/encode_bulk.h"

namespace posix_host {

enum class EncodeKernel : uint8_t {
  kElementTable,  // no bulk kernel: every byte goes through the element table
  kPortable,      // encodeBulkPortable, word at a time
  kSsse3,         // 16 bytes a step
  kAvx2,          // 32 bytes a step
};
const EncodeKernel kEncodeKernels[] = {EncodeKernel::kElementTable, EncodeKernel::kPortable,
                                       EncodeKernel::kSsse3, EncodeKernel::kAvx2};

const char* encodeKernelName(EncodeKernel kernel);
// Whether this CPU runs the kernel.
bool cpuRunsEncodeKernel(EncodeKernel kernel);
// The runs that follow use this kernel; false (and no change) when the CPU
// does not run it.
bool forceEncodeKernel(EncodeKernel kernel);
// The runs that follow use the kernel that the CPU's features choose.
void unforceEncodeKernel();

// encode_bulk_x86.cpp; only on x86, and only where the CPU has the features.
void encodeBulkSsse3(EncodeBulkRun& run);
void encodeBulkAvx2(EncodeBulkRun& run);

}  // namespace posix_host

#endif
