/*
 * Settles the encoder's kernel choice on DOS without probing the CPU.
 */
#include "platform/encode_bulk_choice.h"

EncodeBulkKernel chooseEncodeBulkKernel() { return encodeBulkPortable; }
