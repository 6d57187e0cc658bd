// Signals: whatever ends or stops the process first writes out the screen
// and gives the terminal back its modes.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/shared/shared_host.h"
#include "posix_host.h"

namespace {

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t handledSignals;

void unblock(int signalNumber) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signalNumber);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
}

// Set while a key is awaited: a hang-up then is the end of keyboard input,
// which the key read reports, not a signal that ends the run.
volatile sig_atomic_t awaitingKey = 0;
volatile sig_atomic_t hungUp = 0;

// The run's temporary result file; `temporaryKept` is set only once the
// path is whole.
char temporaryPath[PATH_MAX];
volatile sig_atomic_t temporaryKept = 0;

// Ends the process as the signal would have, so the parent sees it.
void onEndingSignal(int signalNumber) {
  if (signalNumber == SIGHUP && awaitingKey) {
    hungUp = 1;  // the read it interrupts fails with EINTR and sees this
    return;
  }
  if (temporaryKept) unlink(temporaryPath);
  shared_host::writeScreenFromSignal();
  shared_host::leaveKeyMode();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
  unblock(signalNumber);
  _exit(128 + signalNumber);
}

void onStopSignal(int);

void install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = handledSignals;
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it was; key mode returns
// when the process is continued.
void onStopSignal(int) {
  int savedErrno = errno;
  // A held screen stays held: the run may yet refuse to write into its file.
  if (!host::screenIsHeld()) shared_host::writeScreenFromSignal();
  bool keyModeWasOn = shared_host::leaveKeyMode();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  unblock(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onStopSignal, SA_RESTART);
  if (keyModeWasOn) shared_host::enterKeyMode();
  errno = savedErrno;
}

// A signal that was ignored when the process started stays ignored (nohup,
// background jobs of a non-interactive shell).
bool ignoredAtStart(int signalNumber) {
  struct sigaction current;
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Read leases: the signal that breaks one comes with the file descriptor
// (F_SETSIG); the lease is given back at once and the descriptor noted.
const int kLeaseSignal = SIGIO;
const int kLeases = 4;
volatile sig_atomic_t brokenLeases[kLeases] = {-1, -1, -1, -1};
volatile sig_atomic_t leasedFiles[kLeases] = {-1, -1, -1, -1};

// A signal that names no leased descriptor (an emulator may lose si_fd)
// gives back every lease: the writer is never held.
void onLeaseBreak(int, siginfo_t* info, void*) {
  const int savedErrno = errno;
  bool named = false;
  for (int i = 0; i < kLeases; ++i) named = named || (leasedFiles[i] >= 0 && leasedFiles[i] == info->si_fd);
  for (int i = 0; i < kLeases; ++i) {
    const int fd = leasedFiles[i];
    if (fd < 0 || (named && fd != info->si_fd)) continue;
    fcntl(fd, F_SETLEASE, F_UNLCK);
    brokenLeases[i] = fd;
  }
  errno = savedErrno;
}

}  // namespace

void posix_host::noteTemporaryFile(const char* path) {
  temporaryKept = 0;
  const size_t n = strlen(path);
  if (n >= sizeof temporaryPath) return;
  memcpy(temporaryPath, path, n + 1);
  temporaryKept = 1;
}

void posix_host::forgetTemporaryFile() { temporaryKept = 0; }

bool posix_host::takeReadLease(int fd) {
  int slot = -1;
  for (int i = 0; i < kLeases; ++i)
    if (leasedFiles[i] < 0) slot = i;
  if (slot < 0) return false;
  // The handler comes first: a break that comes at once is not lost.
  struct sigaction action = {};
  action.sa_sigaction = onLeaseBreak;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(kLeaseSignal, &action, nullptr);
  brokenLeases[slot] = -1;
  leasedFiles[slot] = fd;
  if (fcntl(fd, F_SETSIG, kLeaseSignal) == 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return true;
  leasedFiles[slot] = -1;
  return false;
}

bool posix_host::leaseBroken(int fd) {
  for (int i = 0; i < kLeases; ++i)
    if (leasedFiles[i] == fd && brokenLeases[i] == fd) return true;
  return false;
}

void posix_host::forgetLease(int fd) {
  for (int i = 0; i < kLeases; ++i) {
    if (leasedFiles[i] != fd) continue;
    leasedFiles[i] = -1;
    brokenLeases[i] = -1;
    fcntl(fd, F_SETLEASE, F_UNLCK);
  }
}

void posix_host::installSignalHandlers() {
  sigemptyset(&handledSignals);
  for (int s : kEndingSignals) sigaddset(&handledSignals, s);
  sigaddset(&handledSignals, SIGTSTP);
  for (int s : kEndingSignals) {
    if (!ignoredAtStart(s)) install(s, onEndingSignal, 0);
  }
  if (!ignoredAtStart(SIGTSTP)) install(SIGTSTP, onStopSignal, SA_RESTART);
  // A screen that went away (standard output a closed pipe) loses the output,
  // not the conversion.
  signal(SIGPIPE, SIG_IGN);
  // A write past the file size limit fails with EFBIG, as a full disk does,
  // instead of ending the run unseen.
  signal(SIGXFSZ, SIG_IGN);
}

// While a key is awaited SIGHUP stays blocked except inside the key read's
// wait (keyboard.cpp), so a hang-up between its check and the wait is not
// lost to a read that would then wait forever.
void posix_host::setAwaitingKey(bool awaiting) {
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  if (awaiting) {
    awaitingKey = 1;
    sigprocmask(SIG_BLOCK, &hangUp, nullptr);
  } else {
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);  // one held back is seen while still awaited
    awaitingKey = 0;
  }
}
bool posix_host::keyboardHungUp() { return hungUp != 0; }

void posix_host::blockHandledSignals(sigset_t& saved) {
  sigprocmask(SIG_BLOCK, &handledSignals, &saved);
}

void posix_host::restoreSignalMask(const sigset_t& saved) {
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}
