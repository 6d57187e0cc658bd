#include "harness/run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

std::string mirzelBinary() {
  if (const char* override = std::getenv("MIRZEL_TEST_BINARY")) return override;
#ifdef MIRZEL_BINARY
  return MIRZEL_BINARY;
#else
  return "mirzel";
#endif
}

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// The argv and the clean environment of a run.  Built before fork.
struct ExecImage {
  std::string path;
  std::vector<std::string> argStore, envStore;
  std::vector<char*> argv, envp;

  ExecImage(const RunOptions& o, const std::vector<std::string>& args, const std::string& dir) {
    path = o.binary.empty() ? mirzelBinary() : o.binary;
    argStore.push_back(o.argv0);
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

bool blockedInRead(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  long nr = -1;
  if (!(f >> nr)) return false;  // "running" or gone
  switch (nr) {
    case 0:    // read
    case 7:    // poll
    case 17:   // pread64
    case 19:   // readv
    case 23:   // select
    case 232:  // epoll_wait
    case 270:  // pselect6
    case 271:  // ppoll
    case 281:  // epoll_pwait
      return true;
    default:
      return false;
  }
}

// The session that the child leads: the program itself, or the processes it
// started (a shell's pipeline).
std::vector<pid_t> sessionMembers(pid_t leader) {
  std::vector<pid_t> out{leader};
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t p = static_cast<pid_t>(std::stol(name));
    if (p == leader) continue;
    std::ifstream f(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid, pgrp, session;
    if (rest >> state >> ppid >> pgrp >> session && session == leader) out.push_back(p);
  }
  return out;
}

bool blockedReading(pid_t leader) {
  for (pid_t p : sessionMembers(leader))
    if (blockedInRead(p)) return true;
  return false;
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

void finish(RunResult& r, const VirtualScreen& screen) {
  r.transcript = teletypeTranscript(r.raw);
  r.screen = screen.rows();
  r.cursorRow = screen.cursorRow();
  r.cursorCol = screen.cursorCol();
  r.bells = screen.bells();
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
  termios initial{};
  tcgetattr(slave, &initial);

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
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  VirtualScreen screen(options.rows, options.cols);
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::milliseconds(options.timeoutMs);
  Clock::time_point lastOutput = start;
  Clock::time_point nextStepAt = start;
  size_t searchFrom = 0;
  bool childDone = false, masterClosed = false;
  Clock::time_point childDoneAt{};
  int status = 0;
  char buf[4096];

  while (!masterClosed) {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, 5);
    bool got = false;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        got = true;
        r.raw.append(buf, static_cast<size_t>(n));
        screen.feed(std::string_view(buf, static_cast<size_t>(n)));
        std::string replies = screen.takeReplies();
        if (!replies.empty() && !childDone) writeAll(master, replies, deadline);
        lastOutput = Clock::now();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        masterClosed = true;  // EIO: the slave side is closed and drained
      }
    }
    if (!childDone && waitpid(pid, &status, WNOHANG) == pid) {
      childDone = true;
      childDoneAt = Clock::now();
    }
    if (childDone && !got && msSince(childDoneAt) > 200) break;

    if (!childDone && r.stepsDone < script.size() && Clock::now() >= nextStepAt) {
      const Step& s = script[r.stepsDone];
      bool ready;
      if (!s.waitText.empty()) {
        std::string t = teletypeTranscript(r.raw);
        size_t at = t.find(s.waitText, searchFrom);
        ready = at != std::string::npos;
        if (ready) searchFrom = at + s.waitText.size();
      } else if (s.waitRead) {
        ready = msSince(lastOutput) >= 30 && blockedReading(pid);
      } else {
        ready = true;
      }
      if (ready) {
        if (!s.keys.empty()) writeAll(master, s.keys, deadline);
        if (s.signal != 0) kill(pid, s.signal);
        ++r.stepsDone;
        nextStepAt = Clock::now() + std::chrono::milliseconds(s.pauseAfterMs);
      }
    }

    if (!childDone && Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      childDone = true;
      childDoneAt = Clock::now();
      r.timedOut = true;
    }
  }
  if (!childDone) waitpid(pid, &status, 0);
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
  finish(r, screen);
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
        } else {
          r.raw.append(buf, static_cast<size_t>(n));
          screen.feed(std::string_view(buf, static_cast<size_t>(n)));
          screen.takeReplies();  // nobody reads answers on a pipe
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
  return s.str();
}

}  // namespace mirzel_test
