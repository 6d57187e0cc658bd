// Messages of the encoder, recognition and decoder; every line ends with
// CR LF unless it continues a name on the screen line.
#include "textform/textform_messages.h"

#include "frame/box_characters.h"

// The encoder.

const char kTooBigMessage[] =
    "This file is reported to be over 16 million bytes long.\r\n"
    "I cannot handle this file.  It is too big.\r\n";

// Starts with dots because settleName prints the result's name just before it on the same screen
// line. Only Y lets the run go on to the old file.
const char kExistsQuestion[] =
    "...  This text file name exists.  Can I delete it?\r\n"
    "Type \"Y\" for yes, delete and continue.  Type \"N\" for NO!\r\n";

// Ends the run as a failure. At this point neither the clearing nor the making of a file has been
// tried, so the old file is untouched.
const char kNotDeletedMessage[] = "NO.  Aborted.\r\n";

// Printed before dosClearResultName is tried, so a DOS error may still follow it.
const char kDeletingMessage[] = "Yes:  Deleting file and continuing.\r\n";

// The text between the side bars is 54 characters, and the bars above and below match it with five
// tens and four singles. A change of wording needs the same change in both bars.
const char kTextFormMadeBox[] =
    CP_TL CP_H10 CP_H10 CP_H10 CP_H10 CP_H10 CP_H CP_H CP_H CP_H CP_TR "\r\n"
    CP_V "The text file (.FFF form) was properly made.  Exiting." CP_V "\r\n"
    CP_BL CP_H10 CP_H10 CP_H10 CP_H10 CP_H10 CP_H CP_H CP_H CP_H CP_BR "\r\n";

// Follows the text file's name on its screen line.
const char kSameFileMessage[] =
    "  is the file being converted.  Its text file would\r\n"
    "replace it.  Use the E option to choose another text extension.\r\n";

// Followed by the character in quotes, then kAmbiguousMarkAdvice.
const char kAmbiguousPlusMessage[] = "The extended code + cannot be ";
const char kAmbiguousHashMessage[] = "The extended control code # cannot be ";
// The colon comes first because the quoted character stands before it on the same screen line.
const char kAmbiguousMarkAdvice[] =
    ":\r\n"
    "the text file could not be read back without mistakes.\r\n"
    "Do not use \"2\", \"@\" to \"_\" or \"a\" to \"z\" for it.\r\n";

// Recognition and the decoder.

const char kShortFileMessage[] =
    "This file had the identification name indicating that this" "\r\n"
    "is a converted file, but the file was less than 75" "\r\n"
    "characters long (including <ntr><lf>).  There is nothing" "\r\n"
    "salvageable here." "\r\n";

// Shown when any of the four version characters is not "0". The test comes before adoptHeaderLine,
// so the settings are still the typed ones.
const char kVersionMessage[] =
    "This text file is the incorrect version to work with this" "\r\n"
    "version of MIRZEL.EXE.  Aborting." "\r\n";

// Shown when the character computed from offsets 0 to 71 differs from the one at offset 72.
// Equality does not prove an unchanged line: sums of 41h and 61h both give 61h.
const char kHeaderWarning[] =
    "Warning!" "\r\n"
    "  The .FFF text file header line was modified.  I may not be" "\r\n"
    "able to reconstruct the original software to the way it" "\r\n"
    "should be.  Do you want me to continue anyway and take a" "\r\n"
    "chance?  Type \"Y\" to try it.  \"N\" to abort" "\r\n"
    "  My recommendation is \"N\" unless you know what you did." "\r\n";

// Depends on the count of typed options, not on their values. It comes after the header question,
// so one run may ask both, and the header line's characters have already replaced the typed ones.
const char kOptionsWarning[] =
    "Warning." "\r\n"
    "  You typed an optional parameter other than the File" "\r\n"
    "parameter, but they are not used because this is a " "\r\n"
    ".FFF text file which will be converted back to the" "\r\n"
    "original software." "\r\n"
    "  It appears to mean that you thought that this file was a" "\r\n"
    "software to be converted into a .FFF text file." "\r\n"
    "  Type \"Y\" to continue.  \"N\" to abort." "\r\n"
    "  IF YOU CHANGED THIS PROGRAM SO THAT THE DEFAULTS ARE NOW" "\r\n"
    "  DIFFERENT, I WILL NOT MISTAKE IT!" "\r\n";

// Follows the file's name. It serves a file that had bytes at the first look and an empty one that
// gained bytes before it was cleared or replaced.
const char kRefusalMessage[] =
    "  The original software is here.  I cannot convert the" "\r\n"
    ".FFF text file back to the original software.  Any attempt" "\r\n"
    "to do this will delete the original software." "\r\n"
    "  Please move the software elsewhere.  If it is a copy," "\r\n"
    "delete it and try again.  This software is not a null file." "\r\n";

const char kLengthMessage[] =
    "  The original software's file length was not conserved." "\r\n"
    "You made a change in the .FFF text file which increased" "\r\n"
    "or decreased the size of the software." "\r\n"
    "  This software will not run as expected.  Aborting" "\r\n";


// Answers a Y to either question of recognizeTextForm, so it can appear twice in one run.
const char kYesConvertingLine[] = "Yes.  Converting a .FFF text file back into a software.\r\n";
// Shared by two endings: a failure after the header warning, a plain exit after the options
// warning.
const char kNoAbortingLine[] = "NO.  Aborting.  Please check the file again.\r\n";

// This text and the next ones spell the marks as the default ^, + and #, even where the header
// line sets other characters.
const char kMissingAfterCaratMessage[] =
    "missing @+#\r\n"
    "A control code \"^\" was found and I was expecting to find\r\n"
    "either the \"^@\", \"^+ \" or the \"^# \" after it\r\n";
const char kMissingAfterPlusMessage[] =
    "missing ^+\r\n"
    "\"^+\" was found and I was expecting something after it.\r\n";
const char kMissingAfterHashMessage[] =
    "missing ^#\r\n"
    "\"^#\" was found and I was expecting something after it.\r\n";
const char kMissingLineFeedMessage[] =
    "missing <lf>\r\n"
    "\"^<ntr>\" was found and I was expecting a <lf> after it.\r\n";
const char kUnknownCodeMessage[] =
    "unknown code\r\n"
    "I was expecting chr(0) - chr(31), but was not it.\r\n";

// The extension comes from the file's own header line, and such a mark in it could lead the name
// to another place.
const char kBadExtensionMessage[] =
    "The file extension in the header line holds a drive or\r\n"
    "directory mark (\":\", \"\\\" or \"/\") or a control code.  I will not\r\n"
    "make a file of that name.\r\n";

// Both follow a file's name on its screen line.
const char kControlCodeNameMessage[] =
    "  holds a control code.  I will not make a file of\r\n"
    "such a name: rename the file and try again.\r\n";

// Follows the temporary name when the length is wrong before placing, or the final name when the
// check after placing fails. The stage is already kDone in both cases, so the failure step leaves
// the file alone, as the text promises.
const char kResultReplacedMessage[] =
    "  is not the file that I made: another program\r\n"
    "replaced or changed it meanwhile.  I leave it as it is.\r\n";

// The same rule as the other box: 41 characters of text, four tens and one single.
const char kSoftwareMadeBox[] =
    CP_TL CP_H10 CP_H10 CP_H10 CP_H10 CP_H CP_TR "\r\n"
    CP_V "The software was properly made.  Exiting." CP_V "\r\n"
    CP_BL CP_H10 CP_H10 CP_H10 CP_H10 CP_H CP_BR "\r\n";

// The result's name, then one of these two; then the name that the run's
// result was written under, after kKeptResultLine.
const char kTakenMeanwhileMessage[] = "  was made by another program meanwhile.  ";
// Ends its line, unlike the text before it, so the kept-result line starts on a new one.
const char kChangedWhileAskingMessage[] =
    "  changed while I was asking.  I leave it as it is.\r\n";
// The trailing space matters: printTemporaryName adds the name, a full stop and CR LF directly.
const char kKeptResultLine[] = "I kept my result as ";
// After a failure's message, where the result's name is taken.
const char kKeptPartLine[] = "I kept the part written so far as ";
