// The four ways a run ends.  None of them returns, and none closes, deletes
// or flushes anything itself (a failure step may): DOS closes what is still
// open when the process ends.
#ifndef MIRZEL_FRAME_EXITS_H
#define MIRZEL_FRAME_EXITS_H

#include <stdint.h>

// Prints the text and ends with exit code 0.
[[noreturn]] void exitWithMessage(const char* text);

// Ends with exit code 0, printing nothing.
[[noreturn]] void exitQuietly();

// With a failure point (a position in the command tail; only the option
// parser passes one): echoes the tail up to, not including, that point and a
// CR LF.  Then prints the text and ends with exit code 1.
[[noreturn]] void failWithMessage(const char* text, const uint8_t* failurePoint = nullptr);

// Ends as failWithMessage does, with the message of a DOS error code; code 0
// stands for a write that wrote fewer bytes than asked (a full disk).
[[noreturn]] void reportDosError(uint16_t code);

// The same for a file's name: the name on a line of its own, then the
// message of the DOS error code.
[[noreturn]] void reportDosErrorFor(const char* name, uint16_t code);

// The message of a DOS error code, as reportDosError prints it.
const char* dosErrorMessage(uint16_t code);

// The text of the failure that ends the run, once failWithMessage has
// printed it (null before): what a host may add to a failure is chosen by it.
extern const char* failureMessage;

// A step that failWithMessage takes once after its text and before the
// process ends (the converters settle a part of their result in it);
// nullptr for none.  Every end clears it.
void setFailureStep(void (*step)());

// The command tail that failure points lie in; set once by the driver.
void setEchoedCommandTail(const uint8_t* tail);

#endif
