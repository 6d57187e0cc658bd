// The messages of the commands, all in one place.  Each is a format: %s a
// name or text, %u a count; the manual quotes them as they come out.
#ifndef MIRZEL_COMMANDS_COMMAND_MESSAGES_H
#define MIRZEL_COMMANDS_COMMAND_MESSAGES_H

// --- arguments ---
extern const char kUsageMessage[];
// The extern matters for the definitions too: a const array at namespace scope is otherwise local
// to its source file, so command_messages.cpp has to include this header for the other files to
// link. The bounds are left open, so sizeof does not work on these names here.
extern const char kBadTextMessage[];
extern const char kBadOffsetMessage[];
extern const char kUnknownArgumentMessage[];
// --- reading ---
extern const char kFileErrorMessage[];
// In --check this comes only after showDamage has found no known damage, since a byte order mark
// in front also hides the header line.
extern const char kNotTextFormMessage[];
extern const char kFormFailsMessage[];
// --- --check ---
extern const char kRecordLine[];
extern const char kNoLengthRecordLine[];
extern const char kHeaderChangedLine[];
extern const char kBodyFitsLine[];
extern const char kBodyMismatchLine[];
extern const char kBodyNoLengthLine[];
extern const char kBodyStopsLine[];
extern const char kBodyEndsInEscapeLine[];
extern const char kShortFormLine[];
extern const char kVersionLine[];
// showDamage picks this one only when editRepair has really made the repaired bytes; any other
// answer with damage gives kDamageRefusedLine and its reason.
extern const char kDamageRepairableLine[];
extern const char kDamageRefusedLine[];
extern const char kSameAsFileLine[];
// Not a failure: showChanges prints it and returns, and the exit code of --check still depends on
// the form alone.
extern const char kNoFileLine[];
extern const char kChangeLine[];
extern const char kChangesCountLine[];
// --- damage ---
extern const char kBomDamage[];
extern const char kLatin1Damage[];
extern const char kCp437Damage[];
extern const char kLineFeedDamage[];
extern const char kBlanksDamage[];
extern const char kFinalDamage[];
extern const char kSomeLineEndsReason[];
extern const char kCheckCharacterReason[];
extern const char kStillFailsReason[];
extern const char kEitherEncodingReason[];
// --- --repair ---
extern const char kRepairedMessage[];
extern const char kNothingToRepairMessage[];
extern const char kNoKnownDamageMessage[];
extern const char kNotRepairedMessage[];
extern const char kBackupLine[];
extern const char kBackupTakenMessage[];
extern const char kChangedMessage[];
extern const char kNotReplacedMessage[];
// --- --strings, --find ---
extern const char kStringLine[];
extern const char kStringsStopLine[];
extern const char kFoundLine[];
extern const char kNotFoundMessage[];
// --- --replace ---
extern const char kSeveralPlacesMessage[];
extern const char kNotAtMessage[];
extern const char kReplacedMessage[];
extern const char kBlanksWhat[];
extern const char kNulsWhat[];
extern const char kSpareWhat[];
extern const char kWasLine[];
extern const char kNowLine[];
extern const char kAlreadyThereMessage[];
extern const char kHoldsEndMessage[];
extern const char kNoRoomMessage[];
extern const char kNothingToReplaceMessage[];
// --- the hint after a failure ---
extern const char kRepairHint[];
extern const char kLengthHint[];

#endif
