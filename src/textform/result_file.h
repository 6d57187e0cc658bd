// The converters' result file, from the look at its name to the success box:
// the name checks, the question, the making under a name of its own, the
// placing at its name and the check that the file there is the run's own.
// One result at a time; the record lives until the run ends.
#ifndef MIRZEL_TEXTFORM_RESULT_FILE_H
#define MIRZEL_TEXTFORM_RESULT_FILE_H

#include <stdint.h>

// What the result's name may hold when the run starts.
enum class ResultAtName : uint8_t {
  kAskBeforeReplacing,  // a file there is replaced after "Can I delete it?" and a Y
  kOnlyEmpty,           // an empty file there is replaced, any other is refused
};

// Looks at the result's name, asks or refuses where a file is there, and
// makes the result's file; returns its handle, open for writing.  Ends the
// run where the name cannot be had.  From here on a failure that ends the
// run settles the part written so far (settleResultAfterFailure).
uint16_t openResult(const char* name, ResultAtName atName);

// The result is complete, `written` bytes long: puts it at its name and
// returns only when the file at the name is the run's own, that long.
// The handle stays open.
void placeResult(uint32_t written);

// Removes the run's own result, placed or not (a restored file whose length
// does not match its header line).
void discardResult();

// Set as the failure step of the exits: a part of bytes takes the result's
// free name; one of no bytes is removed; where the name is taken, the part
// stays under its own name, which is shown.
void settleResultAfterFailure();

#endif
