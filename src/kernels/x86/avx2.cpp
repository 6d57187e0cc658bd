// The converters' AVX2: 32 bytes a vector, in two lanes of 16.  The steps of
// encode_steps.h and decode_steps.h over the vector of vector256.h, all
// compiled for this instruction set (the target region below) and all
// inside this file: nothing of it is shared with code for another CPU.
#include <immintrin.h>

#include "kernels/x86/x86_kernels.h"
#include "textform/carat_forms.h"
#include "work_access.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif

#include "kernels/x86/vector256.h"
#include "kernels/x86/encode_steps.h"
#include "kernels/x86/decode_steps.h"

void encodeBulkAvx2(EncodeBulkRun& run) {
  if (run.extendedConversion) {
    encodeSteps<true>(run);
  } else {
    encodeSteps<false>(run);
  }
}

void decodeBulkAvx2(DecodeBulkRun& run) {
  decodeSteps(run);
  decodeBulkPortable(run);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
