// The keyboard on standard input: bytes as the terminal or the pipe sends
// them.  The shared host turns a terminal's bytes into the PC's keys
// (terminal_keys.cpp) and takes a pipe's or a file's lines as keys.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

namespace {

// Waits up to `timeoutMs` (forever when negative) for input; false when none
// came, or when the terminal hung up.  SIGHUP is let through only inside this
// wait (see setAwaitingKey), so the hang-up is either seen by the check before
// it or interrupts it: the read after it never waits.
bool waitForInput(int fd, int timeoutMs) {
  sigset_t during;
  sigprocmask(SIG_SETMASK, nullptr, &during);
  sigdelset(&during, SIGHUP);
  for (;;) {
    if (posix_host::keyboardHungUp()) return false;
    pollfd p = {fd, POLLIN, 0};
    timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    int n = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &during);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return true;  // let the read report it
  }
}

}  // namespace

int host::readKeyboard(uint8_t* buffer, size_t size, int timeoutMs) {
  const int fd = STDIN_FILENO;
  for (;;) {
    if (posix_host::keyboardHungUp()) return -1;  // the terminal hung up while a key was awaited
    if (!waitForInput(fd, timeoutMs)) {
      if (posix_host::keyboardHungUp()) continue;
      return 0;
    }
    ssize_t n = read(fd, buffer, size);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A non-blocking descriptor that poll took for ready: wait once more.
      if (!waitForInput(fd, timeoutMs) && !posix_host::keyboardHungUp()) return 0;
      if (timeoutMs >= 0 && !posix_host::keyboardHungUp()) return 0;
      continue;
    }
    return -1;  // end of input, or the terminal hung up (EIO)
  }
}

// The PC key of the US layout that gives an ASCII byte.
uint8_t host::scanCodeOf(uint8_t c) { return shared_host::usScanCodeOf(c); }

void host::awaitKey(bool awaiting) { posix_host::setAwaitingKey(awaiting); }
