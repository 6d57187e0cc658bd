// A target processor with no vector kernels of its own (yet): the portable
// kernels serve.  A folder for it (aarch64/, with NEON kernels) would take
// this file's place.
#include "kernels/arch.h"

bool cpuRunsVectorKernel(Kernel) { return false; }

EncodeBulkKernel vectorEncodeKernel(Kernel) { return encodeBulkPortable; }

DecodeBulkKernel vectorDecodeKernel(Kernel) { return decodeBulkPortable; }

Crc32Kernel vectorCrc32Kernel(Kernel) { return nullptr; }
