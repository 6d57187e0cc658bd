#include "textform/result_file.h"

#include "frame/console.h"
#include "frame/exits.h"
#include "platform/platform.h"
#include "textform/textform_messages.h"

namespace {

// Where the result stands: made and being written; complete but kept under
// its own name (its name is shown when the run ends); or done with.
enum class Stage : uint8_t { kWriting, kKept, kDone };

ResultPlace place;
Stage stage = Stage::kDone;

[[noreturn]] void refuseExisting() {
  printText(place.name);
  failWithMessage(kRefusalMessage);
}

// The result's own name, then the rest of the line.
void printTemporaryName(const char* before) {
  printText(before);
  printText(place.temporaryName);
  printText(".\r\n");
}

// What the name holds and what may be done with it: a free name is taken;
// a file there is asked about (Y: it may be replaced while it is unchanged)
// or, for kOnlyEmpty, refused unless it is empty.
void settleName(ResultAtName atName) {
  uint32_t length;
  uint16_t error;
  place.replaces = kReplacesNothing;
  place.found = kNoHandle;
  if (!dosFindResult(place, length, error)) {
    if (error == kFileNotFound) return;
    reportDosErrorFor(place.name, error);
  }
  if (atName == ResultAtName::kOnlyEmpty) {
    if (length != 0) refuseExisting();
    place.replaces = kReplacesEmpty;
    return;
  }
  printText(place.name);
  printText(kExistsQuestion);
  if (!askYesNo()) failWithMessage(kNotDeletedMessage);
  printText(kDeletingMessage);
  place.replaces = kReplacesAsked;
  // DOS deletes the file now; the other hosts replace it when the result is
  // complete.
  if (!dosClearResultName(place, error)) reportDosError(error);
}

// An empty file at a restored file's name: DOS deletes it now, while it is
// still empty; one that gained bytes meanwhile is refused.
void clearEmptyFile() {
  uint16_t error;
  if (place.replaces != kReplacesEmpty || dosClearResultName(place, error)) return;
  if (error == kFileNotEmpty) refuseExisting();
  reportDosErrorFor(place.name, error);
}

}  // namespace

uint16_t openResult(const char* name, ResultAtName atName) {
  place.name = name;
  place.temporaryName[0] = 0;
  stage = Stage::kDone;
  settleName(atName);
  clearEmptyFile();
  uint16_t error;
  if (!dosCreateResult(place, error)) reportDosErrorFor(name, error);
  stage = Stage::kWriting;
  setFailureStep(settleResultAfterFailure);
  return place.handle;
}

void placeResult(uint32_t written) {
  uint16_t error;
  uint32_t length;
  // Nothing has written into the result behind the run's back (the seek
  // also sends out writes that a host held back).
  if (!dosSeek(place.handle, kSeekFromEnd, 0, length, error)) reportDosError(error);
  if (length != written) {
    stage = Stage::kDone;
    printText(place.temporaryName);
    failWithMessage(kResultReplacedMessage);
  }
  if (!dosPlaceResult(place, error)) {
    if (error == kFileChanged && place.replaces == kReplacesEmpty) {
      discardResult();
      refuseExisting();  // the empty file gained bytes: it is kept
    }
    stage = Stage::kKept;
    printText(place.name);
    if (error == kFileExists) failWithMessage(kTakenMeanwhileMessage);
    if (error == kFileChanged) failWithMessage(kChangedWhileAskingMessage);
    printText("\r\n");
    reportDosError(error);
  }
  stage = Stage::kDone;
  // Before the success box: the file at the name is still the one made here,
  // holding what was written here and no more.
  if (dosSeek(place.handle, kSeekFromEnd, 0, length, error) && length == written &&
      dosIsSameFile(place.handle, place.name)) {
    return;
  }
  printText(place.name);
  failWithMessage(kResultReplacedMessage);
}

void discardResult() {
  uint16_t error;
  stage = Stage::kDone;
  dosDropResult(place, error);
}

void settleResultAfterFailure() {
  if (stage == Stage::kKept) printTemporaryName(kKeptResultLine);
  if (stage != Stage::kWriting) return;
  stage = Stage::kDone;
  uint16_t error;
  uint32_t length;
  // A seek that sends out held writes may fail (a full disk); the next one
  // tells the length that is there.
  bool known = dosSeek(place.handle, kSeekFromEnd, 0, length, error) ||
               dosSeek(place.handle, kSeekFromEnd, 0, length, error);
  if (known && length == 0) {
    dosDropResult(place, error);  // an empty part holds nothing to look at
    return;
  }
  // The part takes the name only where it is free: a file the user allowed
  // to replace stays whole.
  place.replaces = kReplacesNothing;
  if (dosPlaceResult(place, error)) return;
  printTemporaryName(kKeptPartLine);
}
