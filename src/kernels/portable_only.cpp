// The choice of a build that has the portable kernels and nothing else to
// choose from: MIRZEL.EXE.
#include "textform/decode_bulk.h"
#include "textform/encode_bulk.h"

EncodeBulkKernel chooseEncodeBulkKernel() { return encodeBulkPortable; }

DecodeBulkKernel chooseDecodeBulkKernel() { return decodeBulkPortable; }
