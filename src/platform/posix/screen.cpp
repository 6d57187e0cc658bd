// The screen on standard output: the shared host's buffer goes out through
// write(2).  On a terminal the shared host writes the PC's screen into it
// (terminal_screen.cpp); anywhere else (a file, a pipe) the shared plain
// screen does, with no escape sequence at all.  A signal handler may write
// the buffer out at any moment; each other write-out blocks the handled
// signals around it, so the screen needs no lock.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/platform.h"
#include "posix_host.h"

namespace {

// The signal mask found by holdSignals, given back by releaseSignals.
sigset_t savedMask;

}  // namespace

// Async-signal-safe: write(2) and poll(2) only, errno kept.
void host::writeScreen(ScreenStream stream, const char* data, size_t size) {
  const int savedErrno = errno;
  const int fd = stream == ScreenStream::kError ? STDERR_FILENO : STDOUT_FILENO;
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
      break;  // the screen is gone; what it would have shown is lost
    }
  }
  errno = savedErrno;
}

void host::holdSignals() { posix_host::blockHandledSignals(savedMask); }
void host::releaseSignals() { posix_host::restoreSignalMask(savedMask); }

void host::lockScreen() {}
void host::unlockScreen() {}

// A terminal takes escape sequences and sends bytes.
const host::Console* host::console() { return nullptr; }
