// The BIOS video services as the Linux host writes them off a terminal (the
// shared plain screen): UTF-8 glyphs, the four teletype controls, the
// positioned screens as their rows.  The bytes go to the JavaScript face in
// pieces; it joins them into the run's screen.
#include "platform/platform.h"
#include "platform/shared/plain_screen.h"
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

void shared_host::putScreenBytes(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (used == sizeof buffer) sendBuffer();
    buffer[used++] = bytes[i];
  }
}

void web_host::flushScreen() {
  shared_host::plainFlushPage();
  sendBuffer();
}

void biosTeletype(uint8_t character) { shared_host::plainTeletype(character); }

void biosSetCursor(uint8_t row, uint8_t column) { shared_host::plainSetCursor(row, column); }

void biosWriteCharacter(uint8_t character, uint8_t /*attribute*/) {
  shared_host::plainWriteCharacter(character);
}
