// The keyboard: the answers that the page gives ahead, one a line, read as
// the Linux host reads a pipe (the shared host takes each line's first byte
// as a key); after the last line no key can come.
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "web_host.h"

namespace {

const uint8_t* keys = nullptr;
uint32_t keysLength = 0, keysRead = 0;

}  // namespace

// The answers, bytes of a block of webAllocate.
WEB_EXPORT(webSetKeys) void webSetKeys(const uint8_t* bytes, uint32_t length) {
  keys = bytes;
  keysLength = length;
  keysRead = 0;
}

bool host::keyboardIsTerminal() { return false; }

// The keyboard is no terminal: no mode to set, no hang-up to wait for.
void host::awaitKey(bool /*awaiting*/) {}
bool host::findKeyboardModes() { return false; }
bool host::setKeyMode() { return false; }
void host::restoreKeyboardModes() {}

// All the answers are there at once: the rest of them, or -1 at their end.
int host::readKeyboard(uint8_t* buffer, size_t size, int /*timeoutMs*/) {
  if (keysRead >= keysLength) return -1;
  size_t n = keysLength - keysRead;
  if (n > size) n = size;
  for (size_t i = 0; i < n; ++i) buffer[i] = keys[keysRead + i];
  keysRead += static_cast<uint32_t>(n);
  return static_cast<int>(n);
}

uint8_t host::scanCodeOf(uint8_t character) { return shared_host::usScanCodeOf(character); }
