// Every text that the Linux, the Windows and the browser's host show of
// their own (beside the program's own messages).
#ifndef MIRZEL_PLATFORM_SHARED_MESSAGES_H
#define MIRZEL_PLATFORM_SHARED_MESSAGES_H

namespace host_messages {

// --version: the start, the program's version, the end.
extern const char kVersionLineStart[];
extern const char kProgramVersion[];
extern const char kVersionLineEnd[];

// A name typed without its F: the start, the name, the middle, the name,
// the end.
extern const char kNoFHintStart[];
extern const char kNoFHintMiddle[];
extern const char kNoFHintEnd[];

// The command line that no command tail can hold.
extern const char kTailTooLong[];
extern const char kTailHoldsCarriageReturn[];
extern const char kTailHoldsUnshownCharacter[];

// The keyboard input has ended while a key is awaited.
extern const char kNoKeyCanCome[];

// Follows the file's name: the screen would go into a file of the run.
extern const char kScreenIsFile[];

// Windows: a console window opened for this run alone waits for a key.
extern const char kCloseWindow[];

}  // namespace host_messages

#endif
