// The messages that the tests expect, word for word, as tables of lines.
// Each line is shown followed by CR LF; text() gives the bytes on the screen
// (code page 437: the 'é' below is the byte 82h).
#ifndef MIRZEL_TESTS_EXPECTED_MESSAGES_H
#define MIRZEL_TESTS_EXPECTED_MESSAGES_H

#include <string>
#include <vector>

#include "harness/cp437.h"

namespace mirzel_test {

using Lines = std::vector<const char*>;

// The lines, each followed by CR LF, as CP437 bytes.
inline std::string text(const Lines& lines) {
  // An empty table leaves this empty, so text() then gives an empty string with no CR LF at all.
  // lastLine() has no such case: it calls back(), so its table must hold at least one line.
  std::string out;
  // Each line is converted by itself and CR LF is added afterwards, the last line included. The
  // result can therefore be joined directly to what follows it on the screen, as faults_test.cpp
  // does when it builds a question, its answer line and an error into one expected string.
  for (const char* line : lines) out += cp(line) + "\r\n";
  return out;
}

// The last line alone, followed by CR LF.
inline std::string lastLine(const Lines& lines) { return cp(lines.back()) + "\r\n"; }

// --- Start-up and the driver ---------------------------------------------

const Lines kNoFileNameMessage = {
    "  You did not specify a file name to convert as in",
    "MIRZEL Ffile.com<ntr>",
    "  Default is to assume that you can edit control codes",
    "chr(14)-chr(31), except end-of-file code (chr(26)) and",
    "escape code (chr(27)), unless you use the carat \"^\" option.",
    "And can edit extended codes chr(128)-chr(255), unless you",
    "use the plus \"+\" option.  Type \"MIRZEL<ntr>\" for help.",
};
// The tables are const at namespace scope without inline, so each test file that includes this
// header gets its own copy and the linker sees no duplicates. This one covers the first of three
// possible clashes between the carat, plus and hash characters.
const Lines kPlusEqualsHashMessage = {
    "The extended code + and extended control code # are same."};
// The constant's name puts plus first, but the text names the carat first.
const Lines kPlusEqualsCaratMessage = {"The carat code ^ and extended code + are same."};
const Lines kCaratEqualsHashMessage = {
    "The carat code ^ and extended control code # are same."};
// The text carries no file name, unlike the DOS errors below, which a test joins to one.
const Lines kEmptyFileMessage = {"This file length is zero; there is nothing here."};

// DOS error messages (the name of the file stands right in front of them).
const Lines kFileNotFound = {"The file cannot be found."};
// DOS keeps this error (3) apart from a missing file (2): here a directory on the way does not
// exist.
const Lines kPathNotFound = {"The subdirectory path specified does not exist."};
// The table holds the message alone, and the caller supplies what stands before it. In
// faults_test.cpp a refused open of the input gives "DEMO.BIN" and then this text on the same
// line, while a refused create gives the result's name, CR LF and then this text.
const Lines kAccessDenied = {"No access allowed."};
// The fault tests expect this, after the input's name and CR LF, when the input was rewritten at
// the same length during the run. The exit code is then 1.
const Lines kNotSameDevice = {"This device is not the same as before."};

// When no key can come (standard input at its end).
const Lines kNoKeyMessage = {"No key can be read: the keyboard input has ended."};

// The integrity check's complaint: four BELs, the text, one BEL, CR LF.
inline const std::string kIllegallyModified = "\a\a\a\aProgram illegally modified\a\r\n";

// The banner's fixed lines (1-based line numbers).
inline const char* const kBannerLine1Start = "╔══MIRZEL═is═working...";
// This is a bare string and not a Lines table, so it has no CR LF and must go through cp() before
// it is compared with screen bytes. It shows 62 columns, 60 between the borders, but takes 66
// bytes in the source because each border character is three bytes in UTF-8.
inline const char* const kBannerLine2 =
    "║  Now you can edit non-ascii softwares and other files as   ║";
// The text fills all 60 columns between the borders, so a longer wording would push the right
// border out of line.
inline const char* const kBannerLine3 =
    "║plain ascii files using your editor or ascii word processor.║";
// The top border of an inner box, set in by nine spaces on both sides.
inline const char* const kBannerLine10 =
    "║         ╔════════════════════════════════════════╗         ║";

// --- Options -----------------------------------------------------------------

const Lines kRMessage = {
    "This program has no memory resident mode and will not",
    "Run into memory.  To get help on what this does, type",
    "MIRZEL<ntr>",
};
// One line only; the comma after it adds no empty second line.
const Lines kNameTwiceMessage = {
    "The file name was already defined.  You cannot define it twice",
};
// The mark in the fourth line stands in column 9, right below the first letter of the file name:
// "MIRZEL " takes seven columns and the F the eighth. Both lines must keep their indentation
// together. Each doubled backslash in the source is one on the screen.
const Lines kFMessage = {
    "The File parameter must be followed without any space or tab",
    "by the file name and any subdirectory as in",
    "MIRZEL Ffilename.ext<ntr>",
    "        ^---no space or tab here",
    "MIRZEL Fc:\\branch\\filename.ext<ntr>",
    "  Use this if you use a hard disk.",
    "MIRZEL Fd;filename.ext<ntr>",
    "  This uses default subdirectory, if any",
    "  You can use semicolon \";\" instead of a colon \":\" and",
    "  regular slash \"/\" instead of back slash \"\\\".",
    "The text file file.FFF made by me is made in the present",
    "diskette drive or subdirectory where you are.",
    "If you typed a .FFF file, then the converted original",
    "software is made in the present diskette or subdirectory",
    " where you are.",
    "  If your software has the File name extension .EXE or",
    ".COM, you must type them, so that I can also convert",
    "non-software files like \"xyz.drv\", \"abc\" etc.",
};
// The é line is why this table depends on cp(): two UTF-8 bytes become the single byte 82h. The
// 100 in the last line lies outside 0 - 31 and works as the off switch; tailFor() in
// encode_kernels_test.cpp types it when control conversion is off.
const Lines kCaratMessage = {
    "  You typed the carat sign \"^\" to replace \"^@\", \"^A\", \"^C\"",
    "as representing control codes by another.  But you did",
    "not follow it by a printable character.",
    "  You cannot use a control codes chr(0) - chr(31) or space",
    "(chr(32)).  Extended codes chr(128) - chr(255) are allowed.",
    "For examples:",
    "\"MIRZEL Ffile.exe ^#<ntr>\" chr(0)-chr(31)->\"#@\",\"#A\" etc.",
    "\"MIRZEL Ffile.com ^ <ntr>\" is not allowed.",
    "\"MIRZEL Ffile.drv ^é<ntr>\" is allowed.",
    "  If you follow it with a number between 1 - 31, then only",
    "control codes less than that value are converted to the",
    "carat \"^\" and letter format.  For example,",
    "MIRZEL Fc:/branch/file.e ^#4<ntr>",
    "will read \"file.e\" and all control codes chr(0) - chr(4)",
    "are converted to \"#@\", \"#A\", \"#B\", \"#C\" and \"#D\".",
    "  Default is \"MIRZEL Ffile.nam ^^13\" to convert control",
    "codes chr(0) - chr(13) to the \"^ \" format.",
    "\"MIRZEL Ffile.x ^^100<ntr>\" will turn this OFF.",
};
// In "^^4" the first sign opens the option, the second is the character to use and 4 is the limit.
// The limit itself is included, so ^^4 converts five codes and ^^0 still converts one, chr(0).
const Lines kCaratRangeMessage = {
    "  You typed \"MIRZEL Ffile.ext ^^\" followed by a number",
    "to intercept only a limited range of control codes, but",
    "the number was outside the range allowed.",
    "Range ^^0 - ^^31.",
    "MIRZEL Ffile.drv ^^1<ntr>",
    "will convert only chr(0)/chr(1) into \"^@\"/\"^A\", leaving",
    "chr(2)-chr(31) alone.",
    "MIRZEL Ffile.a ^^4<ntr>",
    "will convert only chr(0)-chr(4) into \"^@\", \"^A\", \"^B\", \"^C\"",
    "and \"^D\" and leave chr(5)-chr(31) as they are.",
    "  If you can edit control codes but cannot distinguish",
    "between null code chr(0) from space (chr(32)), try",
    "MIRZEL Ffile.z ^^0<ntr>",
    "The carat \"^\" cannot be replaced by a number",
};
// DELETE (7Fh) counts as a control code here. The fault test types "Ea" followed by that byte and
// expects the command tail, CR LF, these three lines, exit code 1 and no new file.
const Lines kEPathMessage = {
    "  The Extension cannot hold a drive or directory mark",
    "(\":\", \"\\\" or \"/\") or a control code: I make the text file",
    "in the current directory, under the name of the software.",
};
// An extension holds three characters at most, which explains the last lines: after "drv" a plus
// sign can only start the next parameter, but after "1" a space or tab has to end the name first.
const Lines kEMessage = {
    "  You typed the file name Extension option.  Normally, I",
    "take the software name and add the Extension \".FFF\", as in",
    "\"WS.FFF\" to the text file I make.",
    "  The E option must be followed without space or tab as in",
    "MIRTEL Ffile.exe Etxt<ntr>",
    "to make a text file called \"file.txt\".",
    "  If the file extension has zero to two characters like",
    "\"MIRZEL Ffile +<ntr>\" or \"MIRZEL Ffile.1 +<ntr>\" you must",
    "separate the next parameter with a space or tab, but if",
    "three, you can do this \"MIRZEL Ffile.drv+<ntr>\".",
};
// The forms are the code less 128: 250 gives 122, which is "z", and 255 gives 127, the byte 7Fh.
// Each form is padded to ten columns to stand above its "^+chr(122)" spelling, so the spaces
// matter. The literal is split after \x7f because a hex escape takes in every hex digit that
// follows it.
const Lines kPlusRangeMessage = {
    "  You followed the extended code option \"++\" with a value",
    "but the value was not in the range of 128 - 255.  Example:",
    "MIRZEL Ffile.drv ++250<ntr>",
    "  This allows chr(128) - chr(249) to be represented as",
    "one character codes, but chr(250) - chr(255) are changed to",
    "^+z       ^+{       ^+|       ^+}       ^+~       ^+" "\x7f" "    for",
    "^+chr(122)^+chr(123)^+chr(124)^+chr(125)^+chr(126)^+chr(127)",
    "  To find out what chr() relates to what letter, type",
    "MIRZEL +++<ntr>",
    "The plus sign \"+\" cannot be replaced by a number.",
};
// The range 128 - 159 is the 32 codes whose low seven bits are themselves control codes: 129 less
// 128 is 1, shown as "A", hence "^#A".
const Lines kHashMessage = {
    "  You typed only the \"#\" to turn it ON, but the # parameter",
    "is turned ON when both the C and + parameters are turned ON.",
    "  Normally, if the \"C\" parameter is used to make the",
    "control codes into \"^@\", \"^A, \"^B\" etc and you use the \"+\"",
    "parameter to convert extended codes, the chr(128)-chr(159)",
    "are converted to \"^#@\", \"^#A\", \"^#B\" etc.  If you typed",
    "\"MIRZEL Ffile.exe +Z<ntr>\", they become \"^Z@\", \"^ZA\" etc.",
    "\"MIRZEL Ffile.exe #<ntr>\" by itself has no meaning because",
    "the # parameter is turned ON when both the C and +",
    "parameters are turned ON anyway.",
};
// The encoder tests take their line lengths from these limits: 0 for no line ends, 35 and 125 as
// the two ends of the range, and 72 as the default.
const Lines kLMessage = {
    "You typed the Length of each line parameter only.",
    "The text file generated, \"file.FFF\" by default has",
    "carriage return and line feed (<ntr><lf>) every 72",
    "characters generated.  This can change it to every 79",
    "MIRZEL Ffile.exe L79<ntr>",
    "Allowed range is 0, 35 - 125:  0 for no <ntr><lf>.",
};
// The message does not repeat the parameter that was not understood.
const Lines kUnknownMessage = {
    "Unknown parameter on the command line.",
};

// --- The help box ---------------------------------------------------------------

// Lines 1 to 19 of the box, each followed by CR LF.
inline const Lines kHelpBoxLines = {
    "╔══════MIRZEL═help═list═════════changes═software═etc═to═.text═file═══════╗",
    "║  Have you ever wanted to correct that spelling error in your software  ║",
    "║but was hesitant about using DEBUG.COM?  Why not modify it with your    ║",
    "║favorite editor?  This program has no memory resident mode.             ║",
    "║MIRZEL Fc;/file.exe<ntr>       read \"c:/file.exe\", make text \"file.FFF\" ║",
    "║                               chr(0)-chr(13)->\"^@\"-\"^M\" only. \"^\"->\"^2\"║",
    "║MIRZEL Ffile.a + ^^31<ntr>     extended codes->\"^+chr(128)\"-\"^+chr(255)\"║",
    "║                               default ignore. chr(0)-chr(31)->\"^@\"-\"^_\"║",
    "║MIRZEL Ffile.com Etxt<ntr>     use file extension \".txt\", not \".FFF\".   ║",
    "║MIRZEL Ffile.exe ^#<ntr>       instead of \"^@\",\"^A\" etc, use \"#@\",\"#A\". ║",
    "║MIRZEL Ffile.drv +<ntr>        chr(128)-chr(255) to ^+chr(0)-^+chr(127).║",
    "║MIRZEL Ffile.sys +!<ntr>       \"^+chr(0)\" etc to \"^!chr(0)\" etc.        ║",
    "║MIRZEL Ffile.    ++250<ntr>    chr(250)-chr(255) to ^+chr(122)-^+(127)  ║",
    "║MIRZEL Ffile.z   L50<ntr>      a new line every 50 chrs (default 72).   ║",
    "║  If the file read was a FFF text file made by this, it is changed back.║",
    "║  Only use overwrite to change .FFF text file, fill w/spaces.  Text ends║",
    "║in dollar sign or null \"^@\".  Replace \"^A\" by \"x\" or \"^#C\" by \"Z\"/\"^X\"  ║",
    "║are ok because all represent one character in the original software.    ║",
    "║See documents and MIRZELDC.TXT for detail, or type above without values.║",
};
// Line 20, the bottom border: this start, 56 columns of the maker's name and
// address (words joined by '═'), this end; no CR LF after it.
inline const char* const kHelpBottomStart = "╚v1.0═no═edition═";
// The start takes 17 columns, so with the 56 between and this corner the border is 74 wide, the
// same as the lines above it.
inline const char* const kHelpBottomEnd = "╝";

}  // namespace mirzel_test

#endif
