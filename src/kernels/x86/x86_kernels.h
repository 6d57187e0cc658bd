// The x86-64 vector kernels, one translation unit per instruction set
// (ssse3.cpp, avx2.cpp), each the same steps (encode_steps.h,
// decode_steps.h) over its vector type (vector128.h, vector256.h).
#ifndef MIRZEL_KERNELS_X86_X86_KERNELS_H
#define MIRZEL_KERNELS_X86_X86_KERNELS_H

#include "textform/decode_bulk.h"
#include "textform/encode_bulk.h"
#include "patch/crc32.h"

void encodeBulkSsse3(EncodeBulkRun& run);
void encodeBulkAvx2(EncodeBulkRun& run);
void decodeBulkSsse3(DecodeBulkRun& run);
void decodeBulkAvx2(DecodeBulkRun& run);

// The patch room's CRC32 by carry-less multiplication (PCLMULQDQ).
uint32_t crc32Clmul(uint32_t crc, const uint8_t* data, uint32_t size);

#endif
