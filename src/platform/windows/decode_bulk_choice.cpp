// The decoder's bulk layer on this host: the portable kernel.
#include "platform/decode_bulk_choice.h"

DecodeBulkLayer decodeBulkLayer() { return kDecodePortableKernel; }

void decodeBulkOnHost(DecodeBulkRun&) {}
