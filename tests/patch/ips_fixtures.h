// IPS patches written by hand for the tests: the records, one of bytes or a
// run of one byte, between "PATCH" and "EOF" (and a size to cut to after).
#ifndef MIRZEL_TESTS_PATCH_IPS_FIXTURES_H
#define MIRZEL_TESTS_PATCH_IPS_FIXTURES_H

#include <cstdint>
#include <string>

namespace ips_fixtures {

inline std::string ipsText(const std::string& records, const std::string& tail = "") {
  return "PATCH" + records + "EOF" + tail;
}
inline std::string rec(uint32_t offset, const std::string& bytes) {
  std::string r = {char(offset >> 16), char(offset >> 8), char(offset), char(bytes.size() >> 8),
                   char(bytes.size())};
  return r + bytes;
}
inline std::string runRec(uint32_t offset, uint16_t count, char byte) {
  return {char(offset >> 16), char(offset >> 8), char(offset), 0, 0, char(count >> 8), char(count), byte};
}

}  // namespace ips_fixtures

#endif
