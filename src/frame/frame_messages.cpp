/*
 * Holds the texts the driver prints when start-up, the settings check or the probe stops a run;
 * they bring their own CR LF, since failWithMessage adds none behind them.
 */
#include "frame/frame_messages.h"

const char kIllegallyModifiedMessage[] = "\a\a\a\aProgram illegally modified\a\r\n";

// Printed directly and followed by dosTerminateVersion1, not passed to failWithMessage.
const char kDosVersionMessage[] = "DOS 2 or above needed.\r\n";

// Shown only when allocating the work buffer fails with error 8; other codes there go to
// reportDosError.
const char kNotEnoughMemoryMessage[] =
    "Not enough memory.\r\n"
    "Of the 640kb system memory, I need 64kb beyond\r\n"
    "the size of this program to store the file.\r\n";

const char kNoFileNameMessage[] =
    "  You did not specify a file name to convert as in\r\n"
    "MIRZEL Ffile.com<ntr>\r\n"
    "  Default is to assume that you can edit control codes\r\n"
    "chr(14)-chr(31), except end-of-file code (chr(26)) and\r\n"
    "escape code (chr(27)), unless you use the carat \"^\" option.\r\n"
    "And can edit extended codes chr(128)-chr(255), unless you\r\n"
    "use the plus \"+\" option.  Type \"MIRZEL<ntr>\" for help.\r\n";

const char kPlusEqualsHashMessage[] =
    "The extended code + and extended control code # are same.\r\n";
const char kPlusEqualsCaratMessage[] = "The carat code ^ and extended code + are same.\r\n";
const char kCaratEqualsHashMessage[] =
    "The carat code ^ and extended control code # are same.\r\n";

const char kZeroLengthMessage[] = "This file length is zero; there is nothing here.\r\n";
