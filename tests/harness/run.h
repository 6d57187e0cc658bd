// Runs a program as a user meets it: in a pseudo-terminal of 80x25 (or with no
// terminal at all), in a given directory, with a clean environment, typing a
// script of keys; collects all it wrote and how it ended.
#ifndef MIRZEL_TESTS_HARNESS_RUN_H
#define MIRZEL_TESTS_HARNESS_RUN_H

#include <functional>
#include <string>
#include <vector>

namespace mirzel_test {

// Key strokes as an xterm sends them.
namespace keys {
inline const std::string kEsc = "\x1b";
inline const std::string kEnter = "\r";
inline const std::string kCtrlC = "\x03";
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kInsert = "\x1b[2~";
inline const std::string kDelete = "\x1b[3~";
inline const std::string kPageUp = "\x1b[5~";
inline const std::string kPageDown = "\x1b[6~";
// F1..F12 (index 1..12; index 0 unused).
extern const char* const kF[13];
}  // namespace keys

// One step of a key script.  The step waits for its condition, then sends its
// keys (and/or signal), then pauses.  Conditions, checked in this order:
//   waitText  — the CP437 text has appeared in the teletype transcript after
//               the point where the previous step's text was found;
//   waitRead  — the program (or a process of its session) sleeps in a read
//               of the terminal, or in poll/select/epoll with no timeout,
//               has taken every byte typed so far, and all it wrote before
//               has been read.  A wait with a timeout (for the rest of an
//               escape sequence) does not count: it ends by itself.
//   waitKeyMode — the terminal has been put into non-canonical mode without
//               echo (by the program, or by what stands between it and the
//               terminal: Wine's console enters that mode only once a key is
//               asked for, and it waits for keys where the harness cannot
//               see it).
// With none, the step fires at once.
struct Step {
  std::string waitText;
  bool waitRead = false;
  bool waitKeyMode = false;
  std::string keys;
  int signal = 0;
  int pauseAfterMs = 0;
  // Done when the step fires, before its keys: what the world does while the
  // program waits (a file changes under it).
  std::function<void()> action;
};

// Sends `keys` once `text` has appeared.
Step after(const std::string& cp437Text, const std::string& keys);
// Sends `keys` once the program waits for input.
Step whenWaiting(const std::string& keys);
// Sends a signal to the program once `text` has appeared (or, with an empty
// text, once it waits for input).
Step signalAfter(const std::string& cp437Text, int signal);

struct RunOptions {
  std::string binary;         // default: the mirzel under test
  bool binaryIsMirzel = false;  // `binary` is a copy of mirzel: it starts through the launcher
  int timeoutMs = 10000;      // the program is killed after this
  int rows = 25, cols = 80;
  std::string argv0 = "mirzel";
  std::string stdoutPath;     // runInTerminal: standard output to this file
  std::vector<std::string> env;  // more NAME=VALUE entries for the environment (TZ=UTC0)
};

struct RunResult {
  std::string raw;            // every byte written to the terminal (or stdout)
  std::string transcript;     // teletypeTranscript(raw): CP437 bytes
  std::vector<std::string> screen;  // the final rows, each `cols` CP437 bytes
  int cursorRow = 0, cursorCol = 0;
  int bells = 0;              // BEL as the terminal counted it
  std::vector<std::string> reversed;  // per row, 'R' where a cell is in reverse video
  std::string stdoutBytes;    // what went to standard output (non-tty runs)
  std::string stderrBytes;    // what went to standard error (non-tty runs)
  bool exited = false;        // ended by exit: exitCode is valid
  int exitCode = -1;
  bool signaled = false;      // ended by a signal: termSignal is valid
  int termSignal = 0;
  bool timedOut = false;      // killed by the harness
  size_t stepsDone = 0;       // steps of the script that fired
  bool termiosRestored = true;  // the terminal's modes are as they were
  std::string termiosDifference;

  // A summary for failure messages: exit status, steps, transcript, screen.
  std::string describe() const;
};

// Runs `args` (argv[1..]) in a new pseudo-terminal that becomes the program's
// controlling terminal and its standard input, output and error, in `dir`.
RunResult runInTerminal(const std::vector<std::string>& args, const std::string& dir,
                        const std::vector<Step>& script = {},
                        const RunOptions& options = {});

// Runs `args` in `dir` in a new session with no controlling terminal:
// standard input is a pipe that gets `input` and is then closed, standard
// output and standard error are pipes (raw/transcript/screen are built from
// standard output).
RunResult runWithoutTerminal(const std::vector<std::string>& args, const std::string& dir,
                             const std::string& input = "",
                             const RunOptions& options = {});

// The program under test is the build's mirzel, or the last word of
// MIRZEL_TEST_BINARY (split at spaces); the words before it are its
// launcher, which starts it: "qemu-aarch64 -L /usr/aarch64-linux-gnu" for a
// program built for another CPU, "wine" for one built for Windows,
// "env MIRZEL_TEST_KERNEL=ssse3" for the test build with a kernel forced.
std::string mirzelBinary();
std::vector<std::string> mirzelLauncher();

// The launcher and the program's path as one command for a shell; and as
// the words of an argv.
std::string mirzelCommand();
std::vector<std::string> mirzelCommandWords();

}  // namespace mirzel_test

#endif
