// How the converters share the work buffer: the lower half collects output,
// the upper half holds the block last read.
#ifndef MIRZEL_TEXTFORM_WORK_BLOCKS_H
#define MIRZEL_TEXTFORM_WORK_BLOCKS_H

#include <stdint.h>

const uint32_t kBlockSize = 32768;
const uint32_t kOutputBlock = 0;
const uint32_t kInputBlock = kBlockSize;

#endif
