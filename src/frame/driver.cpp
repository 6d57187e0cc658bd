#include "frame/driver.h"

#include "cmdline/options.h"
#include "frame/banner.h"
#include "frame/console.h"
#include "frame/exits.h"
#include "frame/frame_messages.h"
#include "platform/platform.h"
#include "textform/encoder.h"
#include "textform/header_line.h"
#include "textform/recognition.h"

namespace {

ProbeArea probeArea;
uint16_t inputHandle;  // the named file, open read only

// Returns the command tail, fetched right after the banner so that a host
// that cannot pass it faithfully refuses before anything else runs.
const uint8_t* startUp() {
  printText(kBanner);
  if (!bannerIsIntact()) failWithMessage(kIllegallyModifiedMessage);
  const uint8_t* tail = dosCommandTail();
  // DOS 1 knows none of the services below; it gets the one ending it has.
  if (dosVersionMajor() < 2) {
    printText(kDosVersionMessage);
    dosTerminateVersion1();
  }
  uint16_t error;
  if (!dosShrinkToImage(error)) reportDosError(error);
  if (!dosAllocateWorkBuffer(error)) {
    if (error == kNotEnoughMemory) failWithMessage(kNotEnoughMemoryMessage);
    reportDosError(error);
  }
  return tail;
}

// The checks after the last option; only the first that fails is reported.
void checkSettings() {
  if (fileName.typedName[0] == 0) failWithMessage(kNoFileNameMessage);
  if (settings.plusCharacter == settings.hashCharacter) failWithMessage(kPlusEqualsHashMessage);
  if (settings.plusCharacter == settings.caratCharacter) failWithMessage(kPlusEqualsCaratMessage);
  if (settings.caratCharacter == settings.hashCharacter) failWithMessage(kCaratEqualsHashMessage);
}

void openAndProbe() {
  uint16_t error;
  if (!dosOpenRead(fileName.typedName, inputHandle, error)) {
    printText(fileName.typedName);
    reportDosError(error);
  }
  if (!dosRead(inputHandle, probeArea.bytes, kProbeSize, probeArea.count, error)) {
    reportDosError(error);
  }
  if (probeArea.count == 0) failWithMessage(kZeroLengthMessage);
}

bool probeHasMagic() {
  if (probeArea.count < kMagicSize) return false;
  for (uint16_t i = 0; i < kMagicSize; ++i) {
    if (probeArea.bytes[kMagicOffset + i] != kMagic[i]) return false;
  }
  return true;
}

}  // namespace

void runMirzel() {
  // The records start here: parseOptions sets the settings and the file
  // name to their defaults, the converters fill the header line before they
  // read it, and nothing is echoed before the command tail is known.
  setEchoedCommandTail(nullptr);
  setFailureStep(nullptr);
  const uint8_t* tail = startUp();
  setEchoedCommandTail(tail);
  parseOptions(tail);
  checkSettings();
  openAndProbe();
  if (probeHasMagic()) recognizeTextForm(inputHandle, probeArea);
  encodeFile(inputHandle);
}
