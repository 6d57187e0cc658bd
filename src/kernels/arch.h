// What the target processor's folder (x86/, any/) gives the choice in
// choice.cpp: which of its kernels the CPU runs, and their entries.
#ifndef MIRZEL_KERNELS_ARCH_H
#define MIRZEL_KERNELS_ARCH_H

#include "kernels/kernels.h"
#include "patch/crc32.h"
#include "textform/decode_bulk.h"
#include "textform/encode_bulk.h"

// Whether the CPU runs a vector kernel of the folder; false for a kernel the
// folder does not have.
bool cpuRunsVectorKernel(Kernel kernel);

// The folder's entries of a vector kernel that the CPU runs.  A decoder's
// vector kernel hands what it leaves to decodeBulkPortable itself.
EncodeBulkKernel vectorEncodeKernel(Kernel kernel);
DecodeBulkKernel vectorDecodeKernel(Kernel kernel);

// The patch room's CRC32 kernel that goes with a vector kernel the CPU
// runs; nullptr where the portable CRC32 serves.
Crc32Kernel vectorCrc32Kernel(Kernel kernel);

#endif
