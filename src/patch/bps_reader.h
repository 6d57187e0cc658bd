// The BPS reader's steps, for patch_read.cpp and the change list.
#ifndef MIRZEL_PATCH_BPS_READER_H
#define MIRZEL_PATCH_BPS_READER_H

#include "patch/patch.h"

// The magic is known to be there.  Checks the patch's own CRC32 and reads
// the sizes and the metadata's place; actionsAt: where the actions start.
PatchStatus bpsReadHeader(const uint8_t* patch, uint32_t patchSize, PatchReport& report,
                          uint32_t& actionsAt);

// Walks the actions, checking each against the recorded sizes; with a
// target (report.targetSize bytes) also makes the result from source.
PatchStatus bpsWalk(const uint8_t* patch, uint32_t patchSize, uint32_t actionsAt,
                    const uint8_t* source, uint8_t* target, PatchReport& report);

#endif
