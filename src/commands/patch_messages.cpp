#include "commands/patch_messages.h"

const char kOriginalMissingMessage[] =
    "%s is not in the current directory: it is the file this text form was made from";
const char kOriginalNotFileMessage[] = "%s is not a file: the original of a text form is a file";
const char kOriginalLengthMessage[] =
    "%s is not the file this text form was made from: %s bytes, the text form records %s";
const char kOriginalDateWarning[] = "warning: %s is dated %s, the text form records %s";
const char kHeaderChangedWarning[] =
    "warning: %s: the header line's check character does not fit: its escapes were changed by hand";
const char kFormStopsMessage[] = "%s: the decoder stops at line %u, column %u: %s";
const char kFormLengthMessage[] =
    "%s: the body stands for %s byte%s, %s %s than recorded: give -- after the name "
    "to take the new length";
const char kFormNoLengthMessage[] =
    "%s: the length in the header line is damaged: give -- after the name to take the body's length";
const char kFormExtensionMessage[] = "%s: %s";
const char kFormSameMessage[] = "%s stands for the same bytes as %s: no patch made";

const char kFilesSameMessage[] = "%s and %s hold the same bytes: no patch made";
const char kFileSizeMessage[] = "%s holds %s byte%s: a patch takes files of 1 to 16,777,215 bytes";
const char kPatchTakenMessage[] = "%s is there already: no patch was written (move it away first)";
const char kPatchNotWrittenMessage[] = "%s was not written: %s";
const char kPatchWrittenLine[] = "%s written: %s bytes; it turns %s (%s bytes) into the changed file (%s bytes)";

const char kNotAPatchMessage[] = "%s is no patch that mirzel reads: it begins with neither BPS1 nor PATCH";
const char kDamagedMessage[] = "%s is a damaged patch: %s (at its byte %s)";
const char kFaultTexts[9][96] = {
    "",
    "its own CRC32 does not fit its bytes",
    "it ends inside a number, a header or a record",
    "a number too large for any size",
    "an action reads outside the file it was made for",
    "an action reads into the checks at its end",
    "an action makes more than the recorded result, or copies what is not made yet",
    "its actions end before the recorded result is made",
    "bytes after EOF other than none or three",
};
const char kWrongSourceMessage[] =
    "%s is not the file this patch was made for: it needs %s bytes with CRC32 %08Xh; "
    "%s has %s bytes, CRC32 %08Xh";
const char kTargetCheckMessage[] =
    "%s: its result is not the one it records (CRC32 %08Xh): a damaged patch; nothing was changed";
const char kResultTooLargeMessage[] =
    "%s: the result would hold %s bytes: the most is 16,777,215; nothing was changed";
const char kIpsNoticeLine[] =
    "%s is an IPS patch: it carries no check of the file it was made for";

const char kLinkRefusedMessage[] = "%s is a link: mirzel changes only a file itself; nothing was changed";
const char kNotFileRefusedMessage[] = "%s is not a file (a directory or a device): nothing was changed";
const char kAppliedLine[] = "%s: patched: %s bytes, dated %s";

const char kShowBpsLine[] =
    "%s: a BPS patch of %s bytes: from %s bytes, CRC32 %08Xh, to %s bytes, CRC32 %08Xh; "
    "its own CRC32 %08Xh";
const char kShowIpsLine[] = "%s: an IPS patch of %s bytes%s";
const char kShowIpsCutWhat[] = ", the result cut to %s bytes";
const char kShowMetadataLine[] = "metadata: %s";
const char kShowNoMetadataLine[] = "metadata: none";
const char kShowFitsLine[] = "%s is the file this patch was made for";

const char kLeftTemporaryWarning[] =
    "warning: %s was left by a run of mirzel that was stopped before it was done: "
    "it is not needed; remove it when no run is going";

const char kChangesLine[] = "%s change%s";
const char kNoChangesLine[] = "no change";
const char kMoreChangesLine[] = "... %s more change%s not listed";
