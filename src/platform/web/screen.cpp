// The screen as the Linux host writes it off a terminal: the page is never
// a terminal, so the shared plain screen writes every byte (UTF-8 glyphs,
// the four teletype controls, the positioned screens as their rows).  The
// bytes go to the JavaScript face in pieces; it joins them into the run's
// screen.
#include "platform/shared/host_adapter.h"
#include "platform/shared/plain_screen.h"
#include "platform/shared/shared_host.h"
#include "web_host.h"

WEB_IMPORT(screenOut) void screenOut(const char* bytes, uint32_t count);

namespace {

char buffer[4096];
uint32_t used = 0;

void sendBuffer() {
  if (used > 0) screenOut(buffer, used);
  used = 0;
}

}  // namespace

bool host::screenIsTerminal() { return false; }

// One thread: nothing to hold.
void host::lockScreen() {}
void host::unlockScreen() {}

// Never called: the screen is no terminal.
void host::terminalTeletype(uint8_t character) { shared_host::terminalTeletype(character); }
void host::terminalSetCursor(uint8_t row, uint8_t column) { shared_host::terminalSetCursor(row, column); }
void host::terminalWriteCharacter(uint8_t character) { shared_host::terminalWriteCharacter(character); }

void host::putScreenBytes(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (used == sizeof buffer) sendBuffer();
    buffer[used++] = bytes[i];
  }
}

void host::flushScreen() {
  shared_host::plainFlushPage();
  sendBuffer();
}

void host::finishScreen() { flushScreen(); }
