/*
 * Runs a list of DOS commands in one DOSBox session and gathers what each of them left behind.
 * runDosBox turns the steps into a batch file on a temporary drive D:, starts DOSBox in a child
 * process under timeout(1), and once that has ended reads the result files back into a DosRun. A
 * step and its files are tied together by the step's index alone, so batchFile and the reading
 * loop must build the same names. The temporary directories go when runDosBox returns, which is
 * why the DosRun holds contents and no paths.
 */
#include "dos/dosbox.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/cp437.h"

namespace fs = std::filesystem;

namespace mirzel_dos_test {
namespace {

// A file that cannot be opened reads as an empty string. runDosBox relies on this: a step that
// never ran has no result files, and that is no error here.
std::string readFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// mkdtemp replaces the six X in place, so the string passed must be writable, and afterwards it
// holds the real path.
std::string makeTempDir(const char* what) {
  std::string pattern = std::string("/tmp/mirzel-dos-") + what + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Owns its directory, so it must not be copied: the first copy destroyed would delete the tree
// under the other. The error_code overload keeps a failed removal from throwing out of the
// destructor.
struct TempTree {
  std::string path;
  explicit TempTree(const char* what) : path(makeTempDir(what)) {}
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The batch file: for each step, keys, the command, its exit code into
// D:\RCn.TXT through IF ERRORLEVEL (highest first), the screen into
// D:\SCRn.BIN.  Labels stay within the 8 characters that DOS reads.
std::string batchFile(const std::vector<DosStep>& steps) {
  std::ostringstream b;
  b << "@ECHO OFF\r\nSET PATH=D:\\;Z:\\\r\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    const DosStep& s = steps[i];
    const std::string label = "S" + std::to_string(i);
    if (s.saveScreen) b << "CLS\r\n";
    if (!s.keys.empty()) b << "KEYS " << s.keys << "\r\n";
    b << s.command << "\r\n";
    // IF ERRORLEVEL n holds for n or more, hence the descending order: code 3 fails the tests for
    // 10 to 4 and jumps at 3 to S0E3 in step 0. Counting upwards, each nonzero code would stop at
    // 1.
    for (int level = kExitCode10OrMore; level >= 1; --level)
      b << "IF ERRORLEVEL " << level << " GOTO " << label << "E" << level << "\r\n";
    // Code 0 passes none of the tests and falls through to the first block, which therefore needs
    // no label.
    for (int level = 0; level <= kExitCode10OrMore; ++level) {
      if (level > 0) b << ":" << label << "E" << level << "\r\n";
      b << "ECHO RC " << level << " >D:\\RC" << i << ".TXT\r\n";
      b << "GOTO " << label << "END\r\n";
    }
    b << ":" << label << "END\r\n";
    // Comes after the exit code is stored, since running SCREEN sets an exit code of its own.
    if (s.saveScreen) b << "SCREEN D:\\SCR" << i << ".BIN\r\n";
  }
  return b.str();
}

std::string config(const std::string& cDrive, const std::string& dDrive) {
  std::ostringstream c;
  // CALL brings control back from T.BAT to the exit line, which ends DOSBox.
  c << "[sdl]\noutput=surface\nusescancodes=false\n"
       "[dosbox]\nmemsize=16\n"
       "[cpu]\ncore=normal\ncputype=auto\ncycles=max\n"
       "[mixer]\nnosound=true\n"
       "[speaker]\npcspeaker=false\ntandy=off\n"
       "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
       "[midi]\nmpu401=none\nmididevice=none\n"
       "[dos]\nxms=true\nems=true\numb=true\nkeyboardlayout=none\n"
       "[autoexec]\n"
       "mount c \""
    << cDrive << "\"\nmount d \"" << dDrive
    << "\"\nc:\ncall d:\\T.BAT\nexit\n";
  return c.str();
}

void copyTools(const std::string& to) {
  fs::copy_file(MIRZEL_DOS_EXE, fs::path(to) / "MIRZEL.EXE");
  for (const char* helper : {"KEYS.EXE", "SCREEN.EXE", "LOWMEM.EXE", "TIMELOG.EXE"})
    fs::copy_file(fs::path(MIRZEL_DOS_HELPERS) / helper, fs::path(to) / helper);
}

// A cell takes two bytes, the character first, so row 1, column 2 is at offset 164 and a screen
// fills 80 * 25 * 2 = 4000 bytes. A shorter or absent dump leaves the screen empty; one without
// the two cursor bytes leaves the cursor at -1.
void readScreen(const fs::path& path, DosStepResult& step) {
  std::string dump = readFile(path);
  if (dump.size() < 4000) return;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int col = 0; col < 80; ++col) {
      char c = dump[static_cast<size_t>(row * 160 + col * 2)];
      text += c == 0 ? ' ' : c;
    }
    step.screen.push_back(text);
  }
  if (dump.size() >= 4002) {
    step.cursorRow = static_cast<unsigned char>(dump[4000]);
    step.cursorCol = static_cast<unsigned char>(dump[4001]);
  }
}

}  // namespace

// A configured name with a slash is taken as a path and not searched for; a bare name is tried in
// the three directories below, without regard to PATH.
std::string dosboxProgram() {
  const char* override = std::getenv("MIRZEL_DOSBOX");
  std::string configured = override ? override : MIRZEL_DOSBOX;
  if (configured.find('/') != std::string::npos)
    return access(configured.c_str(), X_OK) == 0 ? configured : "";
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/usr/games/"}) {
    std::string candidate = dir + configured;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

DosRun runDosBox(const std::string& cDrive, const std::vector<DosStep>& steps, int timeoutSeconds) {
  DosRun run;
  TempTree tools("d");
  TempTree home("home");  // DOSBox writes its default configuration under $HOME
  copyTools(tools.path);
  run.batch = batchFile(steps);
  writeFile(fs::path(tools.path) / "T.BAT", run.batch);
  const fs::path conf = fs::path(home.path) / "mirzel.conf";
  writeFile(conf, config(cDrive, tools.path));
  const fs::path log = fs::path(home.path) / "dosbox.log";

  const std::string dosbox = dosboxProgram();
  if (dosbox.empty()) throw std::runtime_error("no DOSBox");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    std::string homeVar = "HOME=" + home.path;
    // This is the whole environment of the child; the dummy drivers let SDL run without a display
    // or sound device.
    char* envp[] = {const_cast<char*>("SDL_VIDEODRIVER=dummy"),
                    const_cast<char*>("SDL_AUDIODRIVER=dummy"),
                    const_cast<char*>("PATH=/usr/bin:/bin"), homeVar.data(), nullptr};
    std::string seconds = std::to_string(timeoutSeconds);
    std::string confArg = conf.string();
    FILE* out = std::fopen(log.c_str(), "w");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    // timeout(1) ends a DOSBox that hangs (a program waiting for a key that
    // never comes), and kills it if it does not end.
    const char* argv[] = {"timeout", "-k", "5", seconds.c_str(), dosbox.c_str(), "-conf",
                          confArg.c_str(), "-noconsole", "-exit", nullptr};
    execve("/usr/bin/timeout", const_cast<char**>(argv), envp);
    // Reached only if execve failed. _exit skips the parent's destructors and buffered output;
    // returning instead would delete the directories that the parent still uses.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // timeout passes on DOSBox's own status, or gives 124 when the limit was reached, so both cases
  // must end in 0 to count.
  run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.dosboxLog = readFile(log);

  // Each step gets an entry, run or not, so that results and steps share their indexes.
  for (size_t i = 0; i < steps.size(); ++i) {
    DosStepResult step;
    std::string rc = readFile(fs::path(tools.path) / ("RC" + std::to_string(i) + ".TXT"));
    int code = -1;
    if (std::sscanf(rc.c_str(), "RC %d", &code) == 1) {
      step.ran = true;
      step.exitCode = code;
    }
    if (steps[i].saveScreen) readScreen(fs::path(tools.path) / ("SCR" + std::to_string(i) + ".BIN"), step);
    run.steps.push_back(step);
  }
  return run;
}

std::string DosRun::describe() const {
  std::ostringstream d;
  d << (finished ? "DOSBox finished" : "DOSBox did not finish (killed after the time limit)") << "\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    d << "step " << i << ": " << (steps[i].ran ? "exit code " + std::to_string(steps[i].exitCode) : "did not run")
      << "\n";
    if (!steps[i].screen.empty()) {
      d << "screen (cursor " << steps[i].cursorRow << "," << steps[i].cursorCol << "):\n";
      for (const std::string& row : steps[i].screen) d << "|" << mirzel_test::showBytes(row) << "|\n";
    }
  }
  d << "batch file (without the exit code lines):\n";
  std::istringstream lines(batch);
  for (std::string line; std::getline(lines, line);) {
    // Drops lines by prefix, so a step's own command that begins like one of these is left out
    // too.
    if (line.rfind("IF ERRORLEVEL", 0) == 0 || line.rfind("ECHO RC", 0) == 0 ||
        line.rfind("GOTO S", 0) == 0 || line.rfind(":S", 0) == 0)
      continue;
    d << line << "\n";
  }
  d << "DOSBox said:\n" << dosboxLog;
  return d.str();
}

}  // namespace mirzel_dos_test
