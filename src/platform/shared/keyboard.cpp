// The BIOS keyboard service (int 16h function 00h) over the host's
// keyboard: a terminal's keys as the host reads them; from a pipe or a file
// each line is one key, its first byte, as a Unix program reads its answers.
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/messages.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

// Whether the keyboard's modes have been found (as key mode is first
// entered), and whether key mode is on now.
bool modesFound = false;
volatile int keyModeOn = 0;

uint16_t lineKey() {
  const int b = shared_host::nextKeyboardByte(-1);
  if (b < 0) shared_host::noKeyCanCome();
  for (int rest = b; rest != '\n' && rest >= 0;) rest = shared_host::nextKeyboardByte(-1);
  return shared_host::byteKey(static_cast<uint8_t>(b));
}

}  // namespace

// Key mode is on only while a key is awaited; the modes found as it was
// first entered are the ones given back.
void shared_host::enterKeyMode() {
  if (!host::keyboardIsTerminal() || keyModeOn) return;
  host::holdSignals();
  if (!modesFound) modesFound = host::findKeyboardModes();
  if (modesFound && host::setKeyMode()) keyModeOn = 1;
  host::releaseSignals();
}

bool shared_host::leaveKeyMode() {
  if (__atomic_exchange_n(&keyModeOn, 0, __ATOMIC_SEQ_CST) == 0) return false;
  host::restoreKeyboardModes();
  return true;
}

void shared_host::noKeyCanCome() { endWithText(host_messages::kNoKeyCanCome); }

uint16_t shared_host::byteKey(uint8_t c) {
  return static_cast<uint16_t>(((c < 0x80 ? host::scanCodeOf(c) : 0) << 8) | c);
}

uint16_t biosReadKey() {
  host::awaitKey(true);
  uint16_t k;
  if (!host::keyboardIsTerminal()) {
    shared_host::flushScreen();
    k = lineKey();
  } else {
    // Key mode is on before the question shows, so an answer typed as soon
    // as it is seen does not appear on the screen.
    shared_host::enterKeyMode();
    shared_host::flushScreen();
    k = host::console() != nullptr ? host::console()->key() : shared_host::terminalKey();
    shared_host::leaveKeyMode();
  }
  host::awaitKey(false);
  return k;
}
