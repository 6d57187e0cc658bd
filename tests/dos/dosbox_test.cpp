// MIRZEL.EXE under DOSBox, checked against the Linux build: the same command
// lines over the same files (same bytes, same modification times) must give
// the same screen, the same exit code and byte-identical files.  What Linux
// cannot show (too little memory) is checked against the messages as the
// program defines them.
//
// Each test runs its DOS steps in one DOSBox session (see dosbox.h); the
// Linux runs use the harness's pseudo-terminal of 80x25.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dosbox.h"
#include "dos/exe_image.h"
#include "harness/cp437.h"
#include "harness/files.h"
#include "harness/mirzel_test.h"
#include "harness/run.h"
#include "support/text_form_model.h"

namespace mirzel_dos_test {
namespace {

using mirzel_test::RunResult;
using mirzel_test::showBytes;
using mirzel_test::Step;
using mirzel_test::TempDir;
namespace model = mirzel_test::model;

std::string join(const std::vector<std::string>& args) {
  std::string line = "MIRZEL";
  for (const std::string& a : args) line += " " + a;
  return line;
}

std::string pseudoRandomBytes(size_t n, uint32_t seed) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 23);
  }
  return bytes;
}

// The DOS date and time words of a local time, as the header line holds them.
struct DosStamp {
  int year, month, day, hour, minute, second;
  uint16_t date() const { return model::dosDate(year, month, day); }
  uint16_t time() const { return model::dosTime(hour, minute, second); }
  time_t when() const { return TempDir::localTime(year, month, day, hour, minute, second); }
};

std::string nibblePairs(uint16_t word) { return model::nibblePairs(word, 2); }

struct Fixture {
  std::string name;
  std::string bytes;
  DosStamp stamp;
};

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = [] {
    std::string all256 = model::allBytes();
    for (int i = 255; i >= 0; --i) all256 += static_cast<char>(i);
    std::string text;
    for (int line = 0; text.size() < 40000; ++line)
      text += "Line " + std::to_string(line) + " of a text file, ^ and + and # inside.\r\n";
    return std::vector<Fixture>{
        {"ALL256.BIN", all256, {1992, 6, 15, 12, 30, 0}},
        {"BIG.DAT", pseudoRandomBytes(70000, 7), {2001, 2, 3, 4, 5, 6}},
        {"NOEXT", std::string("no extension\r\n\x1a\x1b\x00 end", 21), {1999, 12, 31, 23, 59, 59}},
        {"LONG.TXT", text, {1980, 1, 1, 0, 0, 0}},
    };
  }();
  return all;
}

class DosBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dosboxProgram().empty()) GTEST_SKIP() << "DOSBox is not installed";
  }

  // Writes a file with its time into both directories.
  void put(const std::string& name, const std::string& bytes, time_t when) {
    for (TempDir* d : {&dosDir, &linuxDir}) {
      d->write(name, bytes);
      d->setModified(name, when);
    }
  }
  void put(const Fixture& f) { put(f.name, f.bytes, f.stamp.when()); }

  RunResult linuxRun(const std::vector<std::string>& args, const std::vector<Step>& script = {}) {
    return mirzel_test::runInTerminal(args, linuxDir.path(), script);
  }
  // The same with standard error elsewhere: the line that the Linux program
  // adds there after a failed conversion back is not the DOS program's.
  RunResult linuxScreenRun(const std::vector<std::string>& args, const std::vector<Step>& script = {}) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>/dev/null", mirzel_test::mirzelBinary()};
    shell.insert(shell.end(), args.begin(), args.end());
    mirzel_test::RunOptions o;
    o.binary = "/bin/sh";
    o.argv0 = "sh";
    return mirzel_test::runInTerminal(shell, linuxDir.path(), script, o);
  }

  DosRun dosRun(const std::vector<DosStep>& steps) {
    DosRun run = runDosBox(dosDir.path(), steps);
    EXPECT_TRUE(run.finished) << run.describe();
    return run;
  }

  // Both directories hold the same names with the same bytes.
  ::testing::AssertionResult sameFiles() const {
    std::vector<std::string> dos = dosDir.list(), posix = linuxDir.list();
    if (dos != posix) {
      auto failure = ::testing::AssertionFailure() << "DOS has:";
      for (const auto& n : dos) failure << " " << n;
      failure << "; Linux has:";
      for (const auto& n : posix) failure << " " << n;
      return failure;
    }
    for (const std::string& name : dos) {
      if (name.back() == '/') continue;
      if (dosDir.read(name) != linuxDir.read(name))
        return ::testing::AssertionFailure() << name << " differs: DOS wrote "
                                             << dosDir.read(name).size() << " bytes, Linux "
                                             << linuxDir.read(name).size();
    }
    return ::testing::AssertionSuccess();
  }

  TempDir dosDir, linuxDir;
};

// The DOS screen (00h cells read as blanks) against the Linux terminal's.
::testing::AssertionResult sameScreen(const DosStepResult& dos, const RunResult& posix) {
  if (dos.screen.size() != 25) return ::testing::AssertionFailure() << "no DOS screen";
  for (int row = 0; row < 25; ++row) {
    if (dos.screen[row] != posix.screen[row]) {
      return ::testing::AssertionFailure()
             << "row " << row << " differs:\n  DOS   |" << showBytes(dos.screen[row])
             << "|\n  Linux |" << showBytes(posix.screen[row]) << "|";
    }
  }
  if (dos.cursorRow != posix.cursorRow || dos.cursorCol != posix.cursorCol)
    return ::testing::AssertionFailure() << "cursor: DOS " << dos.cursorRow << "," << dos.cursorCol
                                         << ", Linux " << posix.cursorRow << "," << posix.cursorCol;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameEnd(const DosStepResult& dos, const RunResult& posix) {
  if (!posix.exited) return ::testing::AssertionFailure() << "Linux run: " << posix.describe();
  if (!dos.ran) return ::testing::AssertionFailure() << "the DOS step did not run";
  if (dos.exitCode != posix.exitCode)
    return ::testing::AssertionFailure() << "exit code: DOS " << dos.exitCode << ", Linux "
                                         << posix.exitCode;
  return sameScreen(dos, posix);
}

// Screens and exit codes of runs that convert nothing: help, option errors,
// the driver's checks, the chart with its key.
TEST_F(DosBoxTest, ScreensAndExitCodesMatchLinux) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string dosKeys;
    std::string linuxKeys;  // sent when the program waits for a key
  };
  const std::vector<Case> cases = {
      {"help screen", {}, "", ""},
      {"blanks only", {"\t"}, "", ""},
      {"bad option", {"Ffoo", "Q"}, "", ""},
      {"file not found, no extension", {"Fnothere"}, "", ""},
      {"file not found in a directory", {"Fnodir\\x.com"}, "", ""},
      {"empty file", {"Fempty.bin"}, "", ""},
      {"no file name", {"^^31"}, "", ""},
      {"chart, second page after a space", {"+++"}, "\\x3920", " "},
      {"chart, ended by Esc", {"+++"}, "\\e", "\x1b"},
      {"chart, second page after an arrow key", {"+++"}, "\\u", "\x1b[A"},
  };
  put("EMPTY.BIN", "", TempDir::localTime(2000, 1, 1, 0, 0, 0));
  std::vector<DosStep> steps;
  for (const Case& c : cases) steps.push_back({c.dosKeys, join(c.args), true});
  DosRun dos = dosRun(steps);
  ASSERT_EQ(dos.steps.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<Step> script;
    if (!cases[i].linuxKeys.empty()) script.push_back(mirzel_test::whenWaiting(cases[i].linuxKeys));
    RunResult posix = linuxRun(cases[i].args, script);
    EXPECT_TRUE(sameEnd(dos.steps[i], posix)) << cases[i].what << " (" << join(cases[i].args) << ")";
  }
  EXPECT_TRUE(sameFiles());
}

// The whole tails that only the Linux and Windows programs read (--help and
// its spellings, --version, a name without F) are options like any other
// to MIRZEL.EXE: the first unknown character ends the run.
TEST_F(DosBoxTest, HostOnlyTailsAreOptionsOnDos) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/?", " /"}, {"-?", " -?"}, {"-h", " -h"}, {"--help", " --h"}, {"--version", " --v"},
      {"greet", " g"}};
  put("GREET", "a file of that name\r\n", TempDir::localTime(2000, 1, 1, 0, 0, 0));
  std::vector<DosStep> steps;
  for (const auto& c : cases) steps.push_back({"", "MIRZEL " + c.first, true});
  DosRun dos = dosRun(steps);
  ASSERT_EQ(dos.steps.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const DosStepResult& step = dos.steps[i];
    std::string screen;
    for (const std::string& row : step.screen) screen += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    EXPECT_EQ(step.exitCode, 1) << cases[i].first << "\n" << screen;
    EXPECT_NE(screen.find(cases[i].second + "\nUnknown parameter on the command line."),
              std::string::npos)
        << cases[i].first << "\n" << screen;
  }
  EXPECT_TRUE(sameFiles());
}

// Encoding: the text forms that MIRZEL.EXE writes are byte for byte those of
// the Linux build, for the same bytes, dates and times, across the 32 KB
// blocks of the work buffer and with the options that shape the text form.
TEST_F(DosBoxTest, TextFormsMatchLinux) {
  for (const Fixture& f : fixtures()) put(f);
  const std::vector<std::vector<std::string>> commands = {
      {"Fall256.bin"},
      {"Fbig.dat", "+"},
      {"Fnoext"},
      {"Flong.txt", "L0"},
      {"Fall256.bin", "+", "^^31", "L35", "ETXT"},
      {"Fbig.dat", "^~", "+!200", "#$", "EBG"},
  };
  std::vector<DosStep> steps;
  for (const auto& args : commands) steps.push_back({"", join(args), true});
  DosRun dos = dosRun(steps);
  for (size_t i = 0; i < commands.size(); ++i) {
    RunResult posix = linuxRun(commands[i]);
    EXPECT_TRUE(sameEnd(dos.steps[i], posix)) << join(commands[i]);
    EXPECT_EQ(dos.steps[i].exitCode, 0) << join(commands[i]) << "\n" << dos.describe();
  }
  EXPECT_TRUE(sameFiles());

  // The dates and times that Linux set on the files are what DOS saw.
  for (const auto& [name, stamp] : {std::pair{"ALL256.FFF", fixtures()[0].stamp},
                                    std::pair{"BIG.FFF", fixtures()[1].stamp},
                                    std::pair{"NOEXT.FFF", fixtures()[2].stamp},
                                    std::pair{"LONG.FFF", fixtures()[3].stamp}}) {
    std::string header = dosDir.read(name).substr(0, 75);
    EXPECT_EQ(header.substr(22, 4), nibblePairs(stamp.date())) << name;
    EXPECT_EQ(header.substr(26, 4), nibblePairs(stamp.time())) << name;
  }
}

// Bodies thick with escapes (BIG.DAT with "+ ^^31"), which the decoder takes
// in runs of whole elements, a word at a time: MIRZEL.EXE, whose words are
// half as long, gives the same bytes, and where an unknown form stands in the
// fourth input block, the same screen and the same one output block written.
TEST_F(DosBoxTest, ThickBodiesDecodeAsOnLinux) {
  const Fixture& big = fixtures()[1];
  put(big);
  ASSERT_TRUE(mirzel_test::exitedWith(linuxRun({"Fbig.dat", "+", "^^31"}), 0));
  const std::string form = linuxDir.read("BIG.FFF");
  // With control conversion up to 31 a CR stands in the body only in a soft
  // line break, so "^" CR begins an element; '`' after it is no known form.
  std::string broken = form;
  const size_t softBreak = broken.find("^\r\n", 75 + 100000);
  ASSERT_NE(softBreak, std::string::npos);
  broken[softBreak + 1] = '`';
  for (TempDir* d : {&dosDir, &linuxDir}) {
    std::remove(d->pathOf("BIG.DAT").c_str());
    std::remove(d->pathOf("BIG.FFF").c_str());
    d->write("WHOLE.FFF", form);
    d->write("BROKEN.FFF", broken);
  }
  const std::vector<std::vector<std::string>> commands = {{"Fwhole.fff"}, {"Fbroken.fff"}};
  std::vector<DosStep> steps;
  for (const auto& args : commands) steps.push_back({"", join(args), true});
  DosRun dos = dosRun(steps);
  ASSERT_EQ(dos.steps.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    RunResult posix = linuxRun(commands[i]);
    EXPECT_TRUE(sameEnd(dos.steps[i], posix)) << join(commands[i]);
  }
  EXPECT_EQ(dos.steps[0].exitCode, 0) << dos.describe();
  EXPECT_EQ(dos.steps[1].exitCode, 1) << dos.describe();
  EXPECT_TRUE(dosDir.read("WHOLE.DAT") == big.bytes) << "WHOLE.DAT not restored byte for byte";
  EXPECT_EQ(dosDir.read("BROKEN.DAT").size(), 32768u);
  EXPECT_TRUE(sameFiles());
}

// Decoding: each text form gives back the original bytes, and MIRZEL.EXE
// sets the recorded date and time.  DOSBox 0.74 answers function 5701h
// without changing the file, so TIMELOG records the words that the call
// passed.
TEST_F(DosBoxTest, DecodingRestoresBytesAndDateTime) {
  for (const Fixture& f : fixtures()) put(f);
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"ALL256.BIN", "ALL256.FFF"}, {"BIG.DAT", "BIG.FFF"}, {"NOEXT", "NOEXT.FFF"},
      {"LONG.TXT", "LONG.FFF"}};
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"Fall256.bin", "+", "^^31"}, {"Fbig.dat", "+", "L0"}, {"Fnoext"}, {"Flong.txt"}}) {
    ASSERT_TRUE(mirzel_test::exitedWith(linuxRun(args), 0)) << join(args);
  }
  TempDir decodeDir;
  for (const auto& [binary, form] : forms) decodeDir.write(form, linuxDir.read(form));

  std::vector<DosStep> steps;
  for (size_t i = 0; i < forms.size(); ++i) {
    steps.push_back({"", "TIMELOG TIME" + std::to_string(i) + ".LOG D:\\MIRZEL.EXE F" + forms[i].second,
                     true});
  }
  DosRun dos = runDosBox(decodeDir.path(), steps);
  ASSERT_TRUE(dos.finished) << dos.describe();
  for (size_t i = 0; i < forms.size(); ++i) {
    const Fixture& f = fixtures()[i];
    SCOPED_TRACE(forms[i].second);
    EXPECT_EQ(dos.steps[i].exitCode, 0) << dos.describe();
    EXPECT_TRUE(decodeDir.read(f.name) == f.bytes) << f.name << " not restored byte for byte";
    char expected[32];
    std::snprintf(expected, sizeof expected, "1 %04X %04X\r\n", f.stamp.time(), f.stamp.date());
    EXPECT_EQ(decodeDir.read("TIME" + std::to_string(i) + ".LOG"), expected);
    ASSERT_EQ(dos.steps[i].screen.size(), 25u) << dos.describe();
    EXPECT_EQ(dos.steps[i].screen[13].substr(0, 43),
              mirzel_test::cp("║The software was properly made.  Exiting.║"))
        << dos.describe();
  }
}

// The question about an existing text file, answered with keys from the
// keyboard buffer: an ignored key first, then yes or no.
TEST_F(DosBoxTest, OverwriteQuestionAnsweredByKeys) {
  struct Case {
    const char* what;
    std::string dosKeys, linuxKeys;
    int exitCode;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"yes after an ignored key", "xy", "xy", 0, true},
      {"no after an arrow key", "\\dN", "\x1b[BN", 1, false},
  };
  const Fixture& f = fixtures()[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(f);
    put("ALL256.FFF", "an older text file\r\n", TempDir::localTime(2010, 5, 5, 5, 5, 6));
    DosRun dos = dosRun({{c.dosKeys, "MIRZEL Fall256.bin", true}});
    // The keys go once the question waits for them: typed before, while no
    // key is awaited, the terminal would echo them.
    RunResult posix = linuxRun({"Fall256.bin"}, {mirzel_test::after("for NO!", ""),
                                                 mirzel_test::whenWaiting(c.linuxKeys)});
    EXPECT_TRUE(sameEnd(dos.steps[0], posix));
    EXPECT_EQ(dos.steps[0].exitCode, c.exitCode);
    EXPECT_TRUE(sameFiles());
    EXPECT_EQ(dosDir.read("ALL256.FFF").rfind("mirzel0000", 0) == 0, c.replaced);
  }
}

// A text form whose body breaks the grammar: the context before the arrow,
// the message, exit code 1, and the output kept as far as it was written.
TEST_F(DosBoxTest, DecodingErrorShowsItsContext) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 26);
  text += '\x01';  // written as ^A
  text += "tail";
  put("CTX.TXT", text, TempDir::localTime(1994, 4, 4, 4, 4, 4));
  ASSERT_TRUE(mirzel_test::exitedWith(linuxRun({"Fctx.txt", "L0"}), 0));
  std::string form = linuxDir.read("CTX.FFF");
  size_t escape = form.find("^A");
  ASSERT_NE(escape, std::string::npos);
  form[escape + 1] = '{';
  for (TempDir* d : {&dosDir, &linuxDir}) {
    d->write("CTX.FFF", form);
    std::remove(d->pathOf("CTX.TXT").c_str());
  }
  DosRun dos = dosRun({{"", "MIRZEL Fctx.fff", true}});
  RunResult posix = linuxRun({"Fctx.fff"});
  EXPECT_TRUE(sameEnd(dos.steps[0], posix));
  EXPECT_EQ(dos.steps[0].exitCode, 1);
  EXPECT_TRUE(sameFiles());
}

// The text form's name leads back to the file being read (another spelling
// of the same file in the current directory): refused, and the file kept.
TEST_F(DosBoxTest, TextFormOverItsOwnInputIsRefused) {
  put("SELF.FFF", "not a text form\r\n", TempDir::localTime(2003, 3, 3, 3, 3, 4));
  DosRun dos = dosRun({{"", "MIRZEL F.\\self.fff", true}});
  RunResult posix = linuxRun({"F.\\self.fff"});
  EXPECT_TRUE(sameEnd(dos.steps[0], posix));
  EXPECT_EQ(dos.steps[0].exitCode, 1);
  EXPECT_EQ(dosDir.read("SELF.FFF"), "not a text form\r\n");
}

// DOS 2 has no canonical name to ask for (function 60h came with DOS 3): the
// same-file test makes both names absolute from the current drive and
// directory, so every spelling of the input in the current directory is
// refused as Linux refuses "Fall.fff" (where C:\ is the root of the file
// system, not the test's directory), and the input is kept.
TEST_F(DosBoxTest, TextFormOverItsOwnInputIsRefusedUnderDos2) {
  put("ALL.FFF", "a binary file named like a text form\r\n", TempDir::localTime(2003, 3, 3, 3, 3, 4));
  const std::vector<std::string> spellings = {"Fc:all.fff", "Fc:\\all.fff", "F.\\all.fff",
                                              "Fall.fff", "Fc:\\.\\all.fff"};
  std::vector<DosStep> steps = {{"", "VER SET 2 11", false}};
  for (const std::string& s : spellings) steps.push_back({"", join({s}), true});
  steps.push_back({"", "VER SET 5 0", false});
  DosRun dos = dosRun(steps);
  ASSERT_EQ(dos.steps.size(), spellings.size() + 2);
  const RunResult posix = linuxRun({"Fall.fff"});
  for (size_t i = 0; i < spellings.size(); ++i) {
    EXPECT_TRUE(sameEnd(dos.steps[i + 1], posix)) << spellings[i];
    EXPECT_EQ(dos.steps[i + 1].exitCode, 1) << spellings[i] << "\n" << dos.describe();
  }
  EXPECT_EQ(dosDir.read("ALL.FFF"), "a binary file named like a text form\r\n");
  EXPECT_TRUE(sameFiles());
}

// With less than 64 KB free behind the program, every run ends after the
// banner with the not-enough-memory message; nothing is created.
TEST_F(DosBoxTest, NotEnoughMemory) {
  put(fixtures()[0]);
  DosRun dos = dosRun({{"", "LOWMEM D:\\MIRZEL.EXE", true},
                       {"", "LOWMEM D:\\MIRZEL.EXE Fall256.bin Elow", true},
                       {"", "MIRZEL Fall256.bin", false}});
  RunResult banner = linuxRun({"Fnothere"});  // the banner, then one line
  const std::vector<std::string> message = {
      "Not enough memory.", "Of the 640kb system memory, I need 64kb beyond",
      "the size of this program to store the file."};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(dos.steps[i].ran ? "step " + std::to_string(i) : dos.describe());
    EXPECT_EQ(dos.steps[i].exitCode, 1);
    ASSERT_EQ(dos.steps[i].screen.size(), 25u) << dos.describe();
    for (int row = 0; row < 12; ++row) EXPECT_EQ(dos.steps[i].screen[row], banner.screen[row]);
    for (int line = 0; line < 3; ++line)
      EXPECT_EQ(dos.steps[i].screen[12 + line], message[line] + std::string(80 - message[line].size(), ' '));
    EXPECT_EQ(dos.steps[i].cursorRow, 15);
    EXPECT_EQ(dos.steps[i].cursorCol, 0);
  }
  EXPECT_FALSE(dosDir.exists("ALL256.LOW"));
  // The same run with the memory it needs converts the file.
  EXPECT_EQ(dos.steps[2].exitCode, 0) << dos.describe();
  EXPECT_TRUE(dosDir.exists("ALL256.FFF"));
}

// Names that are no file: a device (DOS finds one under its name with any
// extension, in any directory), a directory, and an E option with a drive or
// directory mark.  Each is refused with its message before anything is read
// or made, exit code 1, as on Linux, where a link to /dev/null stands in for
// each device.  CON as the input would otherwise wait for keys forever.
TEST_F(DosBoxTest, DevicesDirectoriesAndPathMarksAreRefusedAsOnLinux) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"NUL as the input", {"Fnul"}},
      {"NUL with an extension", {"Fnul.fff"}},
      {"CON as the input", {"Fcon"}},
      {"AUX in a directory", {"Fsub\\aux.bin"}},
      {"a directory as the input", {"Fsub"}},
      {"a directory at the text form's name", {"Fhole.bin"}},
      {"E with a colon", {"Fall256.bin", "Ea:b"}},
      {"E with a backslash", {"Fall256.bin", "E\\ab"}},
      {"E with a slash", {"Fall256.bin", "Ea/b"}},
      {"E of a drive mark alone", {"Fall256.bin", "E:"}},
  };
  put(fixtures()[0]);
  put("HOLE.BIN", "a file whose text form's name is a directory\r\n",
      TempDir::localTime(2004, 4, 4, 4, 4, 4));
  const std::vector<std::string> devices = {"NUL", "NUL.FFF", "CON", "SUB/AUX.BIN"};
  for (TempDir* d : {&dosDir, &linuxDir}) {
    d->makeDir("SUB");
    d->makeDir("HOLE.FFF");
  }
  for (const std::string& name : devices) linuxDir.symlink("/dev/null", name);

  std::vector<DosStep> steps;
  for (const Case& c : cases) steps.push_back({"", join(c.args), true});
  DosRun dos = dosRun(steps);
  ASSERT_EQ(dos.steps.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    RunResult posix = linuxRun(cases[i].args);
    EXPECT_TRUE(sameEnd(dos.steps[i], posix)) << cases[i].what << " (" << join(cases[i].args) << ")";
    EXPECT_EQ(dos.steps[i].exitCode, 1) << cases[i].what << "\n" << dos.describe();
  }
  for (const std::string& name : devices) {
    EXPECT_TRUE(std::filesystem::is_symlink(linuxDir.pathOf(name))) << name;
    std::filesystem::remove(linuxDir.pathOf(name));
  }
  EXPECT_TRUE(sameFiles());
  EXPECT_EQ(dosDir.list(), (std::vector<std::string>{"ALL256.BIN", "HOLE.BIN", "HOLE.FFF/", "SUB/"}));
}

// A text form whose body no longer gives the length in its header: the
// decoder deletes the file that it made, whether the name was free (made by
// the create that takes only a free name) or held an empty file (replaced),
// and the message says why; as on Linux.  A header whose extension holds a
// directory mark or a control code makes nothing at all.
TEST_F(DosBoxTest, DecoderDeletesOnlyItsOwnWrongLengthResultAsOnLinux) {
  const Fixture& f = fixtures()[3];  // LONG.TXT: plain text, one byte a character
  put(f);
  ASSERT_TRUE(mirzel_test::exitedWith(linuxRun({"Flong.txt"}), 0));
  const std::string form = linuxDir.read("LONG.FFF");
  const size_t at = form.find("Line 7 of");
  ASSERT_NE(at, std::string::npos);
  std::string cut = form;
  cut.erase(at, 1);  // one byte less than the header says
  std::string marked = form;
  marked[36] = '\\';  // the extension in the header line
  std::string control = form;
  control[37] = '\x1b';
  for (TempDir* d : {&dosDir, &linuxDir}) {
    std::remove(d->pathOf("LONG.TXT").c_str());
    std::remove(d->pathOf("LONG.FFF").c_str());
    d->write("CUT.FFF", cut);
    d->write("EMPTY.FFF", cut);
    d->write("EMPTY.TXT", "");
    d->write("MARKED.FFF", marked);
    d->write("CONTROL.FFF", control);
  }
  // The changed extension no longer matches the header's check character:
  // the run asks first whether to go on anyway, and Y takes it to the mark.
  struct Command {
    std::vector<std::string> args;
    std::string keys;  // the same for DOS and Linux: answers to questions
  };
  const std::vector<Command> commands = {
      {{"Fcut.fff"}, ""}, {{"Fempty.fff"}, ""}, {{"Fmarked.fff"}, "y"}, {{"Fcontrol.fff"}, "y"}};
  std::vector<DosStep> steps;
  for (const Command& c : commands) steps.push_back({c.keys, join(c.args), true});
  DosRun dos = dosRun(steps);
  ASSERT_EQ(dos.steps.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    std::vector<Step> script;
    if (!commands[i].keys.empty()) script.push_back(mirzel_test::whenWaiting(commands[i].keys));
    RunResult posix = linuxScreenRun(commands[i].args, script);
    EXPECT_TRUE(sameEnd(dos.steps[i], posix)) << join(commands[i].args);
    EXPECT_EQ(dos.steps[i].exitCode, 1) << join(commands[i].args) << "\n" << dos.describe();
  }
  EXPECT_TRUE(sameFiles());
  EXPECT_EQ(dosDir.list(),
            (std::vector<std::string>{"CONTROL.FFF", "CUT.FFF", "EMPTY.FFF", "MARKED.FFF"}));
}

// The start of MIRZEL.EXE on a processor older than a 386, run under DOSBox
// (which emulates none) through a copy whose first jump leads straight to
// that path: the message through the BIOS, then exit code 1, or under DOS 1
// (a DOS that reports version 0) interrupt 20h, which sets no exit code.
TEST_F(DosBoxTest, OlderProcessorGetsItsMessageAndTheRunEnds) {
  std::string exe = readBinary(MIRZEL_DOS_EXE);
  const std::string map = MIRZEL_DOS_MAP;
  const size_t entry = entryOffset(exe);
  const size_t tooOld = labelOffset(exe, map, "__cpu_too_old");
  ASSERT_EQ(static_cast<uint8_t>(exe[entry]), 0xEB);
  ASSERT_LT(tooOld - entry - 2, 128u);
  exe[entry + 1] = static_cast<char>(tooOld - entry - 2);
  put(fixtures()[0]);
  dosDir.write("OLDCPU.EXE", exe);
  DosRun dos = dosRun({{"", "OLDCPU Fall256.bin", true},
                       {"", "VER SET 0 0", false},
                       {"", "OLDCPU Fall256.bin", true},
                       {"", "VER SET 5 0", false}});
  ASSERT_EQ(dos.steps.size(), 4u);
  for (size_t i : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(i == 0 ? "DOS 5" : "DOS 1");
    ASSERT_EQ(dos.steps[i].screen.size(), 25u) << dos.describe();
    EXPECT_EQ(dos.steps[i].exitCode, i == 0 ? 1 : 0) << dos.describe();
    EXPECT_EQ(dos.steps[i].screen[0], "386 or above needed." + std::string(60, ' ')) << dos.describe();
    for (int row = 1; row < 25; ++row) EXPECT_EQ(dos.steps[i].screen[row], std::string(80, ' ')) << row;
    EXPECT_EQ(dos.steps[i].cursorRow, 1);
    EXPECT_EQ(dos.steps[i].cursorCol, 0);
  }
  EXPECT_EQ(dosDir.list(), (std::vector<std::string>{"ALL256.BIN", "OLDCPU.EXE"}));
}

}  // namespace
}  // namespace mirzel_dos_test
