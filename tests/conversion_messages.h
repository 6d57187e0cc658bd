// The messages of the encoder, the recognition of a text form and the
// decoder, word for word (namespace `conversion_text`).
#ifndef MIRZEL_TESTS_CONVERSION_MESSAGES_H
#define MIRZEL_TESTS_CONVERSION_MESSAGES_H

#include <string>

#include "expected_messages.h"

namespace mirzel_test {
namespace conversion_text {

// --- The encoder ----------------------------------------------------------------

const Lines kTooBigMessage = {
    "This file is reported to be over 16 million bytes long.",
    "I cannot handle this file.  It is too big.",
};
// The answers to this question have their own lines, kNotDeletedMessage and kDeletingMessage,
// apart from the yes and no lines of the recognition warnings.
const Lines kExistsQuestion = {
    "...  This text file name exists.  Can I delete it?",
    "Type \"Y\" for yes, delete and continue.  Type \"N\" for NO!",
};
const Lines kNotDeletedMessage = {"NO.  Aborted."};
const Lines kDeletingMessage = {"Yes:  Deleting file and continuing."};
// Text and border are both 54 columns wide. Count columns when editing, not bytes, since a border
// character takes several bytes in UTF-8.
const Lines kTextFormMadeBox = {
    "╔══════════════════════════════════════════════════════╗",
    "║The text file (.FFF form) was properly made.  Exiting.║",
    "╚══════════════════════════════════════════════════════╝",
};
const Lines kDiskFullMessage = {"There is not enough space on the diskette."};

// --- Recognition ----------------------------------------------------------------

const Lines kShortFileMessage = {
    "This file had the identification name indicating that this",
    "is a converted file, but the file was less than 75",
    "characters long (including <ntr><lf>).  There is nothing",
    "salvageable here.",
};
// Expected with exit code 1 for a version field other than "0000", even when the check character
// is also wrong or options were typed.
const Lines kVersionMessage = {
    "This text file is the incorrect version to work with this",
    "version of MIRZEL.EXE.  Aborting.",
};
// Asked when the character at offset 72 does not match the sum of the 72 before it. It comes
// before kOptionsWarning, and declining it exits with 1.
const Lines kHeaderWarning = {
    "Warning!",
    "  The .FFF text file header line was modified.  I may not be",
    "able to reconstruct the original software to the way it",
    "should be.  Do you want me to continue anyway and take a",
    "chance?  Type \"Y\" to try it.  \"N\" to abort",
    "  My recommendation is \"N\" unless you know what you did.",
};
// The space that ends the third line is compared too, so an editor must not trim it. Declining
// exits with 0, and a typed "--" does not bring up this warning.
const Lines kOptionsWarning = {
    "Warning.",
    "  You typed an optional parameter other than the File",
    "parameter, but they are not used because this is a ",
    ".FFF text file which will be converted back to the",
    "original software.",
    "  It appears to mean that you thought that this file was a",
    "software to be converted into a .FFF text file.",
    "  Type \"Y\" to continue.  \"N\" to abort.",
    "  IF YOU CHANGED THIS PROGRAM SO THAT THE DEFAULTS ARE NOW",
    "  DIFFERENT, I WILL NOT MISTAKE IT!",
};
// Follows each accepted warning, so it is expected twice when both are answered yes.
const Lines kYesConvertingLine = {"Yes.  Converting a .FFF text file back into a software."};
const Lines kNoAbortingLine = {"NO.  Aborting.  Please check the file again."};

// --- The decoder ----------------------------------------------------------------

const Lines kRefusalMessage = {
    "  The original software is here.  I cannot convert the",
    ".FFF text file back to the original software.  Any attempt",
    "to do this will delete the original software.",
    "  Please move the software elsewhere.  If it is a copy,",
    "delete it and try again.  This software is not a null file.",
};
const Lines kLengthMessage = {
    "  The original software's file length was not conserved.",
    "You made a change in the .FFF text file which increased",
    "or decreased the size of the software.",
    "  This software will not run as expected.  Aborting",
};
const Lines kSoftwareMadeBox = {
    "╔═════════════════════════════════════════╗",
    "║The software was properly made.  Exiting.║",
    "╚═════════════════════════════════════════╝",
};
const Lines kMissingAfterCarat = {
    "missing @+#",
    "A control code \"^\" was found and I was expecting to find",
    "either the \"^@\", \"^+ \" or the \"^# \" after it",
};
const Lines kMissingAfterPlus = {
    "missing ^+",
    "\"^+\" was found and I was expecting something after it.",
};
const Lines kMissingAfterHash = {
    "missing ^#",
    "\"^#\" was found and I was expecting something after it.",
};
const Lines kMissingLineFeed = {
    "missing <lf>",
    "\"^<ntr>\" was found and I was expecting a <lf> after it.",
};
const Lines kUnknownCode = {
    "unknown code",
    "I was expecting chr(0) - chr(31), but was not it.",
};
const Lines kBadExtension = {
    "The file extension in the header line holds a drive or",
    "directory mark (\":\", \"\\\" or \"/\") or a control code.  I will not",
    "make a file of that name.",
};
// Each follows a file's name on its line.
const Lines kControlCodeName = {
    "  holds a control code.  I will not make a file of",
    "such a name: rename the file and try again.",
};
const Lines kResultReplaced = {
    "  is not the file that I made: another program",
    "replaced or changed it meanwhile.  I leave it as it is.",
};
// A result complete but not put at its name: the result's name, then
// kTakenMeanwhile and the name it stays under, or kChangedWhileAsking and
// kKeptResult with that name; after a failure kKeptPart with that name.
// Each name is followed by "." and CR LF.
const char kTakenMeanwhile[] = "  was made by another program meanwhile.  I kept my result as ";
const Lines kChangedWhileAsking = {"  changed while I was asking.  I leave it as it is."};
const char kKeptResult[] = "I kept my result as ";
const char kKeptPart[] = "I kept the part written so far as ";
const Lines kScreenFile = {
    "  is where this run's screen goes (standard output or",
    "standard error).  I do not write the screen into a file that",
    "I read or make: send it elsewhere and try again.",
};

}  // namespace conversion_text
}  // namespace mirzel_test

#endif
