#include "frame/exits.h"

#include "frame/console.h"
#include "platform/platform.h"

namespace {
const uint8_t* echoedTail = nullptr;
void (*failureStep)() = nullptr;
}

const char* failureMessage = nullptr;
void setFailureStep(void (*step)()) { failureStep = step; }

void setEchoedCommandTail(const uint8_t* tail) { echoedTail = tail; }

void exitWithMessage(const char* text) {
  failureStep = nullptr;
  printText(text);
  dosTerminate(0);
}

void exitQuietly() {
  failureStep = nullptr;
  dosTerminate(0);
}

void failWithMessage(const char* text, const uint8_t* failurePoint) {
  if (failurePoint != nullptr && echoedTail != nullptr) {
    // The echo is teletype output like any text, and a NUL ends it early.
    for (const uint8_t* p = echoedTail; p < failurePoint && *p != 0; ++p) {
      biosTeletype(*p);
    }
    printText("\r\n");
  }
  printText(text);
  failureMessage = text;
  void (*step)() = failureStep;
  failureStep = nullptr;  // a failure inside the step ends the run at once
  if (step != nullptr) step();
  dosTerminate(1);
}

void reportDosError(uint16_t code) { failWithMessage(dosErrorMessage(code)); }

void reportDosErrorFor(const char* name, uint16_t code) {
  printText(name);
  printText("\r\n");
  reportDosError(code);
}
