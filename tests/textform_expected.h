// The messages of the conversions as the end-to-end conversion runs expect
// them, word for word (see expected_messages.h for text() and lastLine()).
#ifndef MIRZEL_TESTS_TEXTFORM_EXPECTED_H
#define MIRZEL_TESTS_TEXTFORM_EXPECTED_H

#include "expected_messages.h"

namespace mirzel_test {
namespace textform_expected {

// --- Encoder -----------------------------------------------------------------

const Lines kTooBigMessage = {
    "This file is reported to be over 16 million bytes long.",
    "I cannot handle this file.  It is too big.",
};
// Shown right behind the name of an existing text file.
const Lines kDeleteTextFilePrompt = {
    "...  This text file name exists.  Can I delete it?",
    "Type \"Y\" for yes, delete and continue.  Type \"N\" for NO!",
};
// This line and the next are the two outcomes of kDeleteTextFilePrompt.
const Lines kDeleteDeclined = {"NO.  Aborted."};
const Lines kDeleteAccepted = {"Yes:  Deleting file and continuing."};
// The bars are as long as the text between the sides, 54 columns, so new wording means changing
// all three lines.
const Lines kTextFileMadeBox = {
    "╔══════════════════════════════════════════════════════╗",
    "║The text file (.FFF form) was properly made.  Exiting.║",
    "╚══════════════════════════════════════════════════════╝",
};
const Lines kDiskFull = {"There is not enough space on the diskette."};

// --- Recognition ---------------------------------------------------------------

const Lines kShortTextFormMessage = {
    "This file had the identification name indicating that this",
    "is a converted file, but the file was less than 75",
    "characters long (including <ntr><lf>).  There is nothing",
    "salvageable here.",
};
// Ends the run without a question, unlike the two warnings that follow.
const Lines kVersionMessage = {
    "This text file is the incorrect version to work with this",
    "version of MIRZEL.EXE.  Aborting.",
};
// Asks for an answer, which kWarningAccepted or kWarningDeclined then confirms. It opens with
// "Warning!", the next one with "Warning."; the difference counts in a comparison word for word.
const Lines kHeaderWarning = {
    "Warning!",
    "  The .FFF text file header line was modified.  I may not be",
    "able to reconstruct the original software to the way it",
    "should be.  Do you want me to continue anyway and take a",
    "chance?  Type \"Y\" to try it.  \"N\" to abort",
    "  My recommendation is \"N\" unless you know what you did.",
};
// The blank at the end of "because this is a " belongs to the text, as do the two blanks that open
// some lines. Tidying them away would make the comparison fail.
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
// Both warnings share this line and the next, so a run that accepts both shows this one twice.
const Lines kWarningAccepted = {"Yes.  Converting a .FFF text file back into a software."};
const Lines kWarningDeclined = {"NO.  Aborting.  Please check the file again."};

// --- Decoder -------------------------------------------------------------------

// Shown right behind the output name.
const Lines kOriginalIsHereMessage = {
    "  The original software is here.  I cannot convert the",
    ".FFF text file back to the original software.  Any attempt",
    "to do this will delete the original software.",
    "  Please move the software elsewhere.  If it is a copy,",
    "delete it and try again.  This software is not a null file.",
};
// The last line ends without a full stop, and it must stay so to match.
const Lines kLengthMessage = {
    "  The original software's file length was not conserved.",
    "You made a change in the .FFF text file which increased",
    "or decreased the size of the software.",
    "  This software will not run as expected.  Aborting",
};
// Built like kTextFileMadeBox, but 41 columns wide.
const Lines kSoftwareMadeBox = {
    "╔═════════════════════════════════════════╗",
    "║The software was properly made.  Exiting.║",
    "╚═════════════════════════════════════════╝",
};
// Decoding errors: shown behind the context and "<-".
const Lines kMissingAfterCarat = {
    "missing @+#",
    "A control code \"^\" was found and I was expecting to find",
    "either the \"^@\", \"^+ \" or the \"^# \" after it",
};
// The first line continues the screen line of the arrow, giving "<-missing ^+"; the explanation
// starts on a line of its own.
const Lines kMissingAfterPlus = {"missing ^+",
                                 "\"^+\" was found and I was expecting something after it."};
// Differs from kMissingAfterPlus only in the character named, so a mix-up of the two is easy to
// overlook.
const Lines kMissingAfterHash = {"missing ^#",
                                 "\"^#\" was found and I was expecting something after it."};
// Belongs to a body that ends right after the carat character and a carriage return. When a byte
// does follow, readBody takes it whatever its value.
const Lines kMissingAfterCR = {"missing <lf>",
                               "\"^<ntr>\" was found and I was expecting a <lf> after it."};
// The range follows from the codes: '@' (40h) to '_' (5Fh), less 40h, give 0 to 31, while a grave
// accent (60h) would give 32.
const Lines kUnknownCode = {"unknown code", "I was expecting chr(0) - chr(31), but was not it."};

}  // namespace textform_expected
}  // namespace mirzel_test

#endif
