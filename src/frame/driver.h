// The program driver: start-up, option parsing, the end-of-options checks,
// the open and probe of the named file, and the hand-over to a converter.
#ifndef MIRZEL_FRAME_DRIVER_H
#define MIRZEL_FRAME_DRIVER_H

#include <stdint.h>

// The first bytes of the named file, as the driver read them.
const uint16_t kProbeSize = 75;
struct ProbeArea {
  uint8_t bytes[kProbeSize];
  uint16_t count;  // 1 to 75: how many of `bytes` came from the file
};

extern ProbeArea probeArea;
extern uint16_t inputHandle;  // the named file, open read only

// Runs the whole program; every run ends inside, through one of the exits.
// A host's entry point calls this once, after the host itself is ready.
[[noreturn]] void runMirzel();

#endif
