// The host's choice of the encoder's bulk kernel (textform/encode_bulk.h).
#ifndef MIRZEL_PLATFORM_ENCODE_BULK_CHOICE_H
#define MIRZEL_PLATFORM_ENCODE_BULK_CHOICE_H

#include "textform/encode_bulk.h"

// The kernel for this run: the fastest that the CPU runs, encodeBulkPortable
// where the host has no other; null leaves every byte to the element table
// alone (a host's tests may ask for that).
EncodeBulkKernel chooseEncodeBulkKernel();

#endif
