// The IPS reader's steps, for patch_read.cpp and the change list.
#ifndef MIRZEL_PATCH_IPS_READER_H
#define MIRZEL_PATCH_IPS_READER_H

#include "patch/patch.h"

// One record: size bytes at offset (data: their place in the patch), or a
// run-length record (size the count, fill the byte).
struct IpsRecord {
  uint32_t offset, size, data;
  int16_t fill;
};

// Reads the record at patch[at] (after "PATCH"), advancing at.  kIpsEnd at
// "EOF" (at then behind it); kIpsTruncated where the patch ends inside a
// record or before "EOF".
enum IpsStep : uint8_t { kIpsRecord, kIpsEnd, kIpsTruncated };
IpsStep ipsNextRecord(const uint8_t* patch, uint32_t patchSize, uint32_t& at, IpsRecord& record);

const uint32_t kIpsMagicSize = 5;

#endif
