#include "textform/recognition.h"

#include "cmdline/options.h"
#include "frame/console.h"
#include "frame/exits.h"
#include "textform/decoder.h"
#include "textform/header_line.h"
#include "textform/textform_messages.h"

namespace {

bool versionIsKnown(const ProbeArea& probe) {
  for (uint16_t i = 0; i < kVersionSize; ++i) {
    if (probe.bytes[kVersionOffset + i] != '0') return false;
  }
  return true;
}

// The file's header line becomes the run's, and its escape characters and
// line length replace those typed.
void adoptHeaderLine(const ProbeArea& probe) {
  for (uint16_t i = 0; i < kHeaderLineSize; ++i) headerLine.bytes[i] = probe.bytes[i];
  settings.caratCharacter = headerLine.bytes[kCaratOffset];
  settings.plusCharacter = headerLine.bytes[kPlusOffset];
  settings.hashCharacter = headerLine.bytes[kHashOffset];
  uint8_t lineLength = headerLine.bytes[kLineLengthOffset];
  settings.lineLength = lineLength == ' ' ? 0 : lineLength;
}

}  // namespace

void recognizeTextForm(uint16_t inputHandle, const ProbeArea& probe) {
  if (probe.count < kHeaderLineSize) failWithMessage(kShortFileMessage);
  if (!versionIsKnown(probe)) failWithMessage(kVersionMessage);
  adoptHeaderLine(probe);
  if (headerCheckCharacter(headerLine) != headerLine.bytes[kCheckOffset]) {
    printText(kHeaderWarning);
    if (!askYesNo()) failWithMessage(kNoAbortingLine);
    printText(kYesConvertingLine);
  }
  if (settings.optionCount != 0) {
    printText(kOptionsWarning);
    // Declining here is no failure: the file is sound, the options were not.
    if (!askYesNo()) exitWithMessage(kNoAbortingLine);
    printText(kYesConvertingLine);
  }
  decodeTextForm(inputHandle);
}
