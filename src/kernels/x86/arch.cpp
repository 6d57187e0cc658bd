// The x86-64 vector kernels, slowest first, and which of them the CPU runs,
// from its features, read once.
#include "kernels/arch.h"
#include "kernels/x86/cpu_features.h"
#include "kernels/x86/x86_kernels.h"

namespace {

CpuFeatures features;
bool featuresRead = false;

const CpuFeatures& cpu() {
  if (!featuresRead) features = readCpuFeatures(), featuresRead = true;
  return features;
}

}  // namespace

const VectorKernel kVectorKernels[] = {
    {"ssse3", [] { return cpu().ssse3 && cpu().popcnt; }, encodeBulkSsse3, decodeBulkSsse3},
    {"avx2", [] { return cpu().avx2 && cpu().popcnt; }, encodeBulkAvx2, decodeBulkAvx2},
};
const uint8_t kVectorKernelCount = sizeof kVectorKernels / sizeof kVectorKernels[0];

// The carry-less-multiply CRC32 goes with either vector kernel, where the
// CPU has PCLMULQDQ.
Crc32Kernel vectorCrc32Kernel(Kernel) { return cpu().pclmul ? crc32Clmul : nullptr; }
