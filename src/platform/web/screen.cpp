// The screen as the Linux host writes it off a terminal: the page is never
// a terminal, so the shared plain screen writes every byte (UTF-8 glyphs,
// the four teletype controls, the positioned screens as their rows).  The
// shared host's buffer goes to the JavaScript face in pieces; it joins them
// into the run's screen.
#include "platform/shared/host_adapter.h"
#include "web_host.h"

WEB_IMPORT(screenOut) void screenOut(const char* bytes, uint32_t count);

bool host::screenIsTerminal() { return false; }
bool host::screenIsHeld() { return false; }

// One thread, no signals: nothing to hold.
void host::lockScreen() {}
void host::unlockScreen() {}
void host::holdSignals() {}
void host::releaseSignals() {}

// No console: the screen and the keyboard are no terminals either.
const host::Console* host::console() { return nullptr; }

void host::writeScreen(ScreenStream /*stream*/, const char* bytes, size_t count) {
  screenOut(bytes, static_cast<uint32_t>(count));
}
