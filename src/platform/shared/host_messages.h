// The texts that the Linux and Windows hosts show of their own, before the
// program runs.
#ifndef MIRZEL_PLATFORM_SHARED_HOST_MESSAGES_H
#define MIRZEL_PLATFORM_SHARED_HOST_MESSAGES_H

// --version: the start, the program's version, the end.
extern const char kVersionLineStart[];
extern const char kProgramVersion[];
extern const char kVersionLineEnd[];

// A name typed without its F: the start, the name, the middle, the name,
// the end.
extern const char kNoFHintStart[];
extern const char kNoFHintMiddle[];
extern const char kNoFHintEnd[];

#endif
