/*
 * Holds the wording that the commands print, as formats and as clauses that go into them. Callers
 * such as checkCommand pass a format to fail() or add() with arguments in the order of its
 * placeholders, so a reworded text has to keep their number, order and kind. Counts that come from
 * grouped() arrive as text and are %s, while line and column numbers are %u. The damage and reason
 * clauses start in lower case and end without a period because they land inside another message.
 */
#include "commands/command_messages.h"

// The usage text in the second %s begins with the command name again: a missing FORM gives
// "--check takes: mirzel --check FORM".
const char kUsageMessage[] = "%s takes: mirzel %s";
const char kBadTextMessage[] = "nothing given for %s: give its bytes, \\xHH for a byte in hexadecimal";
// The three samples are one value written three ways: 1267h is 4096 + 512 + 96 + 7 = 4711.
const char kBadOffsetMessage[] = "not an offset: %s (give 4711, 1267h or 0x1267)";
const char kUnknownArgumentMessage[] = "%s: not known here (after NEW: --at OFFSET, --nul)";

const char kFileErrorMessage[] = "%s: %s";
const char kNotTextFormMessage[] = "%s is no text form: it does not begin with a header line";
const char kFormFailsMessage[] = "%s fails the check: mirzel --check %s shows why";

const char kRecordLine[] =
    "recorded: %s bytes, extension %s, dated %s, carat %s, plus %s, hash %s, %s";
// The same arguments as kRecordLine without the leading length: showRecord takes this one when the
// length is kEditNoLength, so that marker is never printed as a size.
const char kNoLengthRecordLine[] =
    "recorded: a damaged length, extension %s, dated %s, carat %s, plus %s, hash %s, %s";
const char kHeaderChangedLine[] =
    "header line: its check character does not fit: the program asks before it converts";
const char kBodyFitsLine[] = "body: %s byte%s, the recorded length";
const char kBodyMismatchLine[] = "body: stands for %s byte%s, %s %s than recorded";
const char kBodyNoLengthLine[] =
    "body: stands for %s byte%s; the length in the header line is damaged";
const char kBodyStopsLine[] =
    "body: the decoder stops at line %u, column %u, an unknown form after the carat, "
    "after %s byte%s";
const char kBodyEndsInEscapeLine[] =
    "body: the decoder stops at the end, inside an escape, after %s byte%s";
const char kShortFormLine[] = "%s is shorter than a header line (75 bytes): no text form the program takes";
// The version shown is the four bytes at offset 6 of the form, made printable by addBytes.
const char kVersionLine[] = "%s: version %s: the program takes only version 0000";
const char kDamageRepairableLine[] = "damage: %s.  mirzel --repair %s undoes that.";
const char kDamageRefusedLine[] = "damage: %s, which mirzel --repair cannot undo: %s";
const char kSameAsFileLine[] = "%s holds the same bytes as the form stands for";
const char kNoFileLine[] =
    "%s is not in the current directory: with it there, the places where it differs are shown";
const char kChangeLine[] = "byte %s, line %u, column %u: %s in %s, %s in the form";
// The count covers every run found, not just those printed: with 150 runs, 100 change lines come
// out and this line still says 150. Files of different lengths count as one place.
const char kChangesCountLine[] = "%s differs from what the form stands for in %s place%s";

const char kBomDamage[] = "a byte order mark was put in front of it";
const char kLatin1Damage[] = "its bytes 80h-FFh were re-encoded as UTF-8 from Latin-1";
const char kCp437Damage[] = "its bytes 80h-FFh were re-encoded as UTF-8 from code page 437";
const char kLineFeedDamage[] = "its CR LF became LF";
const char kBlanksDamage[] = "the blanks at the end of its header line were stripped";
const char kFinalDamage[] = "its last CR LF was lost";
const char kSomeLineEndsReason[] = "%s of the %s other line ends were CR LF, which ones cannot be told";
const char kCheckCharacterReason[] = "the header line's check character would not fit it then";
const char kStillFailsReason[] = "the form would still fail the check: %s";
// The same UTF-8 can come from two different bytes: C3h A9h is the letter that Latin-1 has at E9h
// and code page 437 at 82h.
const char kEitherEncodingReason[] =
    "its bytes 80h-FFh were re-encoded as UTF-8, from Latin-1 or from code page 437 alike: "
    "which cannot be told";

const char kRepairedMessage[] = "%s: repaired: %s; the body stands for %s byte%s, the recorded length";
const char kNothingToRepairMessage[] = "%s: nothing to repair: the form passes the check";
const char kNoKnownDamageMessage[] = "%s: no damage that mirzel knows: mirzel --check %s shows what fails";
const char kNotRepairedMessage[] = "%s: not repaired: %s: %s";
const char kBackupLine[] = "%s keeps it as it was";
const char kBackupTakenMessage[] = "%s is there already: nothing was changed (move it away first)";
const char kChangedMessage[] = "%s changed while it was read: nothing was changed";
const char kNotReplacedMessage[] = "%s was not replaced: %s";

// The widths right-align the first three columns, as in printf: 1267 gets four blanks in front and
// the h directly behind it.
const char kStringLine[] = "%8sh %6s %6s  %s";
const char kStringsStopLine[] = "%s: the decoder stops at line %u, column %u: the strings up to there";
const char kFoundLine[] = "byte %s, line %u, column %u";
const char kNotFoundMessage[] = "%s: not found: %s";

const char kSeveralPlacesMessage[] = "%s: %s stands at %s places (%s): choose one with --at OFFSET";
const char kNotAtMessage[] = "%s: %s does not stand at byte %s (it stands at %s)";
// No blank stands before the last %s, because the clauses below bring their own comma: "replaced
// at byte 4711, 2 blanks before its end".
const char kReplacedMessage[] = "%s: replaced at byte %s%s";
const char kBlanksWhat[] = ", %u blank%s before its end";
const char kNulsWhat[] = ", %u NUL%s after its end";
const char kSpareWhat[] = ", %u of the %u spare bytes after it taken";
const char kWasLine[] = "  was: %s";
const char kNowLine[] = "  now: %s";
const char kAlreadyThereMessage[] = "%s: nothing changed: the text is already there";
const char kHoldsEndMessage[] =
    "%s holds the end of its string: give a new text of %u bytes, or one that ends the same way";
// Text and numbers alternate here (%s %u %s %s %u %s), so arguments in another order would be read
// as the wrong type.
const char kNoRoomMessage[] =
    "no room: %s is %u byte%s longer than %s, and the string has %u spare byte%s after it";
const char kNothingToReplaceMessage[] = "nothing to replace";

const char kRepairHint[] = "%s looks changed by an editor: %s.  mirzel --repair %s undoes that.";
const char kLengthHint[] = "the body stands for %s byte%s, %s %s than recorded.  mirzel --check %s shows where.";
