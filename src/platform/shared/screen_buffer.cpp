// The bytes for the screen (a terminal's escape sequences and glyphs, a
// console's UTF-16 units, or the plain screen's text), held in one buffer
// and written out through host::writeScreen: at 4 KB, before a key is read,
// and at the end.  A screen that is a regular file is held until the end of
// the run: the run may yet find that the file is its input or a result's
// file, and then writes nothing into it.
//
// A host's signal handler may write the buffer out at any moment
// (writeScreenFromSignal), so a byte is stored before it is counted, and
// every other write-out holds the host's signals off around it; a host whose
// Ctrl-C handler runs in another thread holds the screen's lock around every
// call here (host::lockScreen).
#include "platform/shared/host_adapter.h"
#include "platform/shared/messages.h"
#include "platform/shared/plain_screen.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

const size_t kBufferSize = 32768;  // a converting run's whole screen, when held
const size_t kFlushSize = 4096;    // written out at this much when not held

alignas(uint16_t) char buffer[kBufferSize];  // aligned for a console's units
// Bytes of `buffer` in use.
volatile unsigned used = 0;

// Where the screen's bytes go: standard output, or after a refusal standard
// error or nowhere.
enum Target { kOutput, kError, kNowhere };
volatile int target = kOutput;

struct Held {
  Held() { host::lockScreen(); }
  ~Held() { host::unlockScreen(); }
};

void writeBuffer() {
  if (target != kNowhere) {
    const host::ScreenStream stream =
        target == kError ? host::ScreenStream::kError : host::ScreenStream::kOutput;
    host::writeScreen(stream, buffer, used);
  }
  used = 0;
}

void writeOut() {
  shared_host::plainFlushPage();
  if (used == 0) return;
  host::holdSignals();
  writeBuffer();
  host::releaseSignals();
}

}  // namespace

// A piece is never cut between two writes.
void shared_host::putScreenBytes(const char* bytes, size_t count) {
  const size_t size = host::screenIsHeld() ? kBufferSize : kFlushSize;
  if (size - used < kLongestScreenPiece) writeOut();
  for (size_t i = 0; i < count; ++i) {
    buffer[used] = bytes[i];
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    used = used + 1;
  }
}

void shared_host::flushScreen() {
  Held held;
  if (!host::screenIsHeld()) writeOut();
}

void shared_host::finishScreen() {
  Held held;
  writeOut();
}

void shared_host::writeScreenNow() { writeOut(); }

void shared_host::writeScreenFromSignal() { writeBuffer(); }

void shared_host::refuseScreenFile(bool output, bool error, const char* name) {
  if (!output && !error) return;
  if (output) {
    Held held;
    target = error ? kNowhere : kError;
  }
  showText(name);
  endWithText(host_messages::kScreenIsFile);
}
