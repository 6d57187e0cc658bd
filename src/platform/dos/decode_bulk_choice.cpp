// The DOS host has no kernel of its own: the portable one serves.
#include "platform/decode_bulk_choice.h"

DecodeBulkLayer decodeBulkLayer() { return kDecodePortableKernel; }

void decodeBulkOnHost(DecodeBulkRun&) {}
