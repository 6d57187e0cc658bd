// What the target processor's folder (x86/, any/) gives the choice in
// choice.cpp: the table of its vector kernels, slowest first.
#ifndef MIRZEL_KERNELS_ARCH_H
#define MIRZEL_KERNELS_ARCH_H

#include "kernels/kernels.h"
#include "patch/crc32.h"
#include "textform/decode_bulk.h"
#include "textform/encode_bulk.h"

// A vector kernel: its name, whether the CPU runs it (the folder reads the
// CPU once), and its entries.  A decoder's vector kernel hands what it
// leaves to decodeBulkPortable itself.
struct VectorKernel {
  const char* name;
  bool (*cpuRuns)();
  EncodeBulkKernel encode;
  DecodeBulkKernel decode;
};

// The folder's table, and how many rows it has (0 in any/).
extern const VectorKernel kVectorKernels[];
extern const uint8_t kVectorKernelCount;

// The patch room's CRC32 kernel that goes with a vector kernel the CPU
// runs; nullptr where the portable CRC32 serves.
Crc32Kernel vectorCrc32Kernel(Kernel kernel);

#endif
