// The decoder's bulk layer: what state Plain hands the input block to, and
// the portable kernel that every host has.
#ifndef MIRZEL_TEXTFORM_DECODE_BULK_H
#define MIRZEL_TEXTFORM_DECODE_BULK_H

#include <stdint.h>

#include "platform/decode_bulk_choice.h"

// Sets the portable kernel's rules from the run's escape characters; once
// per decoding, before the first pass.
void prepareDecodeBulk(uint8_t carat, uint8_t plus, uint8_t hash);

// The portable kernel: word-at-a-time copies of raw runs, and elements
// decoded from a table of rules where escapes come thick.  Stops only where
// the input block or the room in the output block ends, before an element
// that the input block does not hold whole, and before an unknown form.
void decodeBulkPortable(DecodeBulkRun& run);

#endif
