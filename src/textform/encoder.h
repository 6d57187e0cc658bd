// The encoder: a binary file becomes its text form in the current directory.
#ifndef MIRZEL_TEXTFORM_ENCODER_H
#define MIRZEL_TEXTFORM_ENCODER_H

#include <stdint.h>

// Converts the named file, open for reading as `inputHandle` (its position
// anywhere), with the run's settings and file name.  Ends the run: the
// success box and exit code 0, or a failure.
[[noreturn]] void encodeFile(uint16_t inputHandle);

#endif
