// Messages of the text form conversions.
#ifndef MIRZEL_TEXTFORM_TEXTFORM_MESSAGES_H
#define MIRZEL_TEXTFORM_TEXTFORM_MESSAGES_H

// Declares the texts that the encoder, recognition and decoder print, whole or joined to a file
// name. A const array is private to its source file by default in C++; the extern seen here before
// the definitions gives the program one shared copy. The bounds are not given, so sizeof cannot be
// used on them and the closing zero marks the end.
extern const char kTooBigMessage[];
extern const char kExistsQuestion[];
extern const char kNotDeletedMessage[];
extern const char kDeletingMessage[];
extern const char kTextFormMadeBox[];
extern const char kSameFileMessage[];
extern const char kAmbiguousPlusMessage[];
extern const char kAmbiguousHashMessage[];
extern const char kAmbiguousMarkAdvice[];
extern const char kShortFileMessage[];
extern const char kVersionMessage[];
extern const char kHeaderWarning[];
extern const char kOptionsWarning[];
extern const char kRefusalMessage[];
extern const char kLengthMessage[];
extern const char kYesConvertingLine[];
extern const char kNoAbortingLine[];
extern const char kMissingAfterCaratMessage[];
extern const char kMissingAfterPlusMessage[];
extern const char kMissingAfterHashMessage[];
extern const char kMissingLineFeedMessage[];
extern const char kUnknownCodeMessage[];
extern const char kBadExtensionMessage[];
extern const char kControlCodeNameMessage[];
extern const char kResultReplacedMessage[];
extern const char kSoftwareMadeBox[];
// Has no CR LF, like the two kept lines below, because more text continues the screen line.
extern const char kTakenMeanwhileMessage[];
extern const char kChangedWhileAskingMessage[];
extern const char kKeptResultLine[];
extern const char kKeptPartLine[];

#endif
