// Messages of the option parser, each line ended by CR LF.
#include "cmdline/option_messages.h"

// parseOptions shows this for R or r where an option letter is expected; an r inside a file name
// is consumed by readFileName first.
const char kRMessage[] =
    "This program has no memory resident mode and will not" "\r\n"
    "Run into memory.  To get help on what this does, type" "\r\n"
    "MIRZEL<ntr>" "\r\n";

// The test is a non-empty typedName, made before the blank test, so "Fa.b F" ends here and not
// with kFMessage.
const char kNameTwiceMessage[] =
    "The file name was already defined.  You cannot define it twice" "\r\n";

// Shown when a byte of 32 or less, the closing CR included, follows F. The substitutions described
// happen in readFileName: "Fd;x.y" is stored as "D:X.Y".
const char kFMessage[] =
    "The File parameter must be followed without any space or tab" "\r\n"
    "by the file name and any subdirectory as in" "\r\n"
    "MIRZEL Ffilename.ext<ntr>" "\r\n"
    "        ^---no space or tab here" "\r\n"
    "MIRZEL Fc:\\branch\\filename.ext<ntr>" "\r\n"
    "  Use this if you use a hard disk." "\r\n"
    "MIRZEL Fd;filename.ext<ntr>" "\r\n"
    "  This uses default subdirectory, if any" "\r\n"
    "  You can use semicolon \";\" instead of a colon \":\" and" "\r\n"
    "  regular slash \"/\" instead of back slash \"\\\"." "\r\n"
    "The text file file.FFF made by me is made in the present" "\r\n"
    "diskette drive or subdirectory where you are." "\r\n"
    "If you typed a .FFF file, then the converted original" "\r\n"
    "software is made in the present diskette or subdirectory" "\r\n"
    " where you are." "\r\n"
    "  If your software has the File name extension .EXE or" "\r\n"
    ".COM, you must type them, so that I can also convert" "\r\n"
    "non-software files like \"xyz.drv\", \"abc\" etc." "\r\n";

// Shown when a blank or the closing CR follows the carat. Codes from 128 up pass that test, hence
// the 82h example. The default of 13 quoted here must stay in step with kDefaultSettings.
const char kCaratMessage[] =
    "  You typed the carat sign \"^\" to replace \"^@\", \"^A\", \"^C\"" "\r\n"
    "as representing control codes by another.  But you did" "\r\n"
    "not follow it by a printable character." "\r\n"
    "  You cannot use a control codes chr(0) - chr(31) or space" "\r\n"
    "(chr(32)).  Extended codes chr(128) - chr(255) are allowed." "\r\n"
    "For examples:" "\r\n"
    "\"MIRZEL Ffile.exe ^#<ntr>\" chr(0)-chr(31)->\"#@\",\"#A\" etc." "\r\n"
    "\"MIRZEL Ffile.com ^ <ntr>\" is not allowed." "\r\n"
    "\"MIRZEL Ffile.drv ^" "\x82" "<ntr>\" is allowed." "\r\n"
    "  If you follow it with a number between 1 - 31, then only" "\r\n"
    "control codes less than that value are converted to the" "\r\n"
    "carat \"^\" and letter format.  For example," "\r\n"
    "MIRZEL Fc:/branch/file.e ^#4<ntr>" "\r\n"
    "will read \"file.e\" and all control codes chr(0) - chr(4)" "\r\n"
    "are converted to \"#@\", \"#A\", \"#B\", \"#C\" and \"#D\"." "\r\n"
    "  Default is \"MIRZEL Ffile.nam ^^13\" to convert control" "\r\n"
    "codes chr(0) - chr(13) to the \"^ \" format." "\r\n"
    "\"MIRZEL Ffile.x ^^100<ntr>\" will turn this OFF." "\r\n";

// A macro, because only literals can be joined at compile time: the same line ends the long
// message and also stands alone below.
#define CARAT_RANGE_LAST_LINE \
    "The carat \"^\" cannot be replaced by a number" "\r\n"

// Reached for a number above 31 other than 100, which turns the conversion off: "^^31" is
// accepted, "^^32" ends here.
const char kCaratRangeMessage[] =
    "  You typed \"MIRZEL Ffile.ext ^^\" followed by a number" "\r\n"
    "to intercept only a limited range of control codes, but" "\r\n"
    "the number was outside the range allowed." "\r\n"
    "Range ^^0 - ^^31." "\r\n"
    "MIRZEL Ffile.drv ^^1<ntr>" "\r\n"
    "will convert only chr(0)/chr(1) into \"^@\"/\"^A\", leaving" "\r\n"
    "chr(2)-chr(31) alone." "\r\n"
    "MIRZEL Ffile.a ^^4<ntr>" "\r\n"
    "will convert only chr(0)-chr(4) into \"^@\", \"^A\", \"^B\", \"^C\"" "\r\n"
    "and \"^D\" and leave chr(5)-chr(31) as they are." "\r\n"
    "  If you can edit control codes but cannot distinguish" "\r\n"
    "between null code chr(0) from space (chr(32)), try" "\r\n"
    "MIRZEL Ffile.z ^^0<ntr>" "\r\n"
    CARAT_RANGE_LAST_LINE;

// For a digit right after the option sign, as in "^5": readCarat tests this before it stores a
// character or reads a limit.
const char kCaratRangeMessageLastLine[] = CARAT_RANGE_LAST_LINE;

// Only an E with a blank behind it gets this. The reader stops after three characters, so in
// "Etxt+" the plus is already the next option, while "Ea+" takes the plus into the extension.
const char kEMessage[] =
    "  You typed the file name Extension option.  Normally, I" "\r\n"
    "take the software name and add the Extension \".FFF\", as in" "\r\n"
    "\"WS.FFF\" to the text file I make." "\r\n"
    "  The E option must be followed without space or tab as in" "\r\n"
    "MIRTEL Ffile.exe Etxt<ntr>" "\r\n"
    "to make a text file called \"file.txt\"." "\r\n"
    "  If the file extension has zero to two characters like" "\r\n"
    "\"MIRZEL Ffile +<ntr>\" or \"MIRZEL Ffile.1 +<ntr>\" you must" "\r\n"
    "separate the next parameter with a space or tab, but if" "\r\n"
    "three, you can do this \"MIRZEL Ffile.drv+<ntr>\"." "\r\n";

// Each of the up to three characters is tested as it is read, so "Ea:b" fails at the colon. In
// "Etxt:" the colon comes fourth and is reported as an unknown parameter instead.
const char kEPathMessage[] =
    "  The Extension cannot hold a drive or directory mark" "\r\n"
    "(\":\", \"\\\" or \"/\") or a control code: I make the text file" "\r\n"
    "in the current directory, under the name of the software." "\r\n";

#define PLUS_RANGE_LAST_LINE \
    "The plus sign \"+\" cannot be replaced by a number." "\r\n"

// The letters in the table are the code less 128: 250 - 128 = 122, which is "z", and 255 gives
// 127, written as 7Fh. The "+++" it recommends is caught at the top of readPlus, before the second
// plus can be taken as the replacement character.
const char kPlusRangeMessage[] =
    "  You followed the extended code option \"++\" with a value" "\r\n"
    "but the value was not in the range of 128 - 255.  Example:" "\r\n"
    "MIRZEL Ffile.drv ++250<ntr>" "\r\n"
    "  This allows chr(128) - chr(249) to be represented as" "\r\n"
    "one character codes, but chr(250) - chr(255) are changed to" "\r\n"
    "^+z       ^+{       ^+|       ^+}       ^+~       ^+" "\x7F" "    for" "\r\n"
    "^+chr(122)^+chr(123)^+chr(124)^+chr(125)^+chr(126)^+chr(127)" "\r\n"
    "  To find out what chr() relates to what letter, type" "\r\n"
    "MIRZEL +++<ntr>" "\r\n"
    PLUS_RANGE_LAST_LINE;

// For a digit directly after the option sign, as in "+5". A plus followed by a blank is no error:
// it keeps the current character and limit.
const char kPlusRangeMessageLastLine[] = PLUS_RANGE_LAST_LINE;

// A bare "#" is refused, unlike a bare "+", since readHash does nothing but replace the character.
const char kHashMessage[] =
    "  You typed only the \"#\" to turn it ON, but the # parameter" "\r\n"
    "is turned ON when both the C and + parameters are turned ON." "\r\n"
    "  Normally, if the \"C\" parameter is used to make the" "\r\n"
    "control codes into \"^@\", \"^A, \"^B\" etc and you use the \"+\"" "\r\n"
    "parameter to convert extended codes, the chr(128)-chr(159)" "\r\n"
    "are converted to \"^#@\", \"^#A\", \"^#B\" etc.  If you typed" "\r\n"
    "\"MIRZEL Ffile.exe +Z<ntr>\", they become \"^Z@\", \"^ZA\" etc." "\r\n"
    "\"MIRZEL Ffile.exe #<ntr>\" by itself has no meaning because" "\r\n"
    "the # parameter is turned ON when both the C and +" "\r\n"
    "parameters are turned ON anyway." "\r\n";

#define L_LAST_LINE \
    "Allowed range is 0, 35 - 125:  0 for no <ntr><lf>." "\r\n"

// Shown when readNumber finds no digit after L. It skips spaces and tabs first, so "L 79" is
// accepted.
const char kLMessage[] =
    "You typed the Length of each line parameter only." "\r\n"
    "The text file generated, \"file.FFF\" by default has" "\r\n"
    "carriage return and line feed (<ntr><lf>) every 72" "\r\n"
    "characters generated.  This can change it to every 79" "\r\n"
    "MIRZEL Ffile.exe L79<ntr>" "\r\n"
    L_LAST_LINE;

// For a number that was read but is out of range, such as 34 or 126. Values above 255 are refused
// before the narrowing to one byte, which would turn 300 into 44.
const char kLMessageLastLine[] = L_LAST_LINE;

// Also the answer to a single "-", since only "--" is an option. Blanks and codes from 128 up
// between options are skipped as separators and do not lead here.
const char kUnknownOptionMessage[] =
    "Unknown parameter on the command line." "\r\n";

