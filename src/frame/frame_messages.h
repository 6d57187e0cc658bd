// Messages of the program driver; every line ends with CR LF.
#ifndef MIRZEL_FRAME_FRAME_MESSAGES_H
#define MIRZEL_FRAME_FRAME_MESSAGES_H

extern const char kIllegallyModifiedMessage[];
extern const char kDosVersionMessage[];
extern const char kNotEnoughMemoryMessage[];
extern const char kNoFileNameMessage[];
extern const char kPlusEqualsHashMessage[];
extern const char kPlusEqualsCaratMessage[];
extern const char kCaratEqualsHashMessage[];
extern const char kZeroLengthMessage[];

#endif
