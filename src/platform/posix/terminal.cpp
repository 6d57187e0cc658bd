// The standard streams as the screen and the keyboard, and the keyboard's
// terminal modes.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

namespace {

bool screenTerminal = false;
bool keyboardTerminal = false;

// Standard output and standard error where they are regular files.
struct StreamFile {
  bool isFile;
  dev_t device;
  ino_t inode;
};
StreamFile outputFile = {false, 0, 0}, errorFile = {false, 0, 0};

StreamFile streamFile(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {false, 0, 0};
  return {true, st.st_dev, st.st_ino};
}

bool isStreamFile(const StreamFile& f, const struct stat& st) {
  return f.isFile && f.device == st.st_dev && f.inode == st.st_ino;
}

// The modes found, given back after key mode.
termios originalModes;

}  // namespace

void posix_host::openStandardStreams() {
  // A descriptor left closed would be taken by the first file the run opens,
  // and the screen would write into it or the keys come out of it.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  screenTerminal = isatty(STDOUT_FILENO) == 1;
  keyboardTerminal = isatty(STDIN_FILENO) == 1;
  outputFile = streamFile(STDOUT_FILENO);
  errorFile = streamFile(STDERR_FILENO);
}

bool host::screenIsHeld() { return outputFile.isFile; }

void posix_host::refuseScreenFile(const struct stat& st, const char* name) {
  shared_host::refuseScreenFile(isStreamFile(outputFile, st), isStreamFile(errorFile, st), name);
}

bool host::screenIsTerminal() { return screenTerminal; }
bool host::keyboardIsTerminal() { return keyboardTerminal; }

bool host::findKeyboardModes() { return tcgetattr(STDIN_FILENO, &originalModes) == 0; }

bool host::setKeyMode() {
  termios keyModes = originalModes;
  // Every key reaches the program as typed (Enter as CR, Ctrl-S and Ctrl-V
  // as bytes); Ctrl-C, Ctrl-\ and Ctrl-Z keep raising their signals.
  keyModes.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  keyModes.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  keyModes.c_cc[VMIN] = 1;
  keyModes.c_cc[VTIME] = 0;
  // TCSANOW: keys typed ahead stay to be read, as in the PC's key buffer.
  return tcsetattr(STDIN_FILENO, TCSANOW, &keyModes) == 0;
}

// Async-signal-safe: tcsetattr(3) only.
void host::restoreKeyboardModes() { tcsetattr(STDIN_FILENO, TCSANOW, &originalModes); }
