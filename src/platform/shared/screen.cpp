// The BIOS video services (int 10h 0Eh, 02h, 09h): the host's terminal or
// console, else the plain screen of a file or a pipe.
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
  if (host::screenIsTerminal()) host::terminalTeletype(character);
  else shared_host::plainTeletype(character);
}

void biosSetCursor(uint8_t row, uint8_t column) {
  Held held;
  if (host::screenIsTerminal()) host::terminalSetCursor(row, column);
  else shared_host::plainSetCursor(row, column);
}

// Attribute 7, the only one the program writes, is the terminal's normal
// rendition.
void biosWriteCharacter(uint8_t character, uint8_t /*attribute*/) {
  Held held;
  if (host::screenIsTerminal()) host::terminalWriteCharacter(character);
  else shared_host::plainWriteCharacter(character);
}
