// The screen on standard output: a buffer that goes out through write(2).
// On a terminal the shared host writes the PC's screen into it
// (terminal_screen.cpp); anywhere else (a file, a pipe) the shared plain
// screen does, with no escape sequence at all.  A signal handler may write
// the buffer out at any moment; the normal path blocks the handled signals
// around it, so the screen needs no lock.
//
// A screen that is a regular file is held until the end of the run: the run
// may yet find that the file is its input or a result's file, and then
// writes nothing into it.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/shared/plain_screen.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

namespace {

const size_t kBufferSize = 32768;  // a converting run's whole screen, when held
const size_t kFlushSize = 4096;    // written out at this much when not held

char buffer[kBufferSize];
// Bytes of `buffer` in use.  A signal handler may write them out at any
// moment, so a byte is stored before it is counted.
volatile sig_atomic_t used = 0;

// Where the screen's bytes go: standard output, or after a refusal standard
// error or nowhere (-1).
volatile sig_atomic_t screenFd = STDOUT_FILENO;

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return;  // the screen is gone; what it would have shown is lost
    }
  }
}

void writeBuffer() {
  int savedErrno = errno;
  if (screenFd >= 0) writeAll(screenFd, buffer, static_cast<size_t>(used));
  used = 0;
  errno = savedErrno;
}

void writeOut() {
  shared_host::plainFlushPage();
  if (used == 0) return;
  sigset_t saved;
  posix_host::blockHandledSignals(saved);
  writeBuffer();
  posix_host::restoreSignalMask(saved);
}

void makeRoom() {
  const size_t size = posix_host::screenIsHeld() ? kBufferSize : kFlushSize;
  if (size - static_cast<size_t>(used) < shared_host::kLongestScreenPiece) writeOut();
}

void put(char c) {
  buffer[used] = c;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  used = used + 1;
}

}  // namespace

// A piece is never cut between two writes.
void host::putScreenBytes(const char* bytes, size_t count) {
  makeRoom();
  for (size_t i = 0; i < count; ++i) put(bytes[i]);
}

void host::flushScreen() {
  if (!posix_host::screenIsHeld()) writeOut();
}

void host::finishScreen() { writeOut(); }

void posix_host::redirectScreen(int fd) { screenFd = fd; }

void posix_host::flushScreenFromSignal() { writeBuffer(); }

void host::lockScreen() {}
void host::unlockScreen() {}

void host::terminalTeletype(uint8_t character) { shared_host::terminalTeletype(character); }

void host::terminalSetCursor(uint8_t row, uint8_t column) { shared_host::terminalSetCursor(row, column); }

void host::terminalWriteCharacter(uint8_t character) { shared_host::terminalWriteCharacter(character); }
