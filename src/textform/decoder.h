// The decoder: a recognised text form becomes the binary file again, in the
// current directory.
#ifndef MIRZEL_TEXTFORM_DECODER_H
#define MIRZEL_TEXTFORM_DECODER_H

#include <stdint.h>

// Works on the run's header line and settings and on the text form open as
// `inputHandle`, positioned at the body.  Ends the run.
[[noreturn]] void decodeTextForm(uint16_t inputHandle);

// The states of the body reader, one per position inside an element.
enum DecoderState : uint8_t {
  Plain,       // between elements
  AfterCarat,  // an escape has begun
  AfterPlus,   // carat, plus: the next byte is m, giving m OR 80h
  AfterHash,   // carat, hash: the next byte is m, giving (m - 40h) OR 80h
  AfterCR,     // carat, CR: a soft line break; the next byte is dropped
};

#endif
