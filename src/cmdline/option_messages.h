// The option parser's messages; every line ends with CR LF.
#ifndef MIRZEL_CMDLINE_OPTION_MESSAGES_H
#define MIRZEL_CMDLINE_OPTION_MESSAGES_H

// The option readers hand these texts to failWithMessage, which prints up to the NUL and ends the
// run; the arrays have no size here, so sizeof cannot be applied to them.
extern const char kRMessage[];
extern const char kNameTwiceMessage[];
extern const char kFMessage[];
extern const char kCaratMessage[];
extern const char kCaratRangeMessage[];
extern const char kCaratRangeMessageLastLine[];
extern const char kEMessage[];
extern const char kEPathMessage[];
extern const char kPlusRangeMessage[];
extern const char kPlusRangeMessageLastLine[];
extern const char kHashMessage[];
extern const char kLMessage[];
extern const char kLMessageLastLine[];
extern const char kUnknownOptionMessage[];

#endif
