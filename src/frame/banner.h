#ifndef MIRZEL_FRAME_BANNER_H
#define MIRZEL_FRAME_BANNER_H

#include <stdint.h>

extern const char kBanner[];

// Whether every byte of the banner is as shipped.
bool bannerIsIntact();

#endif
