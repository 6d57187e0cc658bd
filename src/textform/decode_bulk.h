// The decoder's bulk layer: what state Plain hands the input block to, the
// portable kernel that every build has, and the choice of the kernel.  The
// encoder's contract is its neighbour, encode_bulk.h.
#ifndef MIRZEL_TEXTFORM_DECODE_BULK_H
#define MIRZEL_TEXTFORM_DECODE_BULK_H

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

typedef void (*DecodeBulkKernel)(DecodeBulkRun& run);

// Sets the portable kernel's rules from the run's escape characters; once
// per decoding, before the first pass.
void prepareDecodeBulk(uint8_t carat, uint8_t plus, uint8_t hash);

// The portable kernel: word-at-a-time copies of raw runs, and elements
// decoded from a table of rules where escapes come thick.  Stops only where
// the input block or the room in the output block ends, before an element
// that the input block does not hold whole, and before an unknown form.
// The vector kernels hand it what they leave.
void decodeBulkPortable(DecodeBulkRun& run);

// The kernel for this run, from the build's kernels (src/kernels): the
// fastest that the CPU runs; null leaves every byte to the named states.
// Asked once per decoding.
DecodeBulkKernel chooseDecodeBulkKernel();

#endif
