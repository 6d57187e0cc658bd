// The encoder's element table and its bulk layer: the one place where the
// encoder hands a stretch of the input block to a kernel that converts many
// bytes at once.  The decoder's contract is its neighbour, decode_bulk.h.
#ifndef MIRZEL_TEXTFORM_ENCODE_BULK_H
#define MIRZEL_TEXTFORM_ENCODE_BULK_H

#include <stdint.h>

// The element that stands for one byte value in the body, by the first rule
// that applies: 1Ah and 1Bh, the carat character, the control limit, the
// extended limit.
struct alignas(8) Element {  // eight bytes: the table is indexed by a shift
  uint8_t bytes[4];  // the element, then filler up to four bytes
  uint8_t length;    // 1, 2 or 3
  bool endsWithLineFeed;
};

// What a bulk kernel is given and gives back.  Offsets are into the work
// buffer.  The settings are the run's, for kernels that work the elements
// out from them instead of reading the table.
struct EncodeBulkRun {
  const Element* table;  // the element of each byte value
  uint32_t at;           // the next byte of the input block to take
  uint32_t end;          // just behind the last byte read
  uint32_t out;          // where the next element goes in the output block
  uint32_t dueAt;        // the output offset at which the line rule looks
  uint32_t writeAt;      // the output offset at which a check point writes
  uint8_t lineLength;    // 0, or 35 to 125
  uint8_t carat, plus, hash, controlLimit, extendedLimit;
  bool controlConversion, extendedConversion;
  bool lineFeedsStandRaw;  // some element ends with LF
};

// A bulk kernel takes whole elements from `at` on, each exactly as the
// table gives it, and advances `at` and `out` past them.  After an element
// that brings `out` to `dueAt` or beyond it appends the soft line break and
// moves `dueAt` to `out` plus the line length, as the line rule does, as
// long as the check point there writes nothing: it stops before an element
// that would reach `dueAt` with the line length 0 or with `writeAt` reached
// after the soft line break.  It also stops before an element that ends
// with LF, and at `end`; it may stop sooner, between any two elements.
// Then the encoder's element-at-a-time loop takes the next element, with
// the line rule and the check point after it.  A kernel may store up to
// kEncodeBulkSlack bytes behind the new `out`; they are overwritten later
// and never written to the text file.  It reads the input block only below
// `end`.
const uint32_t kEncodeBulkSlack = 48;
typedef void (*EncodeBulkKernel)(EncodeBulkRun& run);

// The soft line break: the carat character, CR, LF.
const uint32_t kSoftLineBreakSize = 3;

// Whether the check point with the output block filled up to `out` writes.
constexpr bool checkPointWrites(uint32_t out, uint32_t writeAt) { return out >= writeAt; }

// Whether a kernel writes the soft line break behind an element that ends
// at `next` and reaches `dueAt`: where there are lines at all, and where the
// check point after the break writes nothing.  Otherwise the element waits
// for the encoder's loop.
constexpr bool kernelBreaksLine(const EncodeBulkRun& run, uint32_t next) {
  return run.lineLength != 0 && !checkPointWrites(next + kSoftLineBreakSize, run.writeAt);
}

// The word-at-a-time kernel: any CPU, the DOS host's only one.
void encodeBulkPortable(EncodeBulkRun& run);

// The kernel for this run, from the build's kernels (src/kernels): the
// fastest that the CPU runs; null leaves every byte to the element table.
EncodeBulkKernel chooseEncodeBulkKernel();

#endif
