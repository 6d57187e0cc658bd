// Runs DOS commands under DOSBox, headless: a test's directory is drive C:
// (the current directory), a directory of tools is drive D: (MIRZEL.EXE and
// the helpers KEYS, SCREEN, LOWMEM and TIMELOG, the batch file and what it
// records), and each step's exit code and screen come back through files on
// D:.  So C: holds the test's files and nothing else, as the Linux run's
// directory does.
#ifndef MIRZEL_TESTS_DOS_DOSBOX_H
#define MIRZEL_TESTS_DOS_DOSBOX_H

#include <string>
#include <vector>

namespace mirzel_dos_test {

// The exit code that stands for "10 or more" (the batch file tells exit
// codes apart with IF ERRORLEVEL up to 10).
constexpr int kExitCode10OrMore = 10;

struct DosStep {
  std::string keys;     // given to KEYS before the command (its notation); empty: none
  std::string command;  // a DOS command line, e.g. "MIRZEL Ffoo.bin"
  bool saveScreen = false;  // CLS before the command, SCREEN after it
};

struct DosStepResult {
  bool ran = false;   // the batch file got past the command
  int exitCode = -1;  // 0 to 9, or kExitCode10OrMore
  std::vector<std::string> screen;  // 25 rows of 80 CP437 bytes (00h read as blank)
  int cursorRow = -1, cursorCol = -1;
};

struct DosRun {
  bool finished = false;  // DOSBox ended by itself within the time limit
  std::vector<DosStepResult> steps;
  std::string batch;       // the batch file, for failure messages
  std::string dosboxLog;   // what DOSBox printed on the host
  std::string describe() const;
};

// The DOSBox program; empty when the lane has none (the tests skip then).
std::string dosboxProgram();

// Runs the steps in one DOSBox session with `cDrive` mounted as C:.
DosRun runDosBox(const std::string& cDrive, const std::vector<DosStep>& steps,
                 int timeoutSeconds = 60);

// The path of a program on drive D: for a command line ("D:\MIRZEL.EXE").
inline std::string onD(const std::string& program) { return "D:\\" + program; }

}  // namespace mirzel_dos_test

#endif
