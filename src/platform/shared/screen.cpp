// The BIOS video services (int 10h 0Eh, 02h, 09h): the host's console, or
// a terminal of escape sequences, else the plain screen of a file or a pipe.
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/plain_screen.h"
#include "platform/shared/shared_host.h"

namespace {

struct Held {
  Held() { host::lockScreen(); }
  ~Held() { host::unlockScreen(); }
};

}  // namespace

void biosTeletype(uint8_t character) {
  Held held;
  if (!host::screenIsTerminal()) shared_host::plainTeletype(character);
  else if (host::console() != nullptr) host::console()->teletype(character);
  else shared_host::terminalTeletype(character);
}

void biosSetCursor(uint8_t row, uint8_t column) {
  Held held;
  if (!host::screenIsTerminal()) shared_host::plainSetCursor(row, column);
  else if (host::console() != nullptr) host::console()->setCursor(row, column);
  else shared_host::terminalSetCursor(row, column);
}

// Attribute 7, the only one the program writes, is the terminal's normal
// rendition.
void biosWriteCharacter(uint8_t character, uint8_t /*attribute*/) {
  Held held;
  if (!host::screenIsTerminal()) shared_host::plainWriteCharacter(character);
  else if (host::console() != nullptr) host::console()->writeCharacter(character);
  else shared_host::terminalWriteCharacter(character);
}
