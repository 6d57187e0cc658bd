#include "platform/shared/messages.h"

namespace host_messages {

const char kVersionLineStart[] = "mirzel ";
// The program's version, as the project's CMakeLists.txt and
// packaging/changelog give it (the configure checks that they agree).
const char kProgramVersion[] = "1.0";
// The text form's version is the one its header line carries after "mirzel".
const char kVersionLineEnd[] = " (text form 0000)\r\n";

const char kNoFHintStart[] = "mirzel: to convert ";
const char kNoFHintMiddle[] = ", give its name after F: mirzel F";
const char kNoFHintEnd[] = "\r\n";

const char kTailTooLong[] = "The command line is longer than 126 characters.\r\n";
const char kTailHoldsCarriageReturn[] =
    "The command line holds a carriage return, which would end it early.\r\n";
const char kTailHoldsUnshownCharacter[] =
    "The command line holds a character that code page 437 does not have.\r\n";

const char kNoKeyCanCome[] = "No key can be read: the keyboard input has ended.\r\n";

const char kScreenIsFile[] =
    "  is where this run's screen goes (standard output or\r\n"
    "standard error).  I do not write the screen into a file that\r\n"
    "I read or make: send it elsewhere and try again.\r\n";

const char kCloseWindow[] = "\r\nPress a key to close this window.";

}  // namespace host_messages
