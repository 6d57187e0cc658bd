// The device behind the screen and the keyboard: the controlling terminal,
// or standard error and standard input when the process has none.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "posix_host.h"

namespace {

int terminalFd = -1;
bool modesSaved = false;
termios originalModes;
termios keyModes;
volatile sig_atomic_t keyModeOn = 0;

}  // namespace

void posix_host::openTerminal() {
  terminalFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminalFd >= 0 && !isatty(terminalFd)) {
    close(terminalFd);
    terminalFd = -1;
  }
}

int posix_host::screenFd() { return terminalFd >= 0 ? terminalFd : STDERR_FILENO; }
int posix_host::keyboardFd() { return terminalFd >= 0 ? terminalFd : STDIN_FILENO; }
bool posix_host::haveTerminal() { return terminalFd >= 0; }

void posix_host::enterKeyMode(bool onlyInForeground) {
  if (terminalFd < 0 || keyModeOn) return;
  // A background process that changed the modes would be stopped for it.
  if (onlyInForeground && tcgetpgrp(terminalFd) != getpgrp()) return;
  sigset_t saved;
  blockHandledSignals(saved);
  if (!modesSaved) {
    if (tcgetattr(terminalFd, &originalModes) == 0) {
      modesSaved = true;
      keyModes = originalModes;
      // Every key reaches the program as typed (Enter as CR, Ctrl-S and Ctrl-V
      // as bytes); Ctrl-C, Ctrl-\ and Ctrl-Z keep raising their signals.
      keyModes.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
      keyModes.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
      // LF moves one line down and stays in its column, as the BIOS teletype.
      keyModes.c_oflag &= ~OPOST;
      keyModes.c_cc[VMIN] = 1;
      keyModes.c_cc[VTIME] = 0;
    }
  }
  if (modesSaved && tcsetattr(terminalFd, TCSANOW, &keyModes) == 0) keyModeOn = 1;
  restoreSignalMask(saved);
}

bool posix_host::restoreTerminal() {
  if (!keyModeOn) return false;
  keyModeOn = 0;
  tcsetattr(terminalFd, TCSANOW, &originalModes);
  return true;
}
