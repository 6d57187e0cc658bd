// Recognition: the checks of a file that begins with the text form's magic,
// before it is converted back.
#ifndef MIRZEL_TEXTFORM_RECOGNITION_H
#define MIRZEL_TEXTFORM_RECOGNITION_H

// Works on the probe area and inputHandle, positioned behind the bytes read.
// Hands the run to the decoder or ends it.
[[noreturn]] void recognizeTextForm();

#endif
