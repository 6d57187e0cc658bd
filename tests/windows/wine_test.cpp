// mirzel.exe under Wine, checked against the Linux build: the same command
// lines over the same files (same bytes, same modification times) must give
// the same screen, the same exit code and byte-identical files.  Runs with a
// console are runs in the harness's pseudo-terminal, where Wine's console
// draws what the program writes; runs without one get pipes, and their
// bytes must be exactly those of the Linux program off a terminal.
//
// Wine's console waits for keys where the harness cannot see it (in the
// wineserver): keys go once the text before the wait has appeared and the
// console has put the terminal into key mode, which it does only when a key
// is asked for.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness/cp437.h"
#include "harness/files.h"
#include "harness/mirzel_test.h"
#include "harness/run.h"
#include "support/kernels_here.h"
#include "support/text_form_model.h"

namespace mirzel_wine_test {
namespace {

using mirzel_test::RunOptions;
using mirzel_test::RunResult;
using mirzel_test::showBytes;
using mirzel_test::Step;
using mirzel_test::TempDir;
namespace model = mirzel_test::model;
using Args = std::vector<std::string>;

std::string winePrefix() {
  std::ifstream f(MIRZEL_WINE_PREFIX_FILE);
  std::string path;
  std::getline(f, path);
  return path;
}

std::string join(const Args& args) {
  std::string line = "mirzel";
  for (const std::string& a : args) line += " " + a;
  return line;
}

std::string randomBytes(std::mt19937& rng, size_t n, int kind) {
  std::string s;
  static const char kText[] = "The quick brown fox ^+#~ jumps\r\n over the lazy dog.\t";
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: s += static_cast<char>(rng() & 0xFF); break;                     // binary
      case 1: s += kText[rng() % (sizeof kText - 1)]; break;                  // text
      default: s += static_cast<char>((rng() % 4 == 0) ? rng() & 0xFF : 'a');  // mostly plain
    }
  }
  return s;
}

// A time given in UTC, the same instant for both programs whatever TZ says.
time_t utcTime(int year, int month, int day, int hour, int minute, int second) {
  return mirzel_test::utc(year, month, day, hour, minute, second);
}

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = winePrefix();
    ASSERT_FALSE(prefix_.empty()) << "no Wine prefix: the test wine_prefix_start makes it";
  }

  // Wine starts with the address space's randomization off (setarch -R).
  // This Wine has no preloader to keep its fixed regions free, and the
  // kernel puts the loader's heap anywhere in the gigabyte above the loader:
  // about one start in a few thousand found the heap over the page of the
  // shared user data (0x7ffe0000), and Wine ended at once with exit code 1
  // and no word ("failed to map the shared user data: c0000018", an error
  // that WINEDEBUG=-all keeps back).  Not randomized, the heap starts just
  // above the loader, far below that page.
  RunOptions wineOptions(const std::vector<std::string>& env) const {
    RunOptions o;
    o.binary = MIRZEL_SETARCH;
    o.argv0 = "setarch";
    o.timeoutMs = 30000;
    // Wine's console writes to the terminal in the locale's character set.
    // MIRZEL_WINEDEBUG, when set, lets Wine's own messages through to see why
    // a run of Wine failed ("-all,err+all": Debian's wine script adds a hint
    // on standard error unless the value starts with -all).
    const char* debug = std::getenv("MIRZEL_WINEDEBUG");
    o.env = {"WINEPREFIX=" + prefix_, std::string("WINEDEBUG=") + (debug ? debug : "-all"),
             "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=C.UTF-8"};
    for (const auto& e : env) o.env.push_back(e);
    return o;
  }
  static RunOptions linuxOptions(const std::vector<std::string>& env) {
    RunOptions o;
    o.env = env;
    return o;
  }
  // The words after setarch that start `program` (a Windows program and its
  // arguments) under Wine.
  static Args underWine(const Args& program) {
    Args all = {"-R", MIRZEL_WINE};
    all.insert(all.end(), program.begin(), program.end());
    return all;
  }
  static Args withExe(const Args& args, const char* exe = MIRZEL_WINDOWS_EXE) {
    Args all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    return underWine(all);
  }

  // In a console (Wine) and a terminal (Linux).  The keys go after `waitText`.
  RunResult wineConsole(const Args& args, const std::string& dir, const std::string& waitText = "",
                        const std::string& keys = "", const std::vector<std::string>& env = {},
                        int columns = 80) {
    std::vector<Step> script;
    if (!keys.empty()) {
      script.push_back(mirzel_test::after(waitText, ""));
      Step keyPress;
      keyPress.waitKeyMode = true;
      keyPress.keys = keys;
      script.push_back(keyPress);
    }
    RunOptions o = wineOptions(env);
    o.cols = columns;
    return mirzel_test::runInTerminal(withExe(args), dir, script, o);
  }
  RunResult linuxTerminal(const Args& args, const std::string& dir, const std::string& keys = "",
                          const std::vector<std::string>& env = {}, int columns = 80) {
    std::vector<Step> script;
    if (!keys.empty()) script.push_back(mirzel_test::whenWaiting(keys));
    RunOptions o = linuxOptions(env);
    o.cols = columns;
    return mirzel_test::runInTerminal(args, dir, script, o);
  }
  // With pipes, no console or terminal: `input` is standard input.
  RunResult winePipes(const Args& args, const std::string& dir, const std::string& input = "",
                      const std::vector<std::string>& env = {}) {
    return mirzel_test::runWithoutTerminal(withExe(args), dir, input, wineOptions(env));
  }
  RunResult linuxPipes(const Args& args, const std::string& dir, const std::string& input = "",
                       const std::vector<std::string>& env = {}) {
    return mirzel_test::runWithoutTerminal(args, dir, input, linuxOptions(env));
  }

  // Writes a file with its time into both directories.
  void put(const std::string& name, const std::string& bytes, time_t when) {
    for (TempDir* d : {&wineDir, &linuxDir}) {
      d->write(name, bytes);
      d->setModified(name, when);
    }
  }

  // Both directories hold the same names with the same bytes, and the files
  // named in `dated` (restored ones) the same times; a file made by a run
  // carries the time of its run.
  ::testing::AssertionResult sameFiles(const std::vector<std::string>& dated = {}) const {
    std::vector<std::string> w = wineDir.list(), l = linuxDir.list();
    if (w != l) {
      auto failure = ::testing::AssertionFailure() << "Wine has:";
      for (const auto& n : w) failure << " " << n;
      failure << "; Linux has:";
      for (const auto& n : l) failure << " " << n;
      return failure;
    }
    for (const std::string& name : w) {
      if (name.back() == '/') continue;
      if (wineDir.read(name) != linuxDir.read(name))
        return ::testing::AssertionFailure() << name << " differs: Wine wrote " << wineDir.read(name).size()
                                             << " bytes, Linux " << linuxDir.read(name).size();
      bool compareTimes = false;
      for (const std::string& d : dated) compareTimes = compareTimes || d == name;
      if (compareTimes && wineDir.modified(name) != linuxDir.modified(name))
        return ::testing::AssertionFailure() << name << ": Wine dated it " << wineDir.modified(name)
                                             << ", Linux " << linuxDir.modified(name);
    }
    return ::testing::AssertionSuccess();
  }

  TempDir wineDir, linuxDir;

 private:
  std::string prefix_;
};

// The console's screen and cursor against the terminal's, and the exit codes.
::testing::AssertionResult sameConsoleEnd(const RunResult& wine, const RunResult& posix) {
  if (!posix.exited) return ::testing::AssertionFailure() << "Linux run: " << posix.describe();
  if (!wine.exited) return ::testing::AssertionFailure() << "Wine run: " << wine.describe();
  if (wine.exitCode != posix.exitCode)
    return ::testing::AssertionFailure() << "exit code: Wine " << wine.exitCode << ", Linux "
                                         << posix.exitCode << "\n" << wine.describe();
  for (size_t row = 0; row < posix.screen.size(); ++row) {
    if (row >= wine.screen.size() || wine.screen[row] != posix.screen[row]) {
      return ::testing::AssertionFailure()
             << "row " << row << " differs:\n  Wine  |" << showBytes(wine.screen[row])
             << "|\n  Linux |" << showBytes(posix.screen[row]) << "|";
    }
  }
  if (wine.cursorRow != posix.cursorRow || wine.cursorCol != posix.cursorCol)
    return ::testing::AssertionFailure() << "cursor: Wine " << wine.cursorRow << "," << wine.cursorCol
                                         << ", Linux " << posix.cursorRow << "," << posix.cursorCol;
  return ::testing::AssertionSuccess();
}

// Standard output byte for byte, and the exit codes.
::testing::AssertionResult samePipeEnd(const RunResult& wine, const RunResult& posix) {
  if (!posix.exited) return ::testing::AssertionFailure() << "Linux run: " << posix.describe();
  if (!wine.exited) return ::testing::AssertionFailure() << "Wine run: " << wine.describe();
  if (wine.exitCode != posix.exitCode)
    return ::testing::AssertionFailure() << "exit code: Wine " << wine.exitCode << ", Linux "
                                         << posix.exitCode << "\n" << wine.describe();
  if (wine.stdoutBytes != posix.stdoutBytes)
    return ::testing::AssertionFailure() << "standard output differs:\n--- Wine ---\n"
                                         << showBytes(wine.stdoutBytes) << "\n--- Linux ---\n"
                                         << showBytes(posix.stdoutBytes);
  if (!wine.stderrBytes.empty())
    return ::testing::AssertionFailure() << "Wine wrote to standard error: " << wine.stderrBytes;
  return ::testing::AssertionSuccess();
}

std::string allBytesTwice() {
  std::string s = model::allBytes();
  for (int i = 255; i >= 0; --i) s += static_cast<char>(i);
  return s;
}

// Screens and exit codes in a console: help, option errors, the driver's
// checks, the chart with its keys (a space, Esc, an arrow key, Alt-Y).
TEST_F(WineTest, ConsoleScreensAndExitCodesMatchLinux) {
  struct Case {
    const char* what;
    Args args;
    std::string keys;  // once "Type any key" shows
  };
  const std::vector<Case> cases = {
      {"help screen", {}, ""},
      {"blanks only", {"\t"}, ""},
      {"bad option", {"Ffoo", "Q"}, ""},
      {"file not found, no extension", {"Fnothere"}, ""},
      {"file not found in a directory", {"Fnodir\\x.com"}, ""},
      {"empty file", {"Fempty.bin"}, ""},
      {"no file name", {"^^31"}, ""},
      {"chart, second page after a space", {"+++"}, " "},
      {"chart, ended by Esc", {"+++"}, mirzel_test::keys::kEsc},
      {"chart, second page after an arrow key", {"+++"}, mirzel_test::keys::kUp},
      {"chart, second page after Alt-Y", {"+++"}, "\x1by"},
      {"chart, second page after F1", {"+++"}, mirzel_test::keys::kF[1]},
      {"chart, second page after Delete", {"+++"}, mirzel_test::keys::kDelete},
      {"chart, second page after F12", {"+++"}, mirzel_test::keys::kF[12]},
  };
  put("EMPTY.BIN", "", utcTime(2000, 1, 1, 0, 0, 0));
  for (const Case& c : cases) {
    RunResult w = wineConsole(c.args, wineDir.path(), mirzel_test::cp("Type any key"), c.keys);
    RunResult l = linuxTerminal(c.args, linuxDir.path(), c.keys);
    EXPECT_TRUE(sameConsoleEnd(w, l)) << c.what << " (" << join(c.args) << ")";
  }
  EXPECT_TRUE(sameFiles());
}

// The same runs with pipes: the bytes the Linux program writes off a
// terminal, the help screen and the chart as their rows.
TEST_F(WineTest, PipeOutputMatchesLinuxByteForByte) {
  struct Case {
    const char* what;
    Args args;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"help screen", {}, ""},
      {"bad option", {"Ffoo", "Q"}, ""},
      {"file not found in a directory", {"Fnodir\\x.com"}, ""},
      {"chart, both pages", {"+++"}, " \n\n"},
      {"chart, no key can come", {"+++"}, ""},
      {"a tail longer than 126 characters", {"F" + std::string(130, 'a')}, ""},
      {"--help", {"--help"}, ""},
      {"/?", {"/?"}, ""},
      {"--version", {"--version"}, ""},
      {"a name without its F, as a file dropped on the program comes", {"greet.bin"}, ""},
      {"a name without its F that names no file", {"nothere.bin"}, ""},
  };
  for (TempDir* d : {&wineDir, &linuxDir}) d->write("greet.bin", "hello");
  for (const Case& c : cases) {
    RunResult w = winePipes(c.args, wineDir.path(), c.input);
    RunResult l = linuxPipes(c.args, linuxDir.path(), c.input);
    EXPECT_TRUE(samePipeEnd(w, l)) << c.what << " (" << join(c.args) << ")";
  }
}

// Into a pipe, the help screen that --help asked for ends its last line,
// and a blank tail's help screen ends after the box's corner, as on Linux.
TEST_F(WineTest, HelpIntoAPipeEndsItsLastLine) {
  RunResult blank = winePipes({}, wineDir.path());
  RunResult help = winePipes({"--help"}, wineDir.path());
  ASSERT_TRUE(blank.exited && blank.exitCode == 0) << blank.describe();
  EXPECT_TRUE(help.exited && help.exitCode == 0) << help.describe();
  ASSERT_GE(blank.stdoutBytes.size(), 3u);
  EXPECT_EQ(blank.stdoutBytes.substr(blank.stdoutBytes.size() - 3), "\xe2\x95\x9d");
  EXPECT_EQ(showBytes(help.stdoutBytes.substr(0, blank.stdoutBytes.size() + 2)),
            showBytes(blank.stdoutBytes + "\r\n"));
  ASSERT_GE(help.stdoutBytes.size(), 2u);
  EXPECT_EQ(help.stdoutBytes.substr(help.stdoutBytes.size() - 2), "\r\n");
}

// A character of the command line that code page 437 lacks is never
// mapped to another: the run ends before the line is read.
TEST_F(WineTest, CommandLineCharacterWithoutGlyphIsRefused) {
  put("A.BIN", "a", utcTime(2001, 1, 1, 0, 0, 0));
  RunResult w = winePipes({"F\xe2\x82\xac.bin"}, wineDir.path());  // the euro sign
  EXPECT_TRUE(w.exited && w.exitCode == 1) << w.describe();
  EXPECT_NE(w.stdoutBytes.find("The command line holds a character that code page 437 does not have.\r\n"),
            std::string::npos)
      << showBytes(w.stdoutBytes);
  EXPECT_EQ(wineDir.list(), (std::vector<std::string>{"A.BIN"}));
}

// A name may hold the letters of code page 437: typed as Unicode, each is
// the byte of its glyph, and the files it names and makes have those
// letters (here é, 82h).  The Linux program takes a name's bytes as they
// are, so this is the Windows program's own.
TEST_F(WineTest, NameWithALetterOfCodePage437) {
  const std::string bytes = allBytesTwice();
  wineDir.write("\xc3\xa9t\xc3\xa9.bin", bytes);
  wineDir.setModified("\xc3\xa9t\xc3\xa9.bin", utcTime(2012, 12, 12, 12, 12, 12));
  RunResult made = winePipes({"F\xc3\xa9t\xc3\xa9.bin"}, wineDir.path());
  EXPECT_TRUE(made.exited && made.exitCode == 0) << made.describe();
  ASSERT_TRUE(wineDir.exists("\xc3\xa9T\xc3\xa9.FFF")) << ::testing::PrintToString(wineDir.list());
  std::remove(wineDir.pathOf("\xc3\xa9t\xc3\xa9.bin").c_str());
  RunResult back = winePipes({"F\xc3\xa9T\xc3\xa9.fff"}, wineDir.path());
  EXPECT_TRUE(back.exited && back.exitCode == 0) << back.describe();
  EXPECT_TRUE(wineDir.read("\xc3\xa9T\xc3\xa9.BIN") == bytes) << ::testing::PrintToString(wineDir.list());
  EXPECT_EQ(wineDir.modified("\xc3\xa9T\xc3\xa9.BIN"), utcTime(2012, 12, 12, 12, 12, 12));
}

struct Fixture {
  std::string name;
  std::string bytes;
  time_t when;
};

// Encoding and decoding with the options that shape the text form, over
// fixed files and random ones: the same text forms, and the same restored
// bytes and dates, as the Linux program's.
TEST_F(WineTest, TextFormsAndRestoredFilesMatchLinux) {
  std::mt19937 rng(23);
  std::string text;
  for (int line = 0; text.size() < 40000; ++line)
    text += "Line " + std::to_string(line) + " of a text file, ^ and + and # inside.\r\n";
  std::vector<Fixture> files = {
      {"ALL256.BIN", allBytesTwice(), utcTime(1992, 6, 15, 12, 30, 0)},
      {"BIG.DAT", randomBytes(rng, 70000, 0), utcTime(2001, 2, 3, 4, 5, 6)},
      {"NOEXT", std::string("no extension\r\n\x1a\x1b\x00 end", 21), utcTime(1999, 12, 31, 23, 59, 59)},
      {"LONG.TXT", text, utcTime(1980, 1, 1, 0, 0, 0)},
      {"OLD.BIN", "before 1980", utcTime(1975, 5, 5, 5, 5, 5)},
      {"LATE.BIN", "after 2107", utcTime(2110, 5, 5, 5, 5, 5)},
      {"sub/Inner.bin", "in a directory, found whatever the case", utcTime(2003, 3, 3, 3, 3, 4)},
  };
  std::vector<Args> commands = {
      {"Fall256.bin"},
      {"Fbig.dat", "+"},
      {"Fnoext"},
      {"Flong.txt", "L0"},
      {"Fold.bin"},
      {"Flate.bin"},
      {"FSUB\\INNER.BIN", "L40"},
      {"Fall256.bin", "+", "^^31", "L35", "ETXT"},
      {"Fbig.dat", "^~", "+!200", "#$", "EBG"},
  };
  // Random files and settings; a setting the program refuses is a row too.
  const char* carats[] = {"^^", "^~", "^`13", "^^0", "^^100", "^!31"};
  const char* pluses[] = {"+", "+*", "+&160", "+~255"};
  const char* hashes[] = {"#$", "#%", "#^"};
  for (int i = 0; i < 10; ++i) {
    const std::string name = "R" + std::to_string(i) + ".BIN";
    files.push_back({name, randomBytes(rng, 1 + rng() % 90000, i % 3),
                     utcTime(1985 + static_cast<int>(rng() % 40), 1 + rng() % 12, 1 + rng() % 28,
                             rng() % 24, rng() % 60, rng() % 60)});
    Args args = {"F" + name};
    if (rng() % 2) args.push_back(carats[rng() % 6]);
    if (rng() % 2) args.push_back(pluses[rng() % 4]);
    if (rng() % 3 == 0) args.push_back(hashes[rng() % 3]);
    if (rng() % 2) args.push_back("L" + std::to_string(rng() % 2 ? 0 : 35 + rng() % 91));
    if (rng() % 3 == 0) args.push_back("E" + std::string(1, static_cast<char>('A' + rng() % 26)) + "X");
    commands.push_back(args);
  }
  for (const Fixture& f : files) put(f.name, f.bytes, f.when);
  for (const Args& args : commands) {
    RunResult w = winePipes(args, wineDir.path());
    RunResult l = linuxPipes(args, linuxDir.path());
    EXPECT_TRUE(samePipeEnd(w, l)) << join(args);
  }
  ASSERT_TRUE(sameFiles());

  // Each text form back, in a directory without the originals.
  TempDir wineBack, linuxBack;
  std::vector<std::string> forms;
  for (const std::string& name : linuxDir.list()) {
    if (name.find(".BIN") != std::string::npos || name.find(".DAT") != std::string::npos ||
        name.find(".TXT") != std::string::npos || name == "NOEXT" || name.rfind("sub", 0) == 0)
      continue;
    forms.push_back(name);
    for (TempDir* d : {&wineBack, &linuxBack}) d->write(name, linuxDir.read(name));
  }
  ASSERT_GE(forms.size(), 10u);
  for (const std::string& form : forms) {
    RunResult w = winePipes({"F" + form}, wineBack.path());
    RunResult l = linuxPipes({"F" + form}, linuxBack.path());
    EXPECT_TRUE(samePipeEnd(w, l)) << form;
  }
  EXPECT_EQ(wineBack.list(), linuxBack.list());
  for (const std::string& name : linuxBack.list()) {
    EXPECT_TRUE(wineBack.read(name) == linuxBack.read(name)) << name << " differs";
    const bool restored = std::find(forms.begin(), forms.end(), name) == forms.end();
    if (restored) {
      EXPECT_EQ(wineBack.modified(name), linuxBack.modified(name)) << name;
    }
  }
  for (const Fixture& f : files) {
    if (!linuxBack.exists(f.name)) continue;  // LATE.BIN comes back dated 2107, INNER.BIN as INNER.BIN
    EXPECT_TRUE(wineBack.read(f.name) == f.bytes) << f.name << " not restored byte for byte";
  }
}

// The converters' kernels serve mirzel.exe as they serve the Linux program,
// chosen from the CPU at run time: the test build of mirzel.exe with each
// kernel that runs here forced (the build's probe names them) makes the
// Linux program's text forms and restores the originals from them.
TEST_F(WineTest, EveryKernelMakesTheLinuxTextForms) {
  std::mt19937 rng(22);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"BIN.BIN", randomBytes(rng, 150000, 0)}, {"TEXT.TXT", randomBytes(rng, 120000, 1)},
      {"MOSTLY.DAT", randomBytes(rng, 100000, 2)}};
  const std::vector<Args> settings = {{}, {"+", "^^31", "L0"}, {"+!200", "^~", "#$", "L125"}};
  for (const auto& [name, bytes] : files) put(name, bytes, utcTime(2015, 5, 15, 15, 15, 16));
  for (const std::string& kernel : mirzel_test::kernelList(MIRZEL_KERNELS_NOT_HERE)) {
    mirzel_test::sayNotRun(kernel);
  }
  for (const std::string& kernel : mirzel_test::kernelList(MIRZEL_KERNELS_HERE)) {
    SCOPED_TRACE(kernel);
    RunOptions o = wineOptions({std::string("MIRZEL_TEST_KERNEL=") + kernel});
    for (const Args& set : settings) {
      for (const auto& [name, bytes] : files) {
        Args args = {"F" + name};
        args.insert(args.end(), set.begin(), set.end());
        TempDir w, l;
        w.write(name, bytes);
        l.write(name, bytes);
        RunResult wr = mirzel_test::runWithoutTerminal(withExe(args, MIRZEL_WINDOWS_TEST_BUILD), w.path(), "", o);
        RunResult lr = linuxPipes(args, l.path());
        EXPECT_TRUE(samePipeEnd(wr, lr)) << join(args);
        const std::string form = name.substr(0, name.find('.')) + ".FFF";
        ASSERT_TRUE(w.read(form) == l.read(form)) << join(args) << ": the text forms differ";
        std::remove(w.pathOf(name).c_str());
        RunResult back = mirzel_test::runWithoutTerminal(withExe({"F" + form}, MIRZEL_WINDOWS_TEST_BUILD),
                                                         w.path(), "", o);
        EXPECT_TRUE(back.exited && back.exitCode == 0) << back.describe();
        EXPECT_TRUE(w.read(name) == bytes) << join(args) << ": not restored byte for byte";
      }
    }
  }
}

// In a time zone with daylight saving, a file's date is its own day's local
// time, not today's: a file dated in summer and one dated in winter (one of
// them in the other season than the day the test runs) give the same words
// and the same restored times as on Linux.
TEST_F(WineTest, DaylightSavingOfTheFilesOwnDate) {
  const std::vector<std::string> berlin = {"TZ=Europe/Berlin"};
  put("SUMMER.BIN", "dated in summer", utcTime(2021, 7, 15, 10, 0, 0));  // 12:00 CEST
  put("WINTER.BIN", "dated in winter", utcTime(2021, 1, 15, 11, 0, 0));  // 12:00 CET
  for (const char* name : {"SUMMER", "WINTER"}) {
    const Args args = {std::string("F") + name + ".bin"};
    RunResult w = winePipes(args, wineDir.path(), "", berlin);
    RunResult l = linuxPipes(args, linuxDir.path(), "", berlin);
    EXPECT_TRUE(samePipeEnd(w, l)) << name;
    const std::string header = wineDir.read(std::string(name) + ".FFF").substr(0, 75);
    EXPECT_EQ(header.substr(22, 4), model::nibblePairs(model::dosDate(2021, name[0] == 'S' ? 7 : 1, 15), 2)) << name;
    EXPECT_EQ(header.substr(26, 4), model::nibblePairs(model::dosTime(12, 0, 0), 2)) << name;
  }
  EXPECT_TRUE(sameFiles());
  for (TempDir* d : {&wineDir, &linuxDir}) {
    std::remove(d->pathOf("SUMMER.BIN").c_str());
    std::remove(d->pathOf("WINTER.BIN").c_str());
  }
  for (const char* form : {"FSUMMER.FFF", "FWINTER.FFF"}) {
    RunResult w = winePipes({form}, wineDir.path(), "", berlin);
    RunResult l = linuxPipes({form}, linuxDir.path(), "", berlin);
    EXPECT_TRUE(samePipeEnd(w, l)) << form;
  }
  EXPECT_EQ(wineDir.modified("SUMMER.BIN"), utcTime(2021, 7, 15, 10, 0, 0));
  EXPECT_EQ(wineDir.modified("WINTER.BIN"), utcTime(2021, 1, 15, 11, 0, 0));
  EXPECT_TRUE(sameFiles({"SUMMER.BIN", "WINTER.BIN"}));
}

// The question about an existing text file, answered from a pipe (the first
// byte of each line) and in a console by keys (an ignored key first).
TEST_F(WineTest, OverwriteQuestionAnsweredFromPipeAndKeys) {
  struct Case {
    const char* what;
    bool console;
    std::string keys;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"pipe: yes after an ignored line", false, "x\ny\n", true},
      {"pipe: no", false, "n\n", false},
      {"pipe: no answer can come", false, "", false},
      {"console: yes after an ignored key", true, "xy", true},
      {"console: no after an arrow key", true, mirzel_test::keys::kDown + "N", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("ALL256.BIN", allBytesTwice(), utcTime(1992, 6, 15, 12, 30, 0));
    put("ALL256.FFF", "an older text file\r\n", utcTime(2010, 5, 5, 5, 5, 6));
    if (c.console) {
      RunResult w = wineConsole({"Fall256.bin"}, wineDir.path(), "for NO!", c.keys);
      RunResult l = linuxTerminal({"Fall256.bin"}, linuxDir.path(), c.keys);
      EXPECT_TRUE(sameConsoleEnd(w, l));
    } else {
      RunResult w = winePipes({"Fall256.bin"}, wineDir.path(), c.keys);
      RunResult l = linuxPipes({"Fall256.bin"}, linuxDir.path(), c.keys);
      EXPECT_TRUE(samePipeEnd(w, l));
    }
    EXPECT_TRUE(sameFiles());
    EXPECT_EQ(wineDir.read("ALL256.FFF").rfind("mirzel0000", 0) == 0, c.replaced);
  }
}

// Error screens: a body that breaks the grammar (the context before the
// arrow, a line longer than 80 columns), a text form over its own input, a
// length that does not match (the decoder deletes its own result).  Also in
// a console 100 columns wide, where the screen is still the PC's 80.
TEST_F(WineTest, ErrorScreensMatchLinux) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 26);
  text += '\x01';
  text += "tail";
  put("CTX.TXT", text, utcTime(1994, 4, 4, 4, 4, 4));
  ASSERT_TRUE(mirzel_test::exitedWith(linuxPipes({"Fctx.txt", "L0"}, linuxDir.path()), 0));
  std::string form = linuxDir.read("CTX.FFF");
  const size_t escape = form.find("^A");
  ASSERT_NE(escape, std::string::npos);
  form[escape + 1] = '{';
  std::string cut = linuxDir.read("CTX.FFF");
  cut.erase(80, 1);
  for (TempDir* d : {&wineDir, &linuxDir}) {
    std::remove(d->pathOf("CTX.TXT").c_str());
    std::remove(d->pathOf("CTX.FFF").c_str());
    d->write("BROKEN.FFF", form);
    d->write("CUT.FFF", cut);
    d->write("SELF.FFF", "not a text form\r\n");
  }
  for (const Args& args : std::vector<Args>{{"Fbroken.fff"}, {"Fcut.fff"}, {"F.\\self.fff"}}) {
    for (int columns : {80, 100}) {
      RunResult w = wineConsole(args, wineDir.path(), "", "", {}, columns);
      RunResult l = linuxTerminal(args, linuxDir.path(), "", {}, columns);
      EXPECT_TRUE(sameConsoleEnd(w, l)) << join(args) << ", " << columns << " columns";
      EXPECT_EQ(w.exitCode, 1) << join(args);
    }
  }
  // The broken form decoded no whole block: its empty part is removed.
  EXPECT_EQ(wineDir.list(), (std::vector<std::string>{"BROKEN.FFF", "CUT.FFF", "SELF.FFF"}));
  EXPECT_EQ(wineDir.read("SELF.FFF"), "not a text form\r\n");
  EXPECT_TRUE(sameFiles());
}

// A text form of three bytes whose header gives the result's extension (its
// name is the text form's own).
std::string formWithExtension(const std::string& extension) {
  model::HeaderFields h;
  h.extension = extension;
  h.binaryLength = 3;
  return model::textFormWith("abc", h);
}

// Names that are no file, as the input and at a result's name: the
// reserved device names (Windows, as DOS, finds them under any extension
// and in any directory; a link to /dev/null stands in on Linux), a
// directory, and a dangling link at a result's name, where nothing is
// written through it.  Each is "No access allowed." as on Linux.
TEST_F(WineTest, DevicesDirectoriesAndLinksAreRefusedAsOnLinux) {
  struct Case {
    const char* what;
    Args args;
  };
  const std::vector<Case> cases = {
      {"NUL as the input", {"Fnul"}},
      {"NUL with an extension", {"Fnul.fff"}},
      {"CON as the input", {"Fcon"}},
      {"COM1 as the input", {"Fcom1.txt"}},
      {"AUX in a directory", {"Fsub\\aux.bin"}},
      {"a directory as the input", {"Fsub"}},
      {"a directory at the text form's name", {"Fhole.bin"}},
      {"a directory at the result's name", {"Fdir.fff"}},
      {"a dangling link at the result's name", {"Flink.fff"}},
      {"a dangling link at the text form's name", {"Fdangle.bin"}},
  };
  put("HOLE.BIN", "a file whose text form's name is a directory\r\n", utcTime(2004, 4, 4, 4, 4, 4));
  put("DANGLE.BIN", "a file whose text form's name is a dangling link\r\n", utcTime(2004, 4, 4, 4, 4, 4));
  put("DIR.FFF", formWithExtension("BIN"), utcTime(2005, 5, 5, 5, 5, 6));
  put("LINK.FFF", formWithExtension("BIN"), utcTime(2005, 5, 5, 5, 5, 6));
  for (TempDir* d : {&wineDir, &linuxDir}) {
    d->makeDir("SUB");
    d->makeDir("HOLE.FFF");
    d->makeDir("DIR.BIN");
    d->symlink(d->pathOf("NOWHERE/LINKED"), "LINK.BIN");
    d->symlink(d->pathOf("NOWHERE/DANGLED"), "DANGLE.FFF");
  }
  const std::vector<std::string> devices = {"NUL", "NUL.FFF", "CON", "COM1.TXT", "SUB/AUX.BIN"};
  for (const std::string& name : devices) linuxDir.symlink("/dev/null", name);
  for (const Case& c : cases) {
    RunResult w = wineConsole(c.args, wineDir.path());
    RunResult l = linuxTerminal(c.args, linuxDir.path());
    EXPECT_TRUE(sameConsoleEnd(w, l)) << c.what << " (" << join(c.args) << ")";
    EXPECT_EQ(w.exitCode, 1) << c.what << "\n" << w.describe();
  }
  for (const std::string& name : devices) std::filesystem::remove(linuxDir.pathOf(name));
  EXPECT_TRUE(sameFiles());
  EXPECT_FALSE(std::filesystem::exists(wineDir.pathOf("NOWHERE")));
}

// The world changes while the program waits at its question: the text file
// it is to replace has become a directory.  The delete refuses it, as on
// Linux, and nothing is made.
TEST_F(WineTest, TextFileReplacedByDirectoryDuringQuestion) {
  put("ALL256.BIN", allBytesTwice(), utcTime(1992, 6, 15, 12, 30, 0));
  put("ALL256.FFF", "an older text file\r\n", utcTime(2010, 5, 5, 5, 5, 6));
  auto swap = [](TempDir& d) {
    std::remove(d.pathOf("ALL256.FFF").c_str());
    d.makeDir("ALL256.FFF");
  };
  swap(wineDir);
  swap(linuxDir);
  RunResult w = winePipes({"Fall256.bin"}, wineDir.path(), "y\n");
  RunResult l = linuxPipes({"Fall256.bin"}, linuxDir.path(), "y\n");
  EXPECT_TRUE(samePipeEnd(w, l));
  EXPECT_EQ(w.exitCode, 1);
  EXPECT_TRUE(sameFiles());
}

// The rules for results and for the screen's own file, run through a shell
// as a user types them (@RUN@ is the program): the screen never goes into
// the input or a result, an empty file at a result's name is replaced only
// while it is writable and has no other name (keeping its spelling), and a
// file with bytes never is.
TEST_F(WineTest, ResultAndScreenFileRulesAsOnLinux) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setUp;
    std::string line;
  };
  auto demoForm = [](const TempDir& d) { d.write("DEMO.FFF", model::kDemoTextForm); };
  const std::vector<Case> cases = {
      {"the screen into the result's empty file", demoForm, "@RUN@ Fdemo.fff > DEMO.BIN"},
      {"the screen appended to the input",
       [](const TempDir& d) { d.write("DEMO.BIN", model::kDemoBinary); }, "@RUN@ Fdemo.bin >> DEMO.BIN"},
      {"errors into the result", demoForm, "@RUN@ Fdemo.fff 2> DEMO.BIN"},
      {"the screen and errors into the result", demoForm, "@RUN@ Fdemo.fff > DEMO.BIN 2>&1"},
      {"an empty file with another name",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("OTHER", "");
         ASSERT_EQ(link(d.pathOf("OTHER").c_str(), d.pathOf("DEMO.BIN").c_str()), 0);
       },
       "@RUN@ Fdemo.fff"},
      {"a read-only empty file",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("DEMO.BIN", "");
         ASSERT_EQ(chmod(d.pathOf("DEMO.BIN").c_str(), 0444), 0);
       },
       "@RUN@ Fdemo.fff"},
      {"an empty file in lower case, replaced under its own spelling",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("demo.bin", "");
       },
       "@RUN@ Fdemo.fff"},
      {"a file with bytes", [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("DEMO.BIN", "x");
       },
       "@RUN@ Fdemo.fff"},
  };
  auto line = [](std::string text, const std::string& program) {
    text.replace(text.find("@RUN@"), 5, "exec " + program);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir w, l;
    c.setUp(w);
    c.setUp(l);
    RunOptions wo = wineOptions({"MIRZEL_EXE=" MIRZEL_WINDOWS_EXE, "WINE=" MIRZEL_WINE, "SETARCH=" MIRZEL_SETARCH});
    wo.binary = "/bin/sh";
    wo.argv0 = "sh";
    RunOptions lo = linuxOptions({"MIRZEL=" + mirzel_test::mirzelBinary()});
    lo.binary = "/bin/sh";
    lo.argv0 = "sh";
    RunResult wr = mirzel_test::runWithoutTerminal({"-c", line(c.line, "\"$SETARCH\" -R \"$WINE\" \"$MIRZEL_EXE\"")},
                                                   w.path(), "", wo);
    RunResult lr = mirzel_test::runWithoutTerminal({"-c", line(c.line, "\"$MIRZEL\"")}, l.path(), "", lo);
    EXPECT_TRUE(wr.exited && lr.exited && wr.exitCode == lr.exitCode)
        << "Wine: " << wr.describe() << "\nLinux: " << lr.describe();
    EXPECT_EQ(showBytes(wr.stdoutBytes), showBytes(lr.stdoutBytes));
    EXPECT_EQ(showBytes(wr.stderrBytes), showBytes(lr.stderrBytes));
    EXPECT_EQ(w.list(), l.list());
    for (const std::string& name : l.list()) EXPECT_EQ(w.read(name), l.read(name)) << name;
  }
}

// Ctrl-C at the question ends the run as Windows ends it (STATUS_CONTROL_C_EXIT,
// whose low byte Wine passes on: 58), never as a success; nothing is
// deleted and the terminal's modes are as they were.
TEST_F(WineTest, CtrlCAtTheQuestionEndsTheRun) {
  put("ALL256.BIN", allBytesTwice(), utcTime(1992, 6, 15, 12, 30, 0));
  put("ALL256.FFF", "an older text file\r\n", utcTime(2010, 5, 5, 5, 5, 6));
  RunResult w = wineConsole({"Fall256.bin"}, wineDir.path(), "for NO!", mirzel_test::keys::kCtrlC);
  EXPECT_TRUE(w.exited && w.exitCode == 58) << w.describe();
  EXPECT_TRUE(w.termiosRestored) << w.termiosDifference;
  EXPECT_EQ(wineDir.read("ALL256.FFF"), "an older text file\r\n");
}

// Wine shows a Unix symbolic link as the file it leads to (no reparse
// point); the link is told by where the file it opens lies.  A link at a
// result's name is refused before any question, as on Linux, and nothing
// behind it is deleted or written: a text form's name leading to a file
// in another directory (once asked about and deleted), a restored file's
// name leading to an empty file (once replaced through the link).  A name
// in the object manager's namespace (\??\) is no file either.
TEST_F(WineTest, LinksAtResultsNamesAreRefusedAsOnLinux) {
  struct Case {
    const char* what;
    Args args;
    const char* link;    // the link's name
    const char* target;  // the file it leads to, in ELSEWHERE
    const char* bytes;   // that file's bytes
  };
  const std::vector<Case> cases = {
      {"a link to a file elsewhere at the text form's name", {"Fdemo.bin"}, "DEMO.FFF", "OLD.FFF",
       "another directory's text form"},
      {"a link to an empty file at the restored file's name", {"Fdemo.fff"}, "DEMO.BIN", "EMPTY", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (TempDir* d : {&wineDir, &linuxDir}) {
      for (const std::string& name : d->list())
        if (name.find('/') == std::string::npos && name.back() != '/') std::remove(d->pathOf(name).c_str());
      d->write("DEMO.BIN", model::kDemoBinary);
      d->write("DEMO.FFF", model::kDemoTextForm);
      std::remove(d->pathOf(c.link).c_str());
      d->write(std::string("ELSEWHERE/") + c.target, c.bytes);
      d->symlink(d->pathOf(std::string("ELSEWHERE/") + c.target), c.link);
    }
    RunResult w = winePipes(c.args, wineDir.path(), "y\n");
    RunResult l = linuxPipes(c.args, linuxDir.path(), "y\n");
    EXPECT_TRUE(samePipeEnd(w, l));
    EXPECT_EQ(w.exitCode, 1) << w.describe();
    EXPECT_NE(w.stdoutBytes.find(std::string(c.link) + "\r\nNo access allowed.\r\n"), std::string::npos)
        << showBytes(w.stdoutBytes);
    EXPECT_EQ(wineDir.read(std::string("ELSEWHERE/") + c.target), c.bytes);
    EXPECT_TRUE(std::filesystem::is_symlink(wineDir.pathOf(c.link)));
  }
  std::string dosPath = wineDir.path();
  std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
  RunResult w = winePipes({"F\\??\\Z:" + dosPath + "\\DEMO.BIN"}, wineDir.path());
  EXPECT_EQ(w.exitCode, 1) << w.describe();
  EXPECT_NE(w.stdoutBytes.find("No access allowed.\r\n"), std::string::npos) << showBytes(w.stdoutBytes);
}

// The text file that "Can I delete it?" asked about is rewritten while the
// question waits: Y no longer replaces it.  It stays as rewritten, and the
// new text form stays under its own name.
TEST_F(WineTest, TextFileChangedWhileTheQuestionWaitsStays) {
  wineDir.write("DEMO.BIN", model::kDemoBinary);
  wineDir.write("DEMO.FFF", "an older text form");
  wineDir.setModified("DEMO.FFF", utcTime(2001, 1, 1, 1, 1, 2));
  std::vector<Step> script;
  Step rewrite = mirzel_test::after("Type \"Y\" for yes", "");
  const std::string path = wineDir.pathOf("DEMO.FFF");
  rewrite.action = [path] {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "a rewritten form!!";
  };
  script.push_back(rewrite);
  Step keyPress;
  keyPress.waitKeyMode = true;
  keyPress.keys = "y";
  script.push_back(keyPress);
  RunResult w = mirzel_test::runInTerminal(withExe({"Fdemo.bin"}), wineDir.path(), script, wineOptions({}));
  EXPECT_EQ(w.exitCode, 1) << w.describe();
  EXPECT_NE(w.transcript.find("DEMO.FFF  changed while I was asking.  I leave it as it is.\r\n"
                              "I kept my result as DEMO.FFF."),
            std::string::npos)
      << w.describe();
  EXPECT_EQ(wineDir.read("DEMO.FFF"), "a rewritten form!!");
  std::vector<std::string> names = wineDir.list();
  EXPECT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    if (name != "DEMO.BIN" && name != "DEMO.FFF") {
      EXPECT_EQ(wineDir.read(name).substr(0, 10), "mirzel0000") << name;
    }
  }
}

// A file that another Windows program holds open, shared with nobody (a
// sharing violation, Windows error 32), is "No access allowed." (DOS error
// 5): as the file to convert, and at the text form's name, which is then
// neither deleted nor written.
TEST_F(WineTest, FileHeldByAnotherProgramIsNoAccess) {
  wineDir.write("HELD.BIN", "held by another program");
  wineDir.write("FREE.BIN", "free");
  wineDir.write("FREE.FFF", "an older text file\r\n");
  for (const char* held : {"HELD.BIN", "FREE.FFF"}) {
    SCOPED_TRACE(held);
    std::thread holder([&] {
      mirzel_test::runWithoutTerminal(underWine({MIRZEL_HOLD_FILE_EXE, held}), wineDir.path(), "", wineOptions({}));
    });
    for (int i = 0; i < 400 && !wineDir.exists(std::string(held) + ".HELD"); ++i) usleep(50000);
    ASSERT_TRUE(wineDir.exists(std::string(held) + ".HELD"));
    RunResult w = winePipes({held == std::string("HELD.BIN") ? "Fheld.bin" : "Ffree.bin"}, wineDir.path(), "y\n");
    wineDir.write(std::string(held) + ".DONE", "");
    holder.join();
    EXPECT_TRUE(w.exited && w.exitCode == 1) << w.describe();
    EXPECT_NE(w.stdoutBytes.find("No access allowed.\r\n"), std::string::npos) << showBytes(w.stdoutBytes);
  }
  EXPECT_EQ(wineDir.read("HELD.BIN"), "held by another program");
  EXPECT_EQ(wineDir.read("FREE.FFF"), "an older text file\r\n");
}

// A full disk: the current directory is a small tmpfs (mounting needs
// root), as Wine's drive Z: shows it.  The short write is the DOS message,
// and what was written stays, as on Linux.
TEST_F(WineTest, FullDiskIsTheDiskFullMessage) {
  std::mt19937 rng(3);
  const std::string big = randomBytes(rng, 200000, 0);
  for (TempDir* d : {&wineDir, &linuxDir}) {
    d->write("BIG.BIN", big);
    d->setModified("BIG.BIN", utcTime(2002, 2, 2, 2, 2, 2));
    d->makeDir("FULL");
    if (mount("tmpfs", d->pathOf("FULL").c_str(), "tmpfs", 0, "size=48k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and CAP_SYS_ADMIN)";
  }
  RunResult w = winePipes({"F" + wineDir.pathOf("BIG.BIN")}, wineDir.pathOf("FULL"));
  RunResult l = linuxPipes({"F" + linuxDir.pathOf("BIG.BIN")}, linuxDir.pathOf("FULL"));
  const std::string wineForm = wineDir.read("FULL/BIG.FFF"), linuxForm = linuxDir.read("FULL/BIG.FFF");
  for (TempDir* d : {&wineDir, &linuxDir}) umount2(d->pathOf("FULL").c_str(), MNT_DETACH);
  EXPECT_TRUE(samePipeEnd(w, l));
  EXPECT_EQ(w.exitCode, 1);
  EXPECT_NE(w.stdoutBytes.find("There is not enough space on the diskette.\r\n"), std::string::npos);
  EXPECT_GE(wineForm.size(), 75u);
  EXPECT_EQ(wineForm.substr(0, 10), "mirzel0000");
  EXPECT_EQ(wineForm.size(), linuxForm.size());
}

// --patch, --apply and --show as on Linux: the same lines (the line ends
// aside), exit codes, patches byte for byte, results with the same bytes and
// dates; refusals that leave everything as it was.
TEST_F(WineTest, PatchCommandsMatchLinux) {
  auto lines = [](std::string s) {
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at, 1);
    return s;
  };
  std::mt19937 rng(9);
  std::string original = randomBytes(rng, 40000, 0);
  original.replace(10000, 20, "Press a key to go on");
  std::string changed = original, longer = original;
  changed.replace(10000, 20, "Taste druecken bitte");
  longer.replace(10000, 20, "Bitte eine Taste druecken");
  const time_t when = utcTime(1994, 3, 11, 12, 0, 0);
  model::Settings settings;
  auto formOf = [&](const std::string& data) {
    std::string form = model::textFormOf(data, settings, "EXE", when);
    // the header line records the original's length
    model::HeaderFields f;
    f.binaryLength = static_cast<uint32_t>(original.size());
    f.date = model::dosDateOf(when);
    f.time = model::dosTimeOf(when);
    f.extension = "EXE";
    return model::textFormWith(form.substr(model::kHeaderSize), f);
  };
  put("GAME.EXE", original, when);
  put("COPY.EXE", original, when);
  put("WRONG.EXE", changed, when);
  put("BACKUP.EXE", original, when);
  put("BACKUP.EXE.BAK", "mine", when);
  put("GAME.FFF", formOf(changed), when);
  put("LONG.FFF", formOf(longer), when);
  put("LONG.EXE", original, when);
  put("NEW.EXE", changed, when);
  put("FIX.IPS", std::string("PATCH\x00\x00\x02\x00\x02XY\x00\x00\x08\x00\x00\x00\x03*EOF\x00\x00\x0c", 26), when);
  put("SMALL.BIN", "abcdefghijklmnop", when);
  for (TempDir* d : {&wineDir, &linuxDir}) d->makeDir("FOLDER.EXE");
  const Args runs[] = {
      {"--patch", "GAME.FFF"},
      {"--patch", "LONG.FFF"},
      {"--patch", "LONG.FFF", "--"},
      {"--patch", "GAME.EXE", "new.exe"},
      {"--patch", "GAME.FFF"},  // GAME.BPS is there now
      {"--show", "GAME.BPS"},
      {"--show", "GAME.BPS", "COPY.EXE"},
      {"--apply", "GAME.BPS", "WRONG.EXE"},
      {"--apply", "GAME.BPS", "BACKUP.EXE"},
      {"--apply", "GAME.BPS", "FOLDER.EXE"},
      {"--apply", "GAME.BPS", "COPY.EXE"},
      {"--apply", "LONG.FFF", "--"},
      {"--apply", "FIX.IPS", "SMALL.BIN"},
      {"--show", "FIX.IPS"},
  };
  for (const Args& args : runs) {
    RunResult w = winePipes(args, wineDir.path());
    RunResult l = linuxPipes(args, linuxDir.path());
    ASSERT_TRUE(w.exited && l.exited) << join(args) << "\n" << w.describe();
    EXPECT_EQ(w.exitCode, l.exitCode) << join(args) << "\n" << w.stderrBytes;
    EXPECT_EQ(lines(w.stdoutBytes), l.stdoutBytes) << join(args);
    EXPECT_EQ(lines(w.stderrBytes), l.stderrBytes) << join(args);
  }
  EXPECT_TRUE(sameFiles({"COPY.EXE", "LONG.EXE", "GAME.EXE", "WRONG.EXE", "BACKUP.EXE"}));
  EXPECT_TRUE(wineDir.read("COPY.EXE") == changed);
  EXPECT_TRUE(wineDir.read("LONG.EXE") == longer);
  EXPECT_EQ(wineDir.modified("COPY.EXE"), when);
  EXPECT_TRUE(wineDir.read("WRONG.EXE") == changed);
  EXPECT_TRUE(wineDir.read("BACKUP.EXE") == original);
  EXPECT_EQ(wineDir.read("SMALL.BIN"), "abXYefgh***l");
}

// A temporary file that a stopped run of mirzel.exe left is named, never
// removed, as on Linux.
TEST_F(WineTest, StoppedRunsTemporaryFileIsNamedAndKept) {
  put("OLD.BIN", "abcdefgh", utcTime(2001, 1, 1, 0, 0, 0));
  put("NEW.BIN", "abcXefgh", utcTime(2001, 1, 1, 0, 0, 0));
  wineDir.write("~MZ00AB01.TMP", "half a result");
  RunResult w = winePipes({"--patch", "OLD.BIN", "NEW.BIN"}, wineDir.path());
  EXPECT_TRUE(w.exited && w.exitCode == 0) << w.describe() << w.stderrBytes;
  EXPECT_EQ(w.stderrBytes,
            "warning: ~MZ00AB01.TMP was left by a run of mirzel that was stopped before it was done: it is "
            "not needed; remove it when no run is going\r\n");
  EXPECT_EQ(wineDir.read("~MZ00AB01.TMP"), "half a result");
  EXPECT_TRUE(wineDir.exists("NEW.BPS"));
}

}  // namespace
}  // namespace mirzel_wine_test

namespace mirzel_wine_test {
namespace {

// Lines as the Linux program ends them.
std::string lfLines(std::string s) {
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at)) s.erase(at, 1);
  return s;
}

// The commands beside the conversion under Wine: the same lines (ended by
// CR LF there), the same exit codes, the same files, and the hint after a
// failed conversion back on standard error.
TEST_F(WineTest, CommandsMatchLinux) {
  std::string data = allBytesTwice() + std::string("\x01Press any key\0\0\0\0\x02Hello\0  Hello\0", 32) +
                     std::string(150, 'Q') + "Z";
  put("DATA.BIN", data, utcTime(1995, 3, 4, 5, 6, 8));
  RunResult w = winePipes({"FDATA.BIN"}, wineDir.path());
  RunResult l = linuxPipes({"FDATA.BIN"}, linuxDir.path());
  ASSERT_TRUE(samePipeEnd(w, l));
  for (TempDir* d : {&wineDir, &linuxDir}) {
    std::remove(d->pathOf("DATA.BIN").c_str());
    d->write("SOUND.FFF", d->read("DATA.FFF"));
  }
  struct Case {
    const char* what;
    Args args;
    std::function<void(TempDir&)> before;
  };
  auto lineFeeds = [](TempDir& d) {
    std::string form = d.read("DATA.FFF"), out;
    for (size_t i = 0; i < form.size(); ++i) {
      if (!(form[i] == '\r' && i + 1 < form.size() && form[i + 1] == '\n')) out += form[i];
    }
    d.write("DATA.FFF", out);
  };
  auto sound = [](TempDir& d) {
    d.write("DATA.FFF", d.read("SOUND.FFF"));
    std::remove(d.pathOf("DATA.FFF.BAK").c_str());
  };
  const std::vector<Case> cases = {
      {"check of a sound form", {"--check", "data.fff"}, sound},
      {"strings", {"--strings", "DATA.FFF"}, nullptr},
      {"find through escapes", {"--find", "DATA.FFF", "\\x7F\\x80\\x81"}, nullptr},
      {"find of two places", {"--find", "DATA.FFF", "Hello"}, nullptr},
      {"replace refused: two places", {"--replace", "DATA.FFF", "Hello", "Hi"}, nullptr},
      {"replace at an offset", {"--replace", "DATA.FFF", "Hello", "Hi", "--at", "0x21B"}, nullptr},
      {"replace into the spare bytes", {"--replace", "DATA.FFF", "Press any key", "Press a key, any!"},
       [&sound](TempDir& d) { sound(d); }},
      {"the .BAK is taken", {"--replace", "DATA.FFF", "Press", "Hit"}, nullptr},
      {"the conversion back of a form dos2unix changed", {"FDATA.FFF"},
       [&sound, &lineFeeds](TempDir& d) { sound(d); lineFeeds(d); }},
      {"check of it", {"--check", "DATA.FFF"}, [](TempDir& d) { std::remove(d.pathOf("DATA.").c_str()); }},
      {"repair of it", {"--repair", "DATA.FFF"}, nullptr},
      {"a wrong command line", {"--find", "DATA.FFF"}, nullptr},
      // a text longer than a DOS command tail is taken whole, never cut short
      {"a long text", {"--find", "DATA.FFF", std::string(150, 'Q') + "Y"}, nullptr},
      {"a long text that stands there", {"--find", "DATA.FFF", std::string(150, 'Q') + "Z"}, nullptr},
  };
  for (const Case& c : cases) {
    if (c.before) {
      c.before(wineDir);
      c.before(linuxDir);
    }
    // the name the decoder makes: the form of an extension "BIN"
    for (TempDir* d : {&wineDir, &linuxDir}) std::remove(d->pathOf("DATA.BIN").c_str());
    w = winePipes(c.args, wineDir.path());
    l = linuxPipes(c.args, linuxDir.path());
    EXPECT_EQ(w.exitCode, l.exitCode) << c.what << "\n" << w.describe();
    EXPECT_EQ(showBytes(lfLines(w.stdoutBytes)), showBytes(lfLines(l.stdoutBytes))) << c.what;
    EXPECT_EQ(showBytes(lfLines(w.stderrBytes)), showBytes(lfLines(l.stderrBytes))) << c.what;
    EXPECT_TRUE(sameFiles()) << c.what;
    if (std::string(c.what) == "replace at an offset") {
      EXPECT_EQ(l.exitCode, 0) << l.stderrBytes;
    }
  }
  EXPECT_TRUE(wineDir.read("DATA.FFF") == linuxDir.read("SOUND.FFF")) << "the repair under Wine";
}

// A name that the commands are given is never cut short to the length of a
// Windows path: a cut one could name another file.  Here the first 298
// characters of the typed name name a sound text form, and the name itself
// names nothing.
TEST_F(WineTest, CommandsNeverCutALongName) {
  put("A.BIN", allBytesTwice(), utcTime(2001, 1, 1, 0, 0, 0));
  ASSERT_EQ(winePipes({"FA.BIN"}, wineDir.path()).exitCode, 0);
  std::string directory;
  for (int level = 0; level < 6; ++level) directory += std::string(45, 'D') + "/";
  const std::string form = directory + std::string(18, 'F') + ".FFF";  // 298 characters
  ASSERT_EQ(form.size(), 298u);
  std::filesystem::create_directories(wineDir.pathOf(directory));
  wineDir.write(form, wineDir.read("A.FFF"));
  ASSERT_EQ(winePipes({"--check", form}, wineDir.path()).exitCode, 0) << "the form itself is sound";
  RunResult w = winePipes({"--check", form + "XYZ"}, wineDir.path());
  EXPECT_TRUE(w.exited && w.exitCode == 1) << w.describe();
}

}  // namespace
}  // namespace mirzel_wine_test
