// The x86-64 kernels the CPU runs, from its features, read once.
#include "kernels/arch.h"
#include "kernels/x86/cpu_features.h"
#include "kernels/x86/x86_kernels.h"

namespace {

CpuFeatures features;
bool featuresRead = false;

const CpuFeatures& cpuFeatures() {
  if (!featuresRead) features = readCpuFeatures(), featuresRead = true;
  return features;
}

}  // namespace

bool cpuRunsVectorKernel(Kernel kernel) {
  const CpuFeatures& f = cpuFeatures();
  switch (kernel) {
    case kKernelSsse3: return f.ssse3 && f.popcnt;
    case kKernelAvx2: return f.avx2 && f.popcnt;
    default: return false;
  }
}

EncodeBulkKernel vectorEncodeKernel(Kernel kernel) {
  return kernel == kKernelAvx2 ? encodeBulkAvx2 : encodeBulkSsse3;
}

// The carry-less-multiply CRC32 goes with either vector kernel, where the
// CPU has PCLMULQDQ.
Crc32Kernel vectorCrc32Kernel(Kernel) { return cpuFeatures().pclmul ? crc32Clmul : nullptr; }

DecodeBulkKernel vectorDecodeKernel(Kernel kernel) {
  return kernel == kKernelAvx2 ? decodeBulkAvx2 : decodeBulkSsse3;
}
