// Recognition: the checks of a file that begins with the text form's magic,
// before it is converted back.
#ifndef MIRZEL_TEXTFORM_RECOGNITION_H
#define MIRZEL_TEXTFORM_RECOGNITION_H

#include <stdint.h>

// The first bytes of the named file, as the driver read them.
const uint16_t kProbeSize = 75;
struct ProbeArea {
  uint8_t bytes[kProbeSize];
  uint16_t count;  // 1 to 75: how many of `bytes` came from the file
};

// Checks the file open as `inputHandle`, positioned behind the bytes of
// `probe`.  Hands the run and the file to the decoder or ends it.
[[noreturn]] void recognizeTextForm(uint16_t inputHandle, const ProbeArea& probe);

#endif
