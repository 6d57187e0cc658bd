// The encoder's bulk kernel on this host: the portable one.
#include "platform/encode_bulk_choice.h"

EncodeBulkKernel chooseEncodeBulkKernel() { return encodeBulkPortable; }
