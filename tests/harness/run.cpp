#include "harness/run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "harness/cp437.h"
#include "harness/screen.h"

namespace mirzel_test {

namespace keys {
const char* const kF[13] = {
    "",         "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",
    "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
};
}  // namespace keys

Step after(const std::string& cp437Text, const std::string& k) {
  Step s;
  s.waitText = cp437Text;
  s.keys = k;
  return s;
}

Step whenWaiting(const std::string& k) {
  Step s;
  s.waitRead = true;
  s.keys = k;
  return s;
}

Step signalAfter(const std::string& cp437Text, int signal) {
  Step s;
  s.waitText = cp437Text;
  s.waitRead = cp437Text.empty();
  s.signal = signal;
  return s;
}

namespace {

// MIRZEL_TEST_BINARY split at spaces.
std::vector<std::string> testBinaryWords() {
  std::vector<std::string> words;
  if (const char* command = std::getenv("MIRZEL_TEST_BINARY")) {
    std::istringstream in(command);
    for (std::string word; in >> word;) words.push_back(word);
  }
  return words;
}

}  // namespace

std::string mirzelBinary() {
  const std::vector<std::string> words = testBinaryWords();
  if (!words.empty()) return words.back();
#ifdef MIRZEL_BINARY
  return MIRZEL_BINARY;
#else
  return "mirzel";
#endif
}

std::vector<std::string> mirzelLauncher() {
  std::vector<std::string> words = testBinaryWords();
  if (!words.empty()) words.pop_back();
  return words;
}

std::vector<std::string> mirzelCommandWords() {
  std::vector<std::string> words = mirzelLauncher();
  words.push_back(mirzelBinary());
  return words;
}

std::string mirzelCommand() {
  std::string command;
  for (const std::string& word : mirzelCommandWords()) command += (command.empty() ? "" : " ") + word;
  return command;
}

namespace {

using Clock = std::chrono::steady_clock;

// A program's path as execve wants it: a name without '/' looked up in the
// test's own PATH.
std::string pathOfProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

// The argv and the clean environment of a run.  Built before fork.
struct ExecImage {
  std::string path;
  std::vector<std::string> argStore, envStore;
  std::vector<char*> argv, envp;

  ExecImage(const RunOptions& o, const std::vector<std::string>& args, const std::string& dir) {
    path = o.binary.empty() ? mirzelBinary() : o.binary;
    const std::vector<std::string> launcher = o.binary.empty() || o.binaryIsMirzel
                                                  ? mirzelLauncher()
                                                  : std::vector<std::string>();
    if (!launcher.empty()) {
      argStore = launcher;
      argStore.push_back(path);
      path = pathOfProgram(launcher[0]);
    } else {
      argStore.push_back(o.argv0);
    }
    for (const auto& a : args) argStore.push_back(a);
    envStore = {"TERM=xterm", "PATH=/usr/bin:/bin", "HOME=" + dir};
    for (const auto& e : o.env) envStore.push_back(e);
    // The test's own time zone, so that the program and the test agree on
    // local time (an entry of o.env, coming first, wins).
    if (const char* tz = std::getenv("TZ")) envStore.push_back(std::string("TZ=") + tz);
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
  }

  [[noreturn]] void exec(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    closefrom(3);
    signal(SIGPIPE, SIG_DFL);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
};

// The whole of a small /proc file; empty when the process is gone (a process
// that exits while it is read makes read(2) fail with ESRCH).
std::string readProcFile(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[1024];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fd);
  return text;
}

// What /proc tells of a process at one moment.
struct TaskSample {
  char state = '?';            // R, S, D, T, Z, ...
  unsigned long sleeps = 0;    // voluntary context switches: one more each time it sleeps
  std::string syscall;         // /proc/<pid>/syscall: "nr arg0 .. arg5 sp pc", or "running"
  bool operator==(const TaskSample& o) const {
    return state == o.state && sleeps == o.sleeps && syscall == o.syscall;
  }
};

bool sampleTask(pid_t pid, TaskSample& t) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const std::string status = readProcFile(dir + "/status");
  size_t at = status.find("\nState:");
  size_t sw = status.find("\nvoluntary_ctxt_switches:");
  if (at == std::string::npos || sw == std::string::npos) return false;
  at = status.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos) return false;
  t.state = status[at];
  t.sleeps = std::strtoul(status.c_str() + sw + 25, nullptr, 10);
  t.syscall = readProcFile(dir + "/syscall");
  return !t.syscall.empty();
}

// The device numbers of the terminal: its slave side, and /dev/tty, through
// which a process opens its controlling terminal.
struct TerminalDevices {
  dev_t slave = 0, controlling = 0;
};

// True when the sampled process sleeps in a call that waits for input with
// no time limit: read(2) and its kin on the terminal, or poll(2), select(2)
// and epoll without a timeout.  A wait with a timeout (as for the rest of an
// escape sequence after an ESC) ends by itself and is not waiting for keys;
// a read of a file or a pipe is not a read of the keyboard.
bool waitsForInput(pid_t pid, const TaskSample& t, const TerminalDevices& tty) {
  if (t.state != 'S') return false;
  unsigned long v[7] = {};  // the number and six arguments
  const char* p = t.syscall.c_str();
  for (int i = 0; i < 7; ++i) {
    char* end = nullptr;
    v[i] = std::strtoul(p, &end, 0);
    if (end == p) return false;  // "running", or not inside a call (-1 sp pc)
    p = end;
  }
  const long nr = static_cast<long>(v[0]);
  const unsigned long* a = v + 1;
  auto onTerminal = [&](unsigned long fd) {
    struct stat st;
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return stat(link.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           (st.st_rdev == tty.slave || st.st_rdev == tty.controlling);
  };
  switch (nr) {
    case SYS_read:
    case SYS_readv:
    case SYS_pread64:
    case SYS_preadv:
      return onTerminal(a[0]);
#ifdef SYS_poll
    case SYS_poll:
      return static_cast<int>(a[2]) < 0;
#endif
    case SYS_ppoll:
      return a[2] == 0;
#ifdef SYS_select
    case SYS_select:
      return a[4] == 0;
#endif
    case SYS_pselect6:
      return a[4] == 0;
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_epoll_pwait:
      return static_cast<int>(a[3]) < 0;
    default:
      return false;
  }
}

// The processes of the session that the child leads: the program itself, or
// the processes it started (a shell's pipeline).  Processes that end while
// they are looked at are left out.
std::vector<pid_t> sessionMembers(pid_t leader) {
  std::vector<pid_t> out{leader};
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  while (dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (name[0] < '1' || name[0] > '9' || std::strspn(name, "0123456789") != std::strlen(name))
      continue;
    pid_t p = static_cast<pid_t>(std::strtol(name, nullptr, 10));
    if (p == leader) continue;
    const std::string stat = readProcFile(std::string("/proc/") + name + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    long ppid, pgrp, session;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld %ld", &state, &ppid, &pgrp, &session) == 4 &&
        session == leader)
      out.push_back(p);
  }
  closedir(proc);
  return out;
}

// True when no byte typed so far is left for the program to read.  poll(2)
// on the terminal first hands on what the pseudo-terminal still holds for
// the line discipline, so a byte just written counts.
bool inputAllTaken(int slave) {
  pollfd p{slave, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

void writeAll(int fd, const std::string& bytes, Clock::time_point deadline) {
  size_t done = 0;
  while (done < bytes.size() && Clock::now() < deadline) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 10);
    } else {
      return;  // the other side is gone
    }
  }
}

void recordStatus(RunResult& r, int status) {
  if (WIFEXITED(status)) {
    r.exited = true;
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signaled = true;
    r.termSignal = WTERMSIG(status);
  }
}

std::string termiosDiff(const termios& a, const termios& b) {
  std::ostringstream s;
  if (a.c_iflag != b.c_iflag) s << "iflag " << std::hex << a.c_iflag << "->" << b.c_iflag << ' ';
  if (a.c_oflag != b.c_oflag) s << "oflag " << std::hex << a.c_oflag << "->" << b.c_oflag << ' ';
  if (a.c_cflag != b.c_cflag) s << "cflag " << std::hex << a.c_cflag << "->" << b.c_cflag << ' ';
  if (a.c_lflag != b.c_lflag) s << "lflag " << std::hex << a.c_lflag << "->" << b.c_lflag << ' ';
  for (int i = 0; i < NCCS; ++i)
    if (a.c_cc[i] != b.c_cc[i]) s << "cc[" << std::dec << i << "] ";
  return s.str();
}

// What the program wrote, from what the terminal received: where the
// terminal turns each LF into CR LF, every CR LF received was an LF.
std::string written(const std::string& raw, bool lineFeedsGetCarriageReturns) {
  if (!lineFeedsGetCarriageReturns) return raw;
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += raw[i];
  }
  return out;
}

void finish(RunResult& r, const VirtualScreen& screen, bool lineFeedsGetCarriageReturns = false) {
  r.transcript = teletypeTranscript(written(r.raw, lineFeedsGetCarriageReturns));
  r.screen = screen.rows();
  r.cursorRow = screen.cursorRow();
  r.cursorCol = screen.cursorCol();
  r.bells = screen.bells();
  r.reversed = screen.reversed();
}

}  // namespace

RunResult runInTerminal(const std::vector<std::string>& args, const std::string& dir,
                        const std::vector<Step>& script, const RunOptions& options) {
  RunResult r;
  ExecImage image(options, args, dir);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    r.raw = "openpty failed";
    return r;
  }
  // Neither side leaks into a process that another thread of the test starts.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios initial{};
  tcgetattr(slave, &initial);
  const bool onlcr = (initial.c_oflag & OPOST) && (initial.c_oflag & ONLCR);
  TerminalDevices tty;
  struct stat st;
  if (fstat(slave, &st) == 0) tty.slave = st.st_rdev;
  if (stat("/dev/tty", &st) == 0) tty.controlling = st.st_rdev;

  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (!options.stdoutPath.empty()) {
      int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(125);
      dup2(out, 1);
      close(out);
    }
    image.exec(dir);
  }
  // The harness keeps its own slave side open while the program runs: through
  // it, it sees whether the program has taken every byte typed.  Closed once
  // the program has ended, so that the master reads EIO once every byte the
  // program wrote has been read.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  VirtualScreen screen(options.rows, options.cols);
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::milliseconds(options.timeoutMs);
  Clock::time_point nextStepAt = start;
  Clock::time_point drainUntil{};  // after the program has ended
  size_t searchFrom = 0;
  bool childDone = false, masterClosed = false;
  int status = 0;
  char buf[4096];

  // Reads all the program has written so far, waiting up to `waitMs` for the
  // first of it.  A read that finds nothing first hands on what the
  // pseudo-terminal still holds, so nothing written before the call is missed.
  auto drain = [&](int waitMs) {
    if (waitMs > 0) {
      pollfd p{master, POLLIN, 0};
      poll(&p, 1, waitMs);
    }
    for (;;) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        r.raw.append(buf, static_cast<size_t>(n));
        screen.feed(std::string_view(buf, static_cast<size_t>(n)));
        std::string replies = screen.takeReplies();
        if (!replies.empty() && !childDone) writeAll(master, replies, deadline);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return;
      } else {
        masterClosed = true;  // EIO: the slave side is closed everywhere and drained
        return;
      }
    }
  };

  // The program (or a process of its session) sleeps waiting for input, has
  // taken every byte typed so far, and stayed asleep while what it wrote
  // before was read.
  auto waitingForInput = [&]() {
    auto waits = [&](pid_t p) {
      TaskSample before, after;
      if (!sampleTask(p, before) || !waitsForInput(p, before, tty)) return false;
      if (!inputAllTaken(slave)) return false;
      drain(0);
      return sampleTask(p, after) && after == before;
    };
    if (waits(pid)) return true;
    for (pid_t p : sessionMembers(pid))
      if (p != pid && waits(p)) return true;
    return false;
  };

  auto ended = [&](bool killed) {
    childDone = true;
    close(slave);
    slave = -1;
    // What the program wrote is read to the end (EIO).  Only a process it
    // left behind that still holds the terminal stops that; it is given
    // until the time limit.
    drainUntil = killed ? Clock::now() + std::chrono::seconds(2) : deadline;
  };

  while (!masterClosed) {
    drain(5);
    if (masterClosed) break;
    if (!childDone && waitpid(pid, &status, WNOHANG) == pid) ended(false);
    if (childDone) {
      if (Clock::now() >= drainUntil) {
        for (pid_t p : sessionMembers(pid))  // what is left of its session
          if (p != pid) kill(p, SIGKILL);
        break;
      }
      continue;
    }

    if (r.stepsDone < script.size() && Clock::now() >= nextStepAt) {
      const Step& s = script[r.stepsDone];
      bool ready;
      if (!s.waitText.empty()) {
        std::string t = teletypeTranscript(written(r.raw, onlcr));
        size_t at = t.find(s.waitText, searchFrom);
        ready = at != std::string::npos;
        if (ready) searchFrom = at + s.waitText.size();
      } else if (s.waitRead) {
        ready = waitingForInput();
      } else if (s.waitKeyMode) {
        termios now{};
        ready = tcgetattr(master, &now) == 0 && !(now.c_lflag & (ICANON | ECHO));
      } else {
        ready = true;
      }
      if (ready) {
        if (s.action) s.action();
        if (!s.keys.empty()) writeAll(master, s.keys, deadline);
        if (s.signal != 0) kill(pid, s.signal);
        ++r.stepsDone;
        nextStepAt = Clock::now() + std::chrono::milliseconds(s.pauseAfterMs);
      }
    }

    if (Clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.timedOut = true;
      ended(true);
    }
  }
  if (!childDone) waitpid(pid, &status, 0);
  if (slave >= 0) close(slave);
  recordStatus(r, status);
  if (r.timedOut) {
    r.exited = r.signaled = false;
  }

  termios final{};
  if (tcgetattr(master, &final) == 0) {
    r.termiosDifference = termiosDiff(initial, final);
    r.termiosRestored = r.termiosDifference.empty();
  }
  close(master);
  finish(r, screen, onlcr);
  return r;
}

RunResult runWithoutTerminal(const std::vector<std::string>& args, const std::string& dir,
                             const std::string& input, const RunOptions& options) {
  RunResult r;
  ExecImage image(options, args, dir);
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    r.raw = "pipe failed";
    return r;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    image.exec(dir);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  int inFd = in[1], outFd = out[0], errFd = err[0];
  for (int fd : {inFd, outFd, errFd}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  VirtualScreen screen(options.rows, options.cols);
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(options.timeoutMs);
  size_t written = 0;
  bool childDone = false;
  int status = 0;
  char buf[4096];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  while (outFd >= 0 || errFd >= 0 || !childDone) {
    pollfd p[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    poll(p, 3, 5);
    if (inFd >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (written == input.size() || (n < 0 && errno != EAGAIN)) {
        close(inFd);
        inFd = -1;
      }
    }
    for (int k = 0; k < 2; ++k) {
      int& fd = k == 0 ? outFd : errFd;
      if (fd < 0 || !(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        if (k == 0) {
          r.stdoutBytes.append(buf, static_cast<size_t>(n));
          r.raw.append(buf, static_cast<size_t>(n));
          screen.feed(std::string_view(buf, static_cast<size_t>(n)));
          screen.takeReplies();  // nobody reads answers on a pipe
        } else {
          r.stderrBytes.append(buf, static_cast<size_t>(n));
        }
      } else if (n == 0 || errno != EAGAIN) {
        close(fd);
        fd = -1;
      }
    }
    if (!childDone && waitpid(pid, &status, WNOHANG) == pid) childDone = true;
    if (Clock::now() >= deadline) {
      if (!childDone) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        childDone = true;
        r.timedOut = true;
      }
      break;
    }
  }
  for (int fd : {inFd, outFd, errFd})
    if (fd >= 0) close(fd);
  recordStatus(r, status);
  if (r.timedOut) r.exited = r.signaled = false;
  finish(r, screen);
  return r;
}

std::string RunResult::describe() const {
  std::ostringstream s;
  if (timedOut)
    s << "TIMED OUT (killed)";
  else if (exited)
    s << "exit code " << exitCode;
  else if (signaled)
    s << "killed by signal " << termSignal;
  else
    s << "did not run";
  s << ", " << stepsDone << " key steps done, " << bells << " bells";
  if (!termiosRestored) s << ", terminal modes changed: " << termiosDifference;
  s << "\n--- transcript ---\n" << showBytes(transcript) << "\n--- screen ---\n";
  for (const auto& row : screen) {
    std::string line = cp437ToUtf8(row);
    s << '|' << line << "|\n";
  }
  s << "cursor at row " << cursorRow << ", column " << cursorCol << '\n';
  if (!stdoutBytes.empty()) s << "--- standard output ---\n" << showBytes(stdoutBytes) << '\n';
  if (!stderrBytes.empty()) s << "--- standard error ---\n" << showBytes(stderrBytes) << '\n';
  return s.str();
}

}  // namespace mirzel_test
