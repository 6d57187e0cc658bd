// The decoder's bulk layer as a host offers it: which kernel state Plain
// hands the input block to, and the host's own kernels beside the core's
// portable one.  The DOS host offers the portable kernel alone; the POSIX
// host adds vector kernels, chosen from the CPU's features.
#ifndef MIRZEL_PLATFORM_DECODE_BULK_CHOICE_H
#define MIRZEL_PLATFORM_DECODE_BULK_CHOICE_H

#include <stdint.h>

// One pass of a bulk kernel over the work buffer.  On entry `at` stands at
// the start of an element, in state Plain; the bytes from `at` to `end` are
// the rest of the input block; decoded bytes go from `out` on, and `outEnd`
// is the end of the output block.  A kernel takes whole elements, each
// exactly as the named states would, and stops before any element that does
// not lie whole before `end`, before a form it does not take (at the latest
// before one that no rule knows, which the named states report where it
// stands) and where the output block is full.  It leaves `at` and `out`
// behind the last element it took.
struct DecodeBulkRun {
  uint32_t at;
  uint32_t end;
  uint32_t out;
  uint32_t outEnd;
  uint8_t carat;
  uint8_t plus;
  uint8_t hash;
};

enum DecodeBulkLayer : uint8_t {
  kDecodeNamedStatesOnly,  // no bulk layer: every byte through the named states
  kDecodePortableKernel,   // the core's word-at-a-time kernel
  kDecodeHostKernel,       // decodeBulkOnHost first, then the portable kernel
};

// The layer this run's decoding uses; asked once per decoding.
DecodeBulkLayer decodeBulkLayer();

// The host's own kernel, for kDecodeHostKernel.
void decodeBulkOnHost(DecodeBulkRun& run);

#endif
