// BPS written and read as the published format describes it, sharing no code
// with the program's patch room: the tests read back every patch the room
// makes with it, and write with it the patches (of other patchers' kinds of
// actions, and damaged ones) that the room must apply or refuse.
#ifndef MIRZEL_TESTS_PATCH_BPS_MODEL_H
#define MIRZEL_TESTS_PATCH_BPS_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

namespace bps_model {

using Bytes = std::vector<uint8_t>;

uint32_t crc32(const Bytes& bytes);  // zlib's

// A patch put together action by action.
class Writer {
 public:
  Writer(uint64_t sourceSize, uint64_t targetSize, const std::string& metadata);
  Writer& sourceRead(uint64_t length);
  Writer& targetRead(const Bytes& bytes);
  Writer& sourceCopy(int64_t move, uint64_t length);
  Writer& targetCopy(int64_t move, uint64_t length);
  Writer& raw(const Bytes& bytes);     // bytes as they are, anywhere
  Writer& number(uint64_t n);
  // The three CRC32s; the patch's own one over everything before it.
  Bytes finish(uint32_t sourceCrc, uint32_t targetCrc) const;
  Bytes patch;

 private:
  void action(uint64_t command, uint64_t length);
};

// What reading a patch found, with every check of the format.
struct Read {
  bool ok = false;
  std::string fault;   // why not
  uint64_t sourceSize = 0, targetSize = 0;
  std::string metadata;
  Bytes target;
  uint32_t actions[4] = {0, 0, 0, 0};  // how many of each command
};
Read apply(const Bytes& patch, const Bytes& source);

}  // namespace bps_model

#endif
