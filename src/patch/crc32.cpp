// The portable CRC32: eight tables of 256 entries, made by the compiler, take
// eight bytes a step.
#include "patch/crc32.h"

namespace {

// Computes a reflected CRC-32 by table lookup. makeTables fills the tables, crc32PortableRegister
// runs the raw register over the data, and crc32Portable puts the inversions around it. crc32Of
// calls the kernel held in a global that crc32UseKernel sets, or crc32Portable while that is null.
struct Crc32Tables {
  uint32_t t[8][256];
};

constexpr Crc32Tables makeTables() {
  Crc32Tables r{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    r.t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    // Entry t[k][i] is the register after byte i and k zero bytes. It looks up t[0] at any index,
    // so t[0] must be complete first.
    for (int k = 1; k < 8; ++k) r.t[k][i] = (r.t[k - 1][i] >> 8) ^ r.t[0][r.t[k - 1][i] & 0xFF];
  }
  return r;
}

constexpr Crc32Tables kTables = makeTables();

Crc32Kernel kernelInUse = nullptr;

inline uint32_t load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t crc32PortableRegister(uint32_t c, const uint8_t* data, uint32_t size) {
#define t kTables.t
  while (size >= 8) {
    const uint32_t a = load32(data) ^ c, b = load32(data + 4);
    // The earliest byte has seven more behind it, hence t[7]; the last has none, hence t[0].
    c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
        t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    data += 8, size -= 8;
  }
  while (size-- > 0) c = (c >> 8) ^ t[0][(c ^ *data++) & 0xFF];
  return c;
#undef t
}

uint32_t crc32Portable(uint32_t crc, const uint8_t* data, uint32_t size) {
  return ~crc32PortableRegister(~crc, data, size);
}

uint32_t crc32Of(uint32_t crc, const uint8_t* data, uint32_t size) {
  return kernelInUse != nullptr ? kernelInUse(crc, data, size) : crc32Portable(crc, data, size);
}

void crc32UseKernel(Crc32Kernel kernel) { kernelInUse = kernel; }
