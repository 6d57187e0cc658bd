// The one choice of the converters' kernels: the fastest that the CPU runs,
// unless a test forced another.
#include "kernels/arch.h"

const char* const kKernelNames[kKernelCount] = {"named", "portable", "ssse3", "avx2"};

namespace {

Kernel forced = kKernelCount;   // none
Kernel fastest = kKernelCount;  // not asked yet

Kernel chosenKernel() { return forced != kKernelCount ? forced : fastestKernel(); }

bool sameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

bool kernelOfName(const char* name, Kernel& kernel) {
  for (uint8_t k = 0; k < kKernelCount; ++k) {
    if (sameName(name, kKernelNames[k])) {
      kernel = static_cast<Kernel>(k);
      return true;
    }
  }
  return false;
}

bool kernelRuns(Kernel kernel) {
  if (kernel == kKernelNamed || kernel == kKernelPortable) return true;
  return kernel < kKernelCount && cpuRunsVectorKernel(kernel);
}

Kernel fastestKernel() {
  if (fastest == kKernelCount) {
    fastest = kKernelPortable;
    for (uint8_t k = kKernelPortable + 1; k < kKernelCount; ++k) {
      if (cpuRunsVectorKernel(static_cast<Kernel>(k))) fastest = static_cast<Kernel>(k);
    }
  }
  return fastest;
}

bool forceKernel(Kernel kernel) {
  if (!kernelRuns(kernel)) return false;
  forced = kernel;
  return true;
}

void unforceKernel() { forced = kKernelCount; }

EncodeBulkKernel chooseEncodeBulkKernel() {
  const Kernel kernel = chosenKernel();
  if (kernel == kKernelNamed) return nullptr;
  if (kernel == kKernelPortable) return encodeBulkPortable;
  return vectorEncodeKernel(kernel);
}

Crc32Kernel chooseCrc32Kernel() {
  const Kernel kernel = chosenKernel();
  if (kernel == kKernelNamed || kernel == kKernelPortable) return nullptr;
  return vectorCrc32Kernel(kernel);
}

DecodeBulkKernel chooseDecodeBulkKernel() {
  const Kernel kernel = chosenKernel();
  if (kernel == kKernelNamed) return nullptr;
  if (kernel == kKernelPortable) return decodeBulkPortable;
  return vectorDecodeKernel(kernel);
}
