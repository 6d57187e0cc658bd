// A target processor with no vector kernels of its own (yet): the portable
// kernels serve.  A folder for it (aarch64/, with NEON kernels) and its line
// in cmake/sources.cmake would take this file's place.
#include "kernels/arch.h"

const VectorKernel kVectorKernels[1] = {{"", nullptr, nullptr, nullptr}};
const uint8_t kVectorKernelCount = 0;

Crc32Kernel vectorCrc32Kernel(Kernel) { return nullptr; }
