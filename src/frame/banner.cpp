// The banner that every run prints first, and the start-up check that it
// has not been changed.
#include "frame/banner.h"

#include "frame/box_characters.h"

// 11 lines of 62 characters and an empty line.  The bottom border's middle
// runs one line higher than its two ends.
const char kBanner[] =
    CP_TL CP_H CP_H "MIRZEL" CP_H "is" CP_H "working..." CP_H10 CP_H5 CP_H CP_H CP_H CP_H "the" CP_H "MIRZEL" CP_H "project" CP_H CP_TR "\r\n"
    CP_V "  Now you can edit non-ascii softwares and other files as   " CP_V "\r\n"
    CP_V "plain ascii files using your editor or ascii word processor." CP_V "\r\n"
    CP_V "                                                            " CP_V "\r\n"
    CP_V "                                                            " CP_V "\r\n"
    CP_V "  MIRZEL is free.  If you use it regularly, please give back" CP_V "\r\n"
    CP_V "to the project: a fixed message, a test case, a good report." CP_V "\r\n"
    CP_V "  Copy it freely, and keep this notice with every copy.     " CP_V "\r\n"
    CP_V "  Postal address: none.  The MIRZEL project is not a firm.  " CP_V "\r\n"
    CP_V "         " CP_TL CP_H10 CP_H10 CP_H10 CP_H10 CP_TR "         " CP_V "\r\n"
    CP_BL CP_H "(FREE)" CP_H CP_H CP_BR "                                        " CP_BL CP_H5 CP_H CP_H CP_H CP_H CP_BR "\r\n"
    "\r\n";

namespace {

// FNV-1a over the banner's bytes as shipped.  The value is a literal, so a
// changed banner byte in the program file no longer matches it.
const uint32_t kBannerFingerprint = 0xCECE7D52u;

}  // namespace

bool bannerIsIntact() {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(kBanner);
  // Hide the address from the optimiser so that the sum is taken over the
  // bytes in the program file at run time, not folded at compile time.
  __asm__("" : "+r"(p));
  uint32_t hash = 0x811C9DC5u;
  for (uint32_t i = 0; i + 1 < sizeof(kBanner); ++i) {
    hash ^= p[i];
    hash *= 0x01000193u;
  }
  return hash == kBannerFingerprint;
}
