// The messages of --patch, --apply and --show, all in one place.  Each is a
// format: %s a name, a number or a text; the manual quotes them as they
// come out.
#ifndef MIRZEL_COMMANDS_PATCH_MESSAGES_H
#define MIRZEL_COMMANDS_PATCH_MESSAGES_H

// --- the original of a text form ---
extern const char kOriginalMissingMessage[];
extern const char kOriginalNotFileMessage[];
extern const char kOriginalLengthMessage[];
extern const char kOriginalDateWarning[];
extern const char kHeaderChangedWarning[];
extern const char kFormStopsMessage[];
extern const char kFormLengthMessage[];
extern const char kFormNoLengthMessage[];
extern const char kFormExtensionMessage[];
extern const char kFormSameMessage[];
// --- --patch ---
extern const char kFilesSameMessage[];
extern const char kFileSizeMessage[];
extern const char kPatchTakenMessage[];
extern const char kPatchNotWrittenMessage[];
extern const char kPatchWrittenLine[];
// --- reading a patch ---
extern const char kNotAPatchMessage[];
extern const char kDamagedMessage[];
extern const char kFaultTexts[9][96];
extern const char kWrongSourceMessage[];
extern const char kTargetCheckMessage[];
extern const char kResultTooLargeMessage[];
extern const char kIpsNoticeLine[];
// --- --apply ---
extern const char kLinkRefusedMessage[];
extern const char kNotFileRefusedMessage[];
extern const char kAppliedLine[];
// --- --show ---
extern const char kShowBpsLine[];
extern const char kShowIpsLine[];
extern const char kShowIpsCutWhat[];
extern const char kShowMetadataLine[];
extern const char kShowNoMetadataLine[];
extern const char kShowFitsLine[];
// --- a stopped run's temporary file ---
extern const char kLeftTemporaryWarning[];
// --- the change list ---
extern const char kChangesLine[];
extern const char kNoChangesLine[];
extern const char kMoreChangesLine[];

#endif
