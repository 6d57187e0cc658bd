// The POSIX host as a Unix program meets it: the screen is standard output,
// keys come from standard input (a line a key from a pipe), closed standard
// descriptors are taken by /dev/null, only regular files are read or
// written, a result name is taken only while it is free, a file that
// changes while it is read fails the run, and on a terminal the screen is
// the PC's 80-column screen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "conversion_messages.h"
#include "support/temporary_names.h"

namespace mirzel_test {
namespace {

using namespace conversion_text;

RunOptions shell() {
  RunOptions o;
  o.binary = "/bin/sh";
  o.argv0 = "sh";
  return o;
}

// "exec mirzel ARGS REDIRECTIONS" for sh -c.
std::string execMirzel(const std::string& args, const std::string& redirections) {
  return "exec " + mirzelCommand() + " " + args + " " + redirections;
}

// A text form of `bytes` made by the program itself, as T.FFF; the binary
// file is gone again.
void makeTextForm(const TempDir& d, const std::string& bytes) {
  d.write("T.BIN", bytes);
  RunResult made = runWithoutTerminal({"Ft.bin"}, d.path());
  ASSERT_TRUE(exitedWith(made, 0)) << made.describe();
  ASSERT_EQ(unlink(d.pathOf("T.BIN").c_str()), 0);
}

void spoilCheckCharacter(const TempDir& d) {
  std::string t = d.read("T.FFF");
  t[72] = static_cast<char>(t[72] == '!' ? '"' : '!');
  d.write("T.FFF", t);
}

void makeFifo(const TempDir& d, const std::string& name) {
  ASSERT_EQ(mkfifo(d.pathOf(name).c_str(), 0644), 0);
}

class HostStreams : public MirzelTest {};

// --- Every question, answered from a pipe, from the terminal, or never ----------

struct Question {
  const char* name;
  std::vector<std::string> args;
  std::string asked;  // the screen behind the banner up to the answer
  std::string yes;    // behind it after Y
  std::string no;     // behind it after N
  int noExit;

  void prepare(const TempDir& d) const {
    if (std::string(name) == "TextFileExists") {
      d.write("A.BIN", "abc");
      d.write("A.FFF", "an earlier text form");
      return;
    }
    makeTextForm(d, "restored");
    if (std::string(name) == "HeaderLineChanged") spoilCheckCharacter(d);
  }
  // The old text form gone or kept; the binary file restored or not made.
  void expectFiles(const TempDir& d, bool answeredYes) const {
    if (std::string(name) == "TextFileExists") {
      if (answeredYes) {
        EXPECT_EQ(d.read("A.FFF").substr(0, 6), "mirzel");
      } else {
        EXPECT_EQ(d.read("A.FFF"), "an earlier text form");
      }
    } else if (answeredYes) {
      EXPECT_EQ(d.read("T.BIN"), "restored");
    } else {
      EXPECT_FALSE(d.exists("T.BIN"));
    }
  }
};

void PrintTo(const Question& q, std::ostream* os) { *os << q.name; }

std::vector<Question> questions() {
  return {
      {"TextFileExists", {"Fa.bin"}, "A.FFF" + text(kExistsQuestion),
       text(kDeletingMessage) + text(kTextFormMadeBox), text(kNotDeletedMessage), 1},
      {"HeaderLineChanged", {"Ft.fff"}, text(kHeaderWarning),
       text(kYesConvertingLine) + text(kSoftwareMadeBox), text(kNoAbortingLine), 1},
      {"OptionsTyped", {"Ft.fff", "L50"}, text(kOptionsWarning),
       text(kYesConvertingLine) + text(kSoftwareMadeBox), text(kNoAbortingLine), 0},
  };
}

class Questions : public ::testing::TestWithParam<Question> {};

// From a pipe each line is one key, its first byte; end of input is no
// answer: the run ends, and nothing is deleted or made.
TEST_P(Questions, AnsweredFromAPipeALineAKey) {
  const Question& q = GetParam();
  struct Answer {
    std::string input;
    int answer;  // 1 yes, 0 no, -1 none
  } answers[] = {{"y\n", 1},          {"yes, please\n", 1}, {"Y", 1},         {"quit\nyes\n", 1},
                 {"n\n", 0},          {"\nmaybe\nN\n", 0}, {"", -1},          {"\n\nq\n", -1}};
  for (const Answer& a : answers) {
    TempDir d;
    q.prepare(d);
    RunResult r = runWithoutTerminal(q.args, d.path(), a.input);
    const int exitCode = a.answer == 1 ? 0 : a.answer == 0 ? q.noExit : 1;
    const std::string after = a.answer == 1 ? q.yes : a.answer == 0 ? q.no : text(kNoKeyMessage);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(exitedWith(r, exitCode)) << a.input << r.describe();
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(q.asked + after)) << a.input;
    EXPECT_EQ(r.stdoutBytes.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.stderrBytes, "");
    q.expectFiles(d, a.answer == 1);
  }
}

// Alt-Y and Alt-N are extended keys on the PC, which the questions ignore.
TEST_P(Questions, AltKeysAreNoAnswers) {
  const Question& q = GetParam();
  for (const char* answer : {"n", "y"}) {
    TempDir d;
    q.prepare(d);
    RunResult r = runInTerminal(q.args, d.path(),
                                {after(q.asked, "\x1by"), whenWaiting("\x1bN"), whenWaiting("\x1b" "5"),
                                 whenWaiting(answer)});
    const bool yes = answer[0] == 'y';
    EXPECT_EQ(r.stepsDone, 4u) << r.describe();
    EXPECT_TRUE(exitedWith(r, yes ? 0 : q.noExit)) << r.describe();
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(q.asked + (yes ? q.yes : q.no)));
    q.expectFiles(d, yes);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, Questions, ::testing::ValuesIn(questions()),
                         [](const ::testing::TestParamInfo<Question>& i) { return i.param.name; });

// --- Closed standard descriptors ----------------------------------------------------

// A descriptor closed at start is /dev/null for the run: the text form does
// not take the screen's descriptor, nor the input the keyboard's.
TEST_F(HostStreams, ClosedDescriptorsAreTakenByDevNull) {
  dir.write("A.BIN", "y\ny\nsome program\n");
  RunResult reference = runNoTty({"Fa.bin"});
  ASSERT_TRUE(exitedWith(reference, 0));
  const std::string textForm = dir.read("A.FFF");
  struct Case {
    const char* name;
    bool terminal;
    std::string redirections;
    std::string oldTextForm;  // at A.FFF before the run; empty: none
    int exitCode;
  } cases[] = {
      {"all three, no terminal", false, "</dev/null >&- 2>&-", "", 0},
      {"output and error, in a terminal", true, ">&- 2>&-", "", 0},
      {"input, at the question", true, "<&-", "an earlier text form", 1},
      {"input, no terminal", false, "<&- 2>&-", "an earlier text form", 1},
  };
  for (const Case& c : cases) {
    unlink(dir.pathOf("A.FFF").c_str());
    if (!c.oldTextForm.empty()) dir.write("A.FFF", c.oldTextForm);
    const std::vector<std::string> args = {"-c", execMirzel("Fa.bin", c.redirections)};
    RunResult r = c.terminal ? runInTerminal(args, dir.path(), {}, shell())
                             : runWithoutTerminal(args, dir.path(), "", shell());
    EXPECT_TRUE(exitedWith(r, c.exitCode)) << c.name << r.describe();
    EXPECT_EQ(dir.read("A.FFF"), c.oldTextForm.empty() ? textForm : c.oldTextForm) << c.name;
    if (c.redirections.find(" >&-") != std::string::npos || c.redirections.find(">&-") == 0) {
      EXPECT_EQ(r.raw, "") << c.name;
    }
    if (c.redirections == "<&-") {
      EXPECT_NE(r.transcript.find(text(kExistsQuestion) + text(kNoKeyMessage)), std::string::npos)
          << c.name << r.describe();
    }
  }
}

// --- Only regular files ----------------------------------------------------------------

// A device, a FIFO or a directory as the input or at a result's name is
// refused before anything is made, and is left as it was: a FIFO keeps
// what was waiting in it.
TEST_F(HostStreams, DevicesFifosAndDirectoriesAreNoFiles) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> setup;
    std::vector<std::string> args;
    std::string shown;
    const char* fifo;  // a FIFO that must still hold what was put in it
  } cases[] = {
      {"a device as input", [](const TempDir&) {}, {"F/dev/zero"},
       "\\DEV\\ZERO." + text(kAccessDenied), nullptr},
      {"a FIFO as input", [](const TempDir& d) { makeFifo(d, "P.BIN"); }, {"Fp.bin"},
       "P.BIN" + text(kAccessDenied), "P.BIN"},
      {"a FIFO at the text name",
       [](const TempDir& d) {
         d.write("A.BIN", "abc");
         makeFifo(d, "A.FFF");
       },
       {"Fa.bin"}, "A.FFF\r\n" + text(kAccessDenied), "A.FFF"},
      {"a FIFO at the restored name",
       [](const TempDir& d) {
         makeTextForm(d, "abc");
         makeFifo(d, "T.BIN");
       },
       {"Ft.fff"}, "T.BIN\r\n" + text(kAccessDenied), "T.BIN"},
      {"a directory at the text name",
       [](const TempDir& d) {
         d.write("A.BIN", "abc");
         d.makeDir("A.FFF");
       },
       {"Fa.bin"}, "A.FFF\r\n" + text(kAccessDenied), nullptr},
  };
  for (const Case& c : cases) {
    TempDir d;
    c.setup(d);
    const std::vector<std::string> before = d.list();
    int fifo = -1;
    if (c.fifo != nullptr) {
      fifo = open(d.pathOf(c.fifo).c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(fifo, 0);
      ASSERT_EQ(write(fifo, "waiting", 7), 7);
    }
    RunResult r = runInTerminal(c.args, d.path());
    EXPECT_TRUE(exitedWith(r, 1)) << c.name << r.describe();
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(c.shown)) << c.name;
    EXPECT_EQ(d.list(), before) << c.name;
    if (fifo >= 0) {
      char got[16] = {};
      EXPECT_EQ(read(fifo, got, sizeof got), 7) << c.name;
      EXPECT_EQ(std::string(got), "waiting") << c.name;
      close(fifo);
    }
  }
}

// --- A binary file that changes while it is encoded ------------------------------

// The length is recorded before the question about the old text form; the
// file then grows or shrinks while the question waits.  The body would not
// hold the recorded length: the run fails, with no success box.
TEST_F(HostStreams, FileChangedWhileReadFailsTheRun) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"grows", [](const std::string& path) {
         int fd = open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(write(fd, "more", 4), 4);
         close(fd);
       }},
      {"shrinks", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 50000), 0); }},
  };
  for (const Case& c : cases) {
    TempDir d;
    d.write("A.BIN", std::string(100000, 'a'));
    d.write("A.FFF", "an earlier text form");
    const std::string path = d.pathOf("A.BIN");
    Step answer = after("A.FFF" + text(kExistsQuestion), "y");
    answer.action = [&] { c.change(path); };
    RunResult r = runInTerminal({"Fa.bin"}, d.path(), {answer});
    EXPECT_TRUE(exitedWith(r, 1)) << c.name << r.describe();
    // The text form asked about stays whole; the part stays under its own name.
    EXPECT_EQ(showBytes(withoutProcessNumbers(afterBanner(r))),
              showBytes("A.FFF" + text(kExistsQuestion) + text(kDeletingMessage) + "A.BIN\r\n" +
                        text(kNotSameDevice) + kKeptPart + "A.FFF.N.TMP.\r\n"))
        << c.name;
    EXPECT_EQ(d.read("A.FFF"), "an earlier text form") << c.name;
  }
}

// --- Two runs making the same result at once ---------------------------------------

#ifdef MIRZEL_CREATE_RACE
// Another run makes the result while this one writes its own: the other
// run's file stays, and this run's result stays under its own name.
TEST_F(HostStreams, ResultMadeMeanwhileIsNeverReplaced) {
  RunOptions o;
  o.binary = MIRZEL_DYNAMIC_BINARY;
  // Under the sanitizers their runtime need not come first for the shim.
  o.env = {"LD_PRELOAD=" MIRZEL_CREATE_RACE, "MIRZEL_RACE_BYTES=the other run's result",
           "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
  {
    TempDir d;
    d.write("A.BIN", "abc");
    RunResult r = runWithoutTerminal({"Fa.bin"}, d.path(), "n\n", o);
    EXPECT_TRUE(exitedWith(r, 1)) << r.describe();
    EXPECT_EQ(showBytes(withoutProcessNumbers(afterBanner(r))),
              showBytes("A.FFF" + std::string(kTakenMeanwhile) + "A.FFF.N.TMP.\r\n"));
    EXPECT_EQ(d.read("A.FFF"), "the other run's result");
    EXPECT_EQ(withoutProcessNumbers(d.list()), (std::vector<std::string>{"A.BIN", "A.FFF", "A.FFF.N.TMP"}));
  }
  {
    TempDir d;
    makeTextForm(d, "abc");
    RunResult r = runWithoutTerminal({"Ft.fff"}, d.path(), "", o);
    EXPECT_TRUE(exitedWith(r, 1)) << r.describe();
    EXPECT_EQ(showBytes(withoutProcessNumbers(afterBanner(r))),
              showBytes("T.BIN" + std::string(kTakenMeanwhile) + "T.BIN.N.TMP.\r\n"));
    EXPECT_EQ(d.read("T.BIN"), "the other run's result");
  }
}
#endif

// --- E names an extension, not a place ----------------------------------------------

TEST_F(HostStreams, ExtensionWithAPathMarkIsRefused) {
  for (const std::string e : {"Ea/b", "E\\ab", "Eb:", "E/", "Ex\\"}) {
    RunResult r = run({"Ffoo", e});
    const std::string echo = " Ffoo " + e.substr(0, e.find_first_of(":\\/") + 1);
    EXPECT_TRUE(exitedWith(r, 1)) << e;
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(echo + "\r\n" + text(kEPathMessage))) << e;
    EXPECT_TRUE(onlyFixturesLeft()) << e;
  }
}

// --- Logs: no escape sequence, positioned screens as rows ---------------------------

// The chart's row `row` as the PC shows it: seven cells of a glyph and its
// code, the last cell of a full row without its trailing space.
std::string chartRow(int row) {
  std::string out;
  for (int cell = 0; cell < 7 && row * 7 + cell < 256; ++cell) {
    const int code = row * 7 + cell;
    char number[16];
    snprintf(number, sizeof number, " chr(%3d)", code);
    out += code == 0 ? ' ' : static_cast<char>(code);
    out += number;
    if (cell < 6 || code == 255) out += ' ';
  }
  return out;
}

TEST_F(HostStreams, LogsHoldTheScreenWithoutEscapeSequences) {
  RunResult help = runNoTty({});
  EXPECT_TRUE(exitedWith(help, 0));
  EXPECT_EQ(help.stdoutBytes.find('\x1b'), std::string::npos);

  RunResult chart = runNoTty({"+++"}, "\n");
  EXPECT_TRUE(exitedWith(chart, 0)) << chart.describe();
  EXPECT_EQ(chart.stdoutBytes.find('\x1b'), std::string::npos);
  std::string expected;
  for (int row = 0; row < 37; ++row) {
    expected += chartRow(row) + "\r\n";
    if (row == 22) expected += "Type any key to continue.\r\n";
  }
  EXPECT_EQ(showBytes(afterBanner(chart)), showBytes(expected));
}

// --- The PC's screen on a terminal ------------------------------------------------------

// The teletype wraps behind column 80, so an 80-character row and its CR LF
// leave an empty row, whatever the width of the terminal.
TEST_F(HostStreams, EightyColumnsThenCrLfLeaveAnEmptyRow) {
  const std::string name = "F" + std::string(76, 'a');  // the echo: 80 characters
  for (int cols : {80, 100}) {
    RunOptions o;
    o.cols = cols;
    RunResult r = run({name, "Q"}, {}, o);
    EXPECT_TRUE(exitedWith(r, 1));
    const std::string echo = " F" + std::string(76, 'a') + " Q";
    int at = -1;
    for (int row = 0; row < 25; ++row)
      if (r.screen[row].substr(0, 80) == echo) at = row;
    ASSERT_GE(at, 0) << r.describe();
    ASSERT_LT(at, 23) << r.describe();
    EXPECT_EQ(r.screen[at + 1], std::string(cols, ' ')) << cols << r.describe();
    EXPECT_EQ(r.screen[at + 2].substr(0, 17), "Unknown parameter") << cols << r.describe();
  }
}

// The chart's cells have attribute 7 even when the terminal was left in
// reverse video before the run.
TEST_F(HostStreams, ChartCellsInTheNormalRenditionAfterReverseVideo) {
  const std::vector<std::string> args = {"-c", "printf '\\033[7m'; " + execMirzel("+++", "")};
  RunResult r = runInTerminal(args, dir.path(),
                              {after("Type any key to continue.", ""), whenWaiting("x")}, shell());
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  for (int row = 0; row < 14; ++row) {
    EXPECT_EQ(r.reversed[row].substr(0, 77), std::string(77, ' ')) << "row " << row;
  }
}

}  // namespace
}  // namespace mirzel_test
