// The one choice of the converters' kernels: the fastest that the CPU runs,
// unless a test forced another.  The vector kernels are the rows of the
// target processor's table (arch.h), after named and portable.
#include "kernels/arch.h"

namespace {

// Vector kernels are numbered from 2, so row 0 of the table is kernel 2 and row 1 is kernel 3.
constexpr uint8_t kFirstVector = kKernelPortable + 1;
// No uint8_t count exceeds 0xFF, so kernelRuns refuses this value and forceKernel can never store
// it.
constexpr Kernel kNone = static_cast<Kernel>(0xFF);

Kernel forced = kNone;
Kernel fastest = kNone;  // not asked yet

Kernel chosenKernel() { return forced != kNone ? forced : fastestKernel(); }

// Unchecked: the kernel must lie from kFirstVector up to, but not including, kernelCount().
const VectorKernel& vectorKernel(Kernel kernel) { return kVectorKernels[kernel - kFirstVector]; }

// The last comparison holds only if both strings ended together: "avx" against "avx2" compares 0
// with '2' and fails.
bool sameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

}  // namespace

uint8_t kernelCount() { return kFirstVector + kVectorKernelCount; }

const char* kernelName(Kernel kernel) {
  if (kernel == kKernelNamed) return "named";
  if (kernel == kKernelPortable) return "portable";
  return kernel < kernelCount() ? vectorKernel(kernel).name : "";
}

bool kernelOfName(const char* name, Kernel& kernel) {
  for (uint8_t k = 0; k < kernelCount(); ++k) {
    if (sameName(name, kernelName(static_cast<Kernel>(k)))) {
      kernel = static_cast<Kernel>(k);
      return true;
    }
  }
  return false;
}

bool kernelRuns(Kernel kernel) {
  if (kernel == kKernelNamed || kernel == kKernelPortable) return true;
  return kernel < kernelCount() && vectorKernel(kernel).cpuRuns();
}

Kernel fastestKernel() {
  if (fastest == kNone) {
    fastest = kKernelPortable;
    // The rows run slowest first, so the loop goes on to the end and the last kernel that runs
    // wins; with none, portable stays.
    for (uint8_t k = kFirstVector; k < kernelCount(); ++k) {
      if (kernelRuns(static_cast<Kernel>(k))) fastest = static_cast<Kernel>(k);
    }
  }
  return fastest;
}

bool forceKernel(Kernel kernel) {
  // Checking before storing keeps an earlier forced kernel on refusal, and keeps the choosers'
  // table index in range.
  if (!kernelRuns(kernel)) return false;
  forced = kernel;
  return true;
}

void unforceKernel() { forced = kNone; }

EncodeBulkKernel chooseEncodeBulkKernel() {
  const Kernel kernel = chosenKernel();
  if (kernel == kKernelNamed) return nullptr;
  if (kernel == kKernelPortable) return encodeBulkPortable;
  return vectorKernel(kernel).encode;
}

Crc32Kernel chooseCrc32Kernel() {
  const Kernel kernel = chosenKernel();
  // Portable has no CRC32 kernel of its own here, so it shares nullptr with named.
  if (kernel == kKernelNamed || kernel == kKernelPortable) return nullptr;
  return vectorCrc32Kernel(kernel);
}

DecodeBulkKernel chooseDecodeBulkKernel() {
  const Kernel kernel = chosenKernel();
  if (kernel == kKernelNamed) return nullptr;
  if (kernel == kKernelPortable) return decodeBulkPortable;
  return vectorKernel(kernel).decode;
}
