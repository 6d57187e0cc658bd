// The POSIX host's choice of the encoder's bulk kernel: the widest vector
// kernel that the CPU runs, else the portable one; a test may force another.
#include "encode_bulk_kernels.h"
#include "platform/encode_bulk_choice.h"

namespace posix_host {

namespace {

// Turns an EncodeKernel into the function that runs it: the forced kernel if one is set, else the
// first that passes the CPU tests, AVX2 before SSSE3. The forced choice is process-wide and
// unlocked, and chooseEncodeBulkKernel reads it on each call, so forcing affects later choices but
// not a pointer already returned.
bool forced = false;
EncodeKernel forcedKernel = EncodeKernel::kPortable;

EncodeBulkKernel kernelFunction(EncodeKernel kernel) {
  switch (kernel) {
    // Null stands for no bulk kernel, so a caller must test the pointer first.
    case EncodeKernel::kElementTable: return nullptr;
    case EncodeKernel::kPortable: return encodeBulkPortable;
#if defined(__x86_64__)
    case EncodeKernel::kSsse3: return encodeBulkSsse3;
    case EncodeKernel::kAvx2: return encodeBulkAvx2;
#else
    default: break;
#endif
  }
  return encodeBulkPortable;
}

}  // namespace

const char* encodeKernelName(EncodeKernel kernel) {
  switch (kernel) {
    case EncodeKernel::kElementTable: return "element_table";
    case EncodeKernel::kPortable: return "portable";
    case EncodeKernel::kSsse3: return "ssse3";
    case EncodeKernel::kAvx2: return "avx2";
  }
  return "?";
}

bool cpuRunsEncodeKernel(EncodeKernel kernel) {
  switch (kernel) {
    case EncodeKernel::kElementTable:
    case EncodeKernel::kPortable: return true;
#if defined(__x86_64__)
    // This kernel needs no popcnt because it takes element lengths from tables; the AVX2 one
    // counts mask bits.
    case EncodeKernel::kSsse3: return __builtin_cpu_supports("ssse3");
    case EncodeKernel::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
    default: return false;
#endif
  }
  return false;
}

bool forceEncodeKernel(EncodeKernel kernel) {
  // Tested before either variable changes, so a refusal leaves an earlier forced kernel in effect.
  if (!cpuRunsEncodeKernel(kernel)) return false;
  forced = true;
  forcedKernel = kernel;
  return true;
}

void unforceEncodeKernel() { forced = false; }

}  // namespace posix_host

EncodeBulkKernel chooseEncodeBulkKernel() {
  using namespace posix_host;
  if (forced) return kernelFunction(forcedKernel);
  if (cpuRunsEncodeKernel(EncodeKernel::kAvx2)) return kernelFunction(EncodeKernel::kAvx2);
  if (cpuRunsEncodeKernel(EncodeKernel::kSsse3)) return kernelFunction(EncodeKernel::kSsse3);
  return encodeBulkPortable;
}
