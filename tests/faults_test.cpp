// Faults from outside the program, each through the real binary: a current
// directory that takes no new file (no write permission, a read-only file
// system), an input without read permission, Ctrl-C and SIGTERM while a
// question waits, and standard input closed while a question waits in a run
// without a terminal.  Each test checks what the user sees and that nothing
// is lost: the input as it was, no result where none may be.
//
// One table holds the faults that could once end in success with a wrong
// file: the screen redirected into the input or a result, another run or
// program at the result's name (made real by the create_race shim), a file
// size limit, a file rewritten to the same length while it is read, names
// with control codes, a symbolic link at the text form's name, a hang-up at
// a question and a terminal left in reverse video.
//
// More runs with strace in front: a result is made under a name of its
// own and takes its name whole, so another program at the result's name
// while a run writes, a text file changed while the question waits, a
// signal or a kill at any write, runs racing to one name, a kernel or file
// system without renameat2 or hard links, and a same-length change on a
// file system with whole-second times (a loop-mounted ext4, as root) each
// end with nothing lost and at most one success.
//
// (A full disk, a directory or a symbolic link at the output name and a
// directory named as the input are tested with the encoder, the decoder and
// the driver.)
//
// As root, permissions do not hold; those runs drop to the user nobody
// through setpriv(1).  The read-only file system is a small tmpfs that the
// test mounts, which needs root; elsewhere that case is skipped.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "support/temporary_names.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

namespace msg = conversion_text;
using namespace std::string_literals;

const uid_t kNobody = 65534;

// The worked example's text form, its header line changed when asked.
std::string demoTextForm(bool headerChanged = false) {
  std::string text = model::kDemoTextForm;
  if (headerChanged) text[40] = 'X';  // a blank field: the check character no longer matches
  return text;
}

bool isRoot() { return geteuid() == 0; }

// A run as a user that permissions hold for: as root, through setpriv as
// nobody; otherwise as is.
struct Unprivileged {
  std::vector<std::string> args;
  RunOptions options;
};
Unprivileged unprivileged(const std::vector<std::string>& args) {
  Unprivileged u;
  if (!isRoot()) {
    u.args = args;
    return u;
  }
  u.options.binary = "/usr/bin/setpriv";
  u.args = {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
            "--clear-groups", "--"};
  for (const std::string& word : mirzelCommandWords()) u.args.push_back(word);
  u.args.insert(u.args.end(), args.begin(), args.end());
  return u;
}

// Files as they were: each name with its bytes.
struct Fixture {
  std::string name;
  std::string bytes;
};

::testing::AssertionResult unchanged(const TempDir& dir, const std::string& sub,
                                     const std::vector<Fixture>& fixtures) {
  for (const Fixture& f : fixtures) {
    const std::string path = sub.empty() ? f.name : sub + "/" + f.name;
    if (!dir.exists(path)) return ::testing::AssertionFailure() << f.name << " is gone";
    if (dir.read(path) != f.bytes) return ::testing::AssertionFailure() << f.name << " was changed";
  }
  return ::testing::AssertionSuccess();
}

// --- A current directory that takes no new file -------------------------------------

enum class Direction { kEncode, kDecode };
enum class Cause { kNoWritePermission, kReadOnlyFileSystem };

struct NoNewFileCase {
  const char* name;
  Direction direction;
  Cause cause;
};
std::ostream& operator<<(std::ostream& o, const NoNewFileCase& c) { return o << c.name; }

class NoNewFile : public MirzelTest, public ::testing::WithParamInterface<NoNewFileCase> {
 protected:
  void TearDown() override {
    if (mounted_) umount2(dir.pathOf("RO").c_str(), MNT_DETACH);
    chmod(dir.path().c_str(), 0700);
  }
  bool mounted_ = false;
};

// The existence test finds nothing, the create is refused: the result's
// name, then "No access allowed."; nothing is made and the input stays.
TEST_P(NoNewFile, ResultRefusedInputKept) {
  const NoNewFileCase& c = GetParam();
  const bool encode = c.direction == Direction::kEncode;
  const Fixture input = encode ? Fixture{"DEMO.BIN", model::kDemoBinary} : Fixture{"DEMO.FFF", demoTextForm()};
  const std::string typed = encode ? "Fdemo.bin" : "Fdemo.fff";
  const std::string result = encode ? "DEMO.FFF" : "DEMO.BIN";

  std::string cwd = dir.path();
  std::string sub;
  RunResult r;
  if (c.cause == Cause::kReadOnlyFileSystem) {
    sub = "RO";
    dir.makeDir(sub);
    cwd = dir.pathOf(sub);
    if (mount("tmpfs", cwd.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and CAP_SYS_ADMIN)";
    mounted_ = true;
    dir.write(sub + "/" + input.name, input.bytes);
    ASSERT_EQ(mount("tmpfs", cwd.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << "remount read-only";
    r = runInTerminal({typed}, cwd);
  } else {
    dir.write(input.name, input.bytes);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    Unprivileged u = unprivileged({typed});
    r = runInTerminal(u.args, cwd, {}, u.options);
  }
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(result + "\r\n" + text(kAccessDenied)));
  EXPECT_TRUE(unchanged(dir, sub, {input}));
  EXPECT_FALSE(dir.exists(sub.empty() ? result : sub + "/" + result));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NoNewFile,
    ::testing::Values(
        NoNewFileCase{"EncodeWithoutWritePermission", Direction::kEncode, Cause::kNoWritePermission},
        NoNewFileCase{"DecodeWithoutWritePermission", Direction::kDecode, Cause::kNoWritePermission},
        NoNewFileCase{"EncodeOnReadOnlyFileSystem", Direction::kEncode, Cause::kReadOnlyFileSystem},
        NoNewFileCase{"DecodeOnReadOnlyFileSystem", Direction::kDecode, Cause::kReadOnlyFileSystem}),
    [](const ::testing::TestParamInfo<NoNewFileCase>& i) { return std::string(i.param.name); });

// --- An input without read permission ---------------------------------------------------

class UnreadableInput : public MirzelTest {
 protected:
  void TearDown() override { chmod(dir.pathOf("DEMO.BIN").c_str(), 0644); }
};

// The open is refused: the name as typed and stored, then the message.  The
// directory itself takes new files, so nothing but the input stops the run.
TEST_F(UnreadableInput, NameAndNoAccess) {
  dir.write("DEMO.BIN", model::kDemoBinary);
  ASSERT_EQ(chmod(dir.pathOf("DEMO.BIN").c_str(), 0), 0);
  if (isRoot()) {
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
  Unprivileged u = unprivileged({"Fdemo.bin"});
  RunResult r = run(u.args, {}, u.options);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("DEMO.BIN" + text(kAccessDenied)));
  EXPECT_TRUE(onlyFixturesLeft());
  chmod(dir.pathOf("DEMO.BIN").c_str(), 0644);
  EXPECT_TRUE(unchanged(dir, "", {{"DEMO.BIN", model::kDemoBinary}}));
}

// --- A question that is never answered -------------------------------------------------

// Two questions: the encoder's before it deletes an existing text file, and
// recognition's about a changed header line.  Neither may be taken as yes.
enum class Question { kDeleteTextFile, kChangedHeader };

struct QuestionSetup {
  std::vector<Fixture> fixtures;
  std::string typed;
  std::string lastLineOfQuestion;
  std::string yesLine;  // what would follow a Y
};

QuestionSetup setupFor(Question q) {
  if (q == Question::kDeleteTextFile) {
    return {{{"DEMO.BIN", model::kDemoBinary}, {"DEMO.FFF", "an older text file\r\n"}},
            "Fdemo.bin",
            msg::kExistsQuestion.back(),
            msg::kDeletingMessage.back()};
  }
  return {{{"DEMO.FFF", demoTextForm(true)}},
          "Fdemo.fff",
          msg::kHeaderWarning.back(),
          "Yes.  Converting"};
}

struct InterruptCase {
  const char* name;
  Question question;
  std::string key;  // typed at the question, or
  int signal;       // sent to the program there
};
std::ostream& operator<<(std::ostream& o, const InterruptCase& c) { return o << c.name; }

class InterruptedQuestion : public MirzelTest,
                            public ::testing::WithParamInterface<InterruptCase> {};

// The run ends at once, not with exit code 0, with the terminal's modes
// restored; the files are as they were and nothing new is made.
TEST_P(InterruptedQuestion, EndsWithoutLosingAnything) {
  const InterruptCase& c = GetParam();
  const QuestionSetup s = setupFor(c.question);
  for (const Fixture& f : s.fixtures) dir.write(f.name, f.bytes);
  Step step = c.signal != 0 ? signalAfter(s.lastLineOfQuestion, c.signal)
                            : after(s.lastLineOfQuestion, c.key);
  RunResult r = run({s.typed}, {step});
  EXPECT_EQ(r.stepsDone, 1u) << r.describe();
  EXPECT_FALSE(r.timedOut) << r.describe();
  EXPECT_TRUE(r.signaled || (r.exited && r.exitCode != 0)) << r.describe();
  EXPECT_TRUE(r.termiosRestored) << r.termiosDifference;
  EXPECT_EQ(r.transcript.find(s.yesLine), std::string::npos) << r.describe();
  EXPECT_TRUE(unchanged(dir, "", s.fixtures));
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InterruptedQuestion,
    ::testing::Values(
        InterruptCase{"CtrlCAtDeleteQuestion", Question::kDeleteTextFile, keys::kCtrlC, 0},
        InterruptCase{"SigtermAtDeleteQuestion", Question::kDeleteTextFile, "", SIGTERM},
        InterruptCase{"CtrlCAtHeaderWarning", Question::kChangedHeader, keys::kCtrlC, 0},
        InterruptCase{"SigtermAtHeaderWarning", Question::kChangedHeader, "", SIGTERM}),
    [](const ::testing::TestParamInfo<InterruptCase>& i) { return std::string(i.param.name); });

class ClosedInput : public MirzelTest, public ::testing::WithParamInterface<Question> {};

// Without a terminal the keys are standard input.  Keys that answer nothing
// are ignored; when the input ends, the wait ends with a message and exit
// code 1, and the question is not taken as answered yes.
TEST_P(ClosedInput, QuestionNotTakenAsYes) {
  const QuestionSetup s = setupFor(GetParam());
  for (const Fixture& f : s.fixtures) dir.write(f.name, f.bytes);
  RunResult r = runNoTty({s.typed}, "xq \r");
  EXPECT_FALSE(r.timedOut) << "waited for a key that cannot come";
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string question = s.lastLineOfQuestion + "\r\n";
  const size_t at = r.transcript.find(question);
  ASSERT_NE(at, std::string::npos) << r.describe();
  const std::string after = r.transcript.substr(at + question.size());
  EXPECT_FALSE(after.empty()) << "no message";
  EXPECT_EQ(after.find(s.yesLine), std::string::npos) << showBytes(after);
  EXPECT_TRUE(unchanged(dir, "", s.fixtures));
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Faults, ClosedInput,
                         ::testing::Values(Question::kDeleteTextFile, Question::kChangedHeader),
                         [](const ::testing::TestParamInfo<Question>& i) {
                           return std::string(i.param == Question::kDeleteTextFile
                                                  ? "AtDeleteQuestion"
                                                  : "AtHeaderWarning");
                         });

// --- No run ends in success with a wrong file ------------------------------------------

// Where the screen of a run went: standard output (or the terminal),
// standard error, or nowhere at all.
enum class Screen { kStdout, kStderr, kNowhere };

// A file after the run: its bytes, or any bytes when not given.
struct FileAfter {
  std::string name;
  std::optional<std::string> bytes;
};

struct WrongFileCase {
  const char* name;
  std::function<void(const TempDir&)> setup;
  // A shell command line; "$MIRZEL" is the program (the dynamically linked one
  // with the shim preloaded when `race` is set), $LAUNCHER the words that
  // start it (none for the build's own program).
  std::string command;
  bool terminal;
  std::string race;   // NAME=VALUE for the create_race shim; empty: no shim
  std::string input;  // standard input of a run without a terminal
  std::function<std::vector<Step>(const TempDir&)> keys;  // a terminal's key script
  Screen screen;
  std::string shown;  // the screen behind the banner
  int exitCode;
  std::vector<FileAfter> after;  // every entry of the directory after the run
  std::function<void(const TempDir&, const RunResult&)> check = nullptr;  // more to check
};
std::ostream& operator<<(std::ostream& o, const WrongFileCase& c) { return o << c.name; }

const std::string kOther = "the other run's result";

// What follows the result's name when another program made a file there
// while the run wrote its own: the name the run's result stays under.
std::string takenMeanwhile(const std::string& name) {
  return conversion_text::kTakenMeanwhile + name + ".N.TMP.\r\n";
}

// A text form made by the program itself from `bytes` as `name`, which is
// gone again.
void programTextForm(const TempDir& d, const std::string& name, const std::string& bytes) {
  d.write(name, bytes);
  RunResult made = runWithoutTerminal({"F" + name}, d.path());
  ASSERT_TRUE(exitedWith(made, 0)) << made.describe();
  ASSERT_EQ(unlink(d.pathOf(name).c_str()), 0);
}

// A text form of "abc" whose header line records `extension` (3 bytes).
std::string demoFormWithExtension(const std::string& extension) {
  model::HeaderFields f;
  f.binaryLength = 3;
  f.extension = extension;
  return model::textFormWith("abc^\r\n", f);
}

// Rewrites a file to the same length with other bytes, as an editor that
// truncates and writes again does.
void rewriteSameLength(const std::string& path) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwrite(std::string(st.st_size, 'z').data(), 1, st.st_size, f), static_cast<size_t>(st.st_size));
  fclose(f);
}

const time_t kLongAgo = 700000000;  // 1992: a later write always changes the time

// A run slowed by strace: the first call of each of `calls` waits a second;
// half a second in, another program does `meanwhile`.
std::string slowed(const std::string& calls, const std::string& args, const std::string& meanwhile) {
  return "(strace -f -qq -o /dev/null -e inject=" + calls +
         ":delay_enter=1000000:when=1 $LAUNCHER \"$MIRZEL\" " + args + " & sleep 0.5; " + meanwhile +
         "; wait $!)";
}

// The same with every write a tenth of a second long (a 3 MB result takes
// some dozens).
std::string slowedThroughout(const std::string& args, const std::string& meanwhile) {
  return "(strace -f -qq -o /dev/null -e inject=write,pwrite64,writev:delay_enter=100000 $LAUNCHER "
         "\"$MIRZEL\" " + args + " & sleep 0.5; " + meanwhile + "; wait $!)";
}

std::vector<WrongFileCase> wrongFileCases() {
  const std::string demo = model::kDemoBinary, form = model::kDemoTextForm;
  const std::string big(150000, 'x');
  auto demoForm = [](const TempDir& d) { d.write("DEMO.FFF", model::kDemoTextForm); };
  auto demoBinary = [](const TempDir& d) { d.write("DEMO.BIN", model::kDemoBinary); };
  const std::string screenFile = text(msg::kScreenFile);
  const std::string replaced = text(msg::kResultReplaced);
  const std::string deleteQuestion = "DEMO.FFF" + text(msg::kExistsQuestion);
  std::string cut = form;
  cut.erase(75, 1);  // the body's first byte: one byte less than the header says
  std::string big3;
  for (size_t i = 0; i < 3000000; ++i) big3.push_back(static_cast<char>((i * 7919) >> 5));
  return {
      // 1: the shell makes the screen's file before the run; it is the result's name.
      {"ScreenIntoTheResultsEmptyFile", demoForm, "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff > DEMO.BIN", false,
       "", "", {}, Screen::kStderr, "DEMO.BIN" + screenFile, 1,
       {{"DEMO.BIN", ""}, {"DEMO.FFF", form}}},
      {"ScreenAppendedToTheResult",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("DEMO.BIN", "the original");
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff >> DEMO.BIN", false, "", "", {}, Screen::kStderr,
       "DEMO.BIN" + screenFile, 1, {{"DEMO.BIN", "the original"}, {"DEMO.FFF", form}}},
      {"ScreenAndErrorsIntoTheResult", demoForm, "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff > DEMO.BIN 2>&1",
       false, "", "", {}, Screen::kNowhere, "", 1, {{"DEMO.BIN", ""}, {"DEMO.FFF", form}}},
      {"ErrorsIntoTheResult", demoForm, "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff 2> DEMO.BIN", false, "", "",
       {}, Screen::kStdout, "DEMO.BIN" + screenFile, 1, {{"DEMO.BIN", ""}, {"DEMO.FFF", form}}},
      // 1, at a question: the screen is held, so the file still gets nothing.
      {"ScreenIntoTheResultAfterAQuestion", demoForm,
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff L50 > DEMO.BIN", false, "", "y\n", {}, Screen::kStderr,
       text(msg::kOptionsWarning) + text(msg::kYesConvertingLine) + "DEMO.BIN" + screenFile, 1,
       {{"DEMO.BIN", ""}, {"DEMO.FFF", form}}},
      // 4: the input is never to change.
      {"ScreenAppendedToTheInput", demoBinary, "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin >> DEMO.BIN", false,
       "", "", {}, Screen::kStderr, "DEMO.BIN" + screenFile, 1, {{"DEMO.BIN", demo}}},
      // 2 and 3: another run, or another program, at the result's name.
      {"FileAppearsWhereTheEmptyFileWas",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("DEMO.BIN", "");
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "MIRZEL_RACE_BYTES=" + kOther, "", {}, Screen::kStdout,
       "DEMO.BIN" + text(msg::kRefusalMessage), 1, {{"DEMO.BIN", kOther}, {"DEMO.FFF", form}}},
      {"HardLinkAppearsAtTheResultsName",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("THIRD", "a third file");
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "MIRZEL_RACE_LINK=THIRD", "", {}, Screen::kStdout,
       "DEMO.BIN" + takenMeanwhile("DEMO.BIN"), 1,
       {{"DEMO.BIN", "a third file"},
        {"DEMO.BIN.N.TMP", demo},
        {"DEMO.FFF", form},
        {"THIRD", "a third file"}}},
      {"DecodedResultReplacedByAnotherRun", demoForm, "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false,
       "MIRZEL_RACE_REPLACE=" + kOther, "", {}, Screen::kStdout, "DEMO.BIN" + takenMeanwhile("DEMO.BIN"), 1,
       {{"DEMO.BIN", kOther}, {"DEMO.BIN.N.TMP", demo}, {"DEMO.FFF", form}}},
      {"TextFormReplacedByAnotherRun", demoBinary, "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin", false,
       "MIRZEL_RACE_REPLACE=" + kOther, "", {}, Screen::kStdout, "DEMO.FFF" + takenMeanwhile("DEMO.FFF"), 1,
       {{"DEMO.BIN", demo}, {"DEMO.FFF", kOther}, {"DEMO.FFF.N.TMP", std::nullopt}}},
      {"EmptyFileWithAnotherName",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("OTHER", "");
         ASSERT_EQ(link(d.pathOf("OTHER").c_str(), d.pathOf("DEMO.BIN").c_str()), 0);
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "", "", {}, Screen::kStdout,
       "DEMO.BIN\r\n" + text(kAccessDenied), 1,
       {{"DEMO.BIN", ""}, {"DEMO.FFF", form}, {"OTHER", ""}},
       [](const TempDir& d, const RunResult&) {
         struct stat st;
         ASSERT_EQ(stat(d.pathOf("OTHER").c_str(), &st), 0);
         EXPECT_EQ(st.st_nlink, 2u);
       }},
      {"ReadOnlyEmptyFileEvenForRoot",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("DEMO.BIN", "");
         ASSERT_EQ(chmod(d.pathOf("DEMO.BIN").c_str(), 0444), 0);
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "", "", {}, Screen::kStdout,
       "DEMO.BIN\r\n" + text(kAccessDenied), 1, {{"DEMO.BIN", ""}, {"DEMO.FFF", form}}},
      // 5: a write past the file size limit is a full disk, with its message.
      {"FileSizeLimit", [big](const TempDir& d) { d.write("BIG.BIN", big); },
       "ulimit -f 100; exec $LAUNCHER \"$MIRZEL\" Fbig.bin", false, "", "", {}, Screen::kStdout,
       text(msg::kDiskFullMessage), 1, {{"BIG.BIN", big}, {"BIG.FFF", std::nullopt}},
       [](const TempDir& d, const RunResult&) {
         EXPECT_LE(d.read("BIG.FFF").size(), 102400u);
       }},
      // 6 and 7: rewritten to the same length while the run waits at its question.
      {"InputRewrittenToTheSameLength",
       [](const TempDir& d) {
         d.write("DEMO.BIN", model::kDemoBinary);
         d.setModified("DEMO.BIN", kLongAgo);
         d.write("DEMO.FFF", "an older text form");
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin", true, "", "",
       [deleteQuestion](const TempDir& d) {
         Step s = after(deleteQuestion, "y");
         const std::string path = d.pathOf("DEMO.BIN");
         s.action = [path] { rewriteSameLength(path); };
         return std::vector<Step>{s};
       },
       Screen::kStdout,
       deleteQuestion + text(msg::kDeletingMessage) + "DEMO.BIN\r\n" + text(kNotSameDevice) +
           msg::kKeptPart + "DEMO.FFF.N.TMP.\r\n",
       1,
       {{"DEMO.BIN", std::string(8, 'z')}, {"DEMO.FFF", "an older text form"}, {"DEMO.FFF.N.TMP", std::nullopt}},
       [form](const TempDir& d, const RunResult&) {
         for (const std::string& name : d.list()) {
           if (isTemporaryName(name)) {
             EXPECT_NE(d.read(name).substr(72, 1), std::string(1, form[72]));  // unfinished
           }
         }
       }},
      {"TextFormRewrittenToTheSameLength",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.setModified("DEMO.FFF", kLongAgo);
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff L50", true, "", "",
       [](const TempDir& d) {
         Step s = after(text(msg::kOptionsWarning), "y");
         const std::string path = d.pathOf("DEMO.FFF");
         s.action = [path] {
           std::string changed = model::kDemoTextForm;
           changed[75] = 'B';  // the first byte of the body
           FILE* f = fopen(path.c_str(), "wb");
           fwrite(changed.data(), 1, changed.size(), f);
           fclose(f);
         };
         return std::vector<Step>{s};
       },
       Screen::kStdout,
       text(msg::kOptionsWarning) + text(msg::kYesConvertingLine) + "DEMO.FFF\r\n" +
           text(kNotSameDevice),
       1, {{"DEMO.FFF", "mirzel" + form.substr(6, 69) + "B" + form.substr(76)}}},
      // 8: names with control codes are made nowhere; names DOS cannot hold still are on Linux.
      {"TextExtensionWithDelete", demoBinary, "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin \"$(printf 'Ea\\177')\"",
       false, "", "", {}, Screen::kStdout,
       std::string(" Fdemo.bin Ea\x7f") + "\r\n" + text(kEPathMessage), 1, {{"DEMO.BIN", demo}}},
      {"RecordedExtensionWithDelete",
       [](const TempDir& d) { d.write("DEMO.B\x7f", model::kDemoBinary); },
       "exec $LAUNCHER \"$MIRZEL\" \"$(printf 'Fdemo.b\\177')\"", false, "", "", {}, Screen::kStdout,
       "DEMO.B\x7f" + text(msg::kControlCodeName), 1, {{"DEMO.B\x7f", demo}}},
      {"HeaderExtensionWithEscape",
       [](const TempDir& d) { d.write("DEMO.FFF", demoFormWithExtension("B\x1bN")); },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "", "", {}, Screen::kStdout, text(msg::kBadExtension),
       1, {{"DEMO.FFF", demoFormWithExtension("B\x1bN")}}},
      {"HeaderExtensionWithCrLf",
       [](const TempDir& d) { d.write("DEMO.FFF", demoFormWithExtension("\r\nX")); },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "", "", {}, Screen::kStdout, text(msg::kBadExtension),
       1, {{"DEMO.FFF", demoFormWithExtension("\r\nX")}}},
      {"HeaderExtensionWithBellAndDelete",
       [](const TempDir& d) { d.write("DEMO.FFF", demoFormWithExtension("\a\x7f\0"s)); },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.fff", false, "", "", {}, Screen::kStdout, text(msg::kBadExtension),
       1, {{"DEMO.FFF", demoFormWithExtension("\a\x7f\0"s)}}},
      {"ExtensionDosCannotHoldStillDecodes",
       [](const TempDir& d) { programTextForm(d, "x.c++", "int main() {}\n"); },
       "exec $LAUNCHER \"$MIRZEL\" Fx.fff", false, "", "", {}, Screen::kStdout,
       text(msg::kSoftwareMadeBox), 0, {{"X.C++", "int main() {}\n"}, {"X.FFF", std::nullopt}}},
      // 9: a symbolic link at the text form's name, before the question.
      {"SymbolicLinkAtTheTextFormsName",
       [](const TempDir& d) {
         d.write("DEMO.BIN", model::kDemoBinary);
         d.write("ELSEWHERE", "kept");
         d.symlink("ELSEWHERE", "DEMO.FFF");
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin", false, "", "y\n", {}, Screen::kStdout,
       "DEMO.FFF\r\n" + text(kAccessDenied), 1,
       {{"DEMO.BIN", demo}, {"DEMO.FFF", "kept"}, {"ELSEWHERE", "kept"}},
       [](const TempDir& d, const RunResult&) {
         EXPECT_TRUE(std::filesystem::is_symlink(d.pathOf("DEMO.FFF")));
       }},
      // 10: a hang-up while the question waits is the end of keyboard input.
      {"HangUpAtTheQuestion",
       [](const TempDir& d) {
         d.write("DEMO.BIN", model::kDemoBinary);
         d.write("DEMO.FFF", "an older text form");
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin", true, "", "",
       [deleteQuestion](const TempDir&) {
         return std::vector<Step>{signalAfter(deleteQuestion, SIGHUP)};
       },
       Screen::kStdout, deleteQuestion + text(kNoKeyMessage), 1,
       {{"DEMO.BIN", demo}, {"DEMO.FFF", "an older text form"}}},
      // 12: a result is made under a name of its own and takes its name
      // whole, never replacing a file that the run did not ask about.  The
      // runs are slowed with strace's delay injection while another program
      // acts at the result's name.
      {"EmptyFileGainsBytesWhileTheRunWorks",
       [](const TempDir& d) {
         d.write("DEMO.FFF", model::kDemoTextForm);
         d.write("DEMO.BIN", "");
       },
       slowed("unlink,write", "Fdemo.fff", "printf precious >> DEMO.BIN"), false, "", "", {}, Screen::kStdout,
       "DEMO.BIN" + text(msg::kRefusalMessage), 1, {{"DEMO.BIN", "precious"}, {"DEMO.FFF", form}}},
      {"FailedDecodeBesideAnotherRunsResult",
       [cut](const TempDir& d) { d.write("DEMO.FFF", cut); },
       slowed("unlink", "Fdemo.fff", "printf finished > OTHER; mv OTHER DEMO.BIN"), false, "", "", {},
       Screen::kStdout, text(msg::kLengthMessage), 1, {{"DEMO.BIN", "finished"}, {"DEMO.FFF", cut}}},
      {"ResultTruncatedWhileDecoded",
       [big3](const TempDir& d) { programTextForm(d, "IN.BIN", big3); },
       slowedThroughout("Fin.fff", "truncate -s 0 IN.BIN"), false, "", "", {}, Screen::kStdout,
       "IN.BIN" + takenMeanwhile("IN.BIN"), 1,
       {{"IN.BIN", ""}, {"IN.BIN.N.TMP", big3}, {"IN.FFF", std::nullopt}}},
      {"TextFormOverwrittenWhileEncoded", [big3](const TempDir& d) { d.write("IN.BIN", big3); },
       slowedThroughout("Fin.bin", "dd if=/dev/zero of=IN.FFF bs=1k count=1 conv=notrunc 2>/dev/null"), false,
       "", "", {}, Screen::kStdout, "IN.FFF" + takenMeanwhile("IN.FFF"), 1,
       {{"IN.BIN", big3}, {"IN.FFF", std::string(1024, '\0')}, {"IN.FFF.N.TMP", std::nullopt}}},
      // The text form asked about changes while the question waits: it stays.
      {"TextFormChangesWhileTheQuestionWaits",
       [](const TempDir& d) {
         d.write("DEMO.BIN", model::kDemoBinary);
         d.write("DEMO.FFF", "an older text form");
         d.setModified("DEMO.FFF", kLongAgo);
       },
       "exec $LAUNCHER \"$MIRZEL\" Fdemo.bin", true, "", "",
       [deleteQuestion](const TempDir& d) {
         Step s = after(deleteQuestion, "y");
         const std::string path = d.pathOf("DEMO.FFF");
         s.action = [path] { rewriteSameLength(path); };
         return std::vector<Step>{s};
       },
       Screen::kStdout,
       deleteQuestion + text(msg::kDeletingMessage) + "DEMO.FFF" + text(msg::kChangedWhileAsking) +
           msg::kKeptResult + "DEMO.FFF.N.TMP.\r\n",
       1, {{"DEMO.BIN", demo}, {"DEMO.FFF", std::string(18, 'z')}, {"DEMO.FFF.N.TMP", std::nullopt}}},
      // 13: files that say they are regular but have no fixed length.
      {"ProcFileIsNoFile", [](const TempDir&) {}, "exec $LAUNCHER \"$MIRZEL\" F/proc/self/status", false, "",
       "", {}, Screen::kStdout, "\\PROC\\SELF\\STATUS." + text(kAccessDenied), 1, {}},
      {"SysFileIsNoFile", [](const TempDir&) {}, "exec $LAUNCHER \"$MIRZEL\" F/sys/devices/system/cpu/online",
       false, "", "", {}, Screen::kStdout, "\\SYS\\DEVICES\\SYSTEM\\CPU\\ONLINE." + text(kAccessDenied), 1,
       {}},
      // Reads that end short of the file's length with no change to see
      // (strace makes the tenth read of it find nothing): no text form is left.
      {"ReadsEndShortOfTheLength", [big3](const TempDir& d) { d.write("IN.BIN", big3); },
       "exec strace -f -qq -o /dev/null -P \"$PWD/IN.BIN\" -e inject=read:retval=0:when=10 $LAUNCHER \"$MIRZEL\" Fin.bin", false,
       "", "", {}, Screen::kStdout, "IN.BIN\r\n" + text(kAccessDenied), 1, {{"IN.BIN", big3}}},
      // 11: a terminal left in reverse video.
      {"ReverseVideoLeftBeforeTheRun", demoBinary,
       "printf '\\033[7m'; exec $LAUNCHER \"$MIRZEL\" Fdemo.bin", true, "", "", {}, Screen::kStdout,
       text(msg::kTextFormMadeBox), 0, {{"DEMO.BIN", demo}, {"DEMO.FFF", std::nullopt}},
       [](const TempDir&, const RunResult& r) {
         for (int row = 0; row < 25; ++row)
           EXPECT_EQ(r.reversed[row].find('R'), std::string::npos) << "row " << row;
       }},
  };
}

class WrongFile : public ::testing::TestWithParam<WrongFileCase> {};

TEST_P(WrongFile, NoSuccessAndNothingLost) {
  const WrongFileCase& c = GetParam();
  TempDir d;
  c.setup(d);
  if (HasFatalFailure()) return;
  RunOptions o;
  o.binary = "/bin/sh";
  o.argv0 = "sh";
  std::string program = mirzelBinary();
  std::string launcher;  // the words that start it, unquoted in the command
  for (const std::string& word : mirzelLauncher()) launcher += (launcher.empty() ? "" : " ") + word;
  if (!c.race.empty()) {
#ifdef MIRZEL_CREATE_RACE
    program = MIRZEL_DYNAMIC_BINARY;
    launcher.clear();
    // Under the sanitizers their runtime need not come first for the shim.
    o.env = {"LD_PRELOAD=" MIRZEL_CREATE_RACE, c.race,
             "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
#else
    GTEST_FAIL() << "the create_race shim is not built";
#endif
  } else {
    // The sanitizer build's leak check cannot run under strace's ptrace.
    o.env = {"ASAN_OPTIONS=detect_leaks=0"};
  }
  o.env.push_back("MIRZEL=" + program);
  o.env.push_back("LAUNCHER=" + launcher);
  const std::vector<std::string> args = {"-c", c.command};
  RunResult r = c.terminal ? runInTerminal(args, d.path(), c.keys ? c.keys(d) : std::vector<Step>{}, o)
                           : runWithoutTerminal(args, d.path(), c.input, o);
  EXPECT_FALSE(r.timedOut) << r.describe();
  EXPECT_TRUE(exitedWith(r, c.exitCode));
  RunResult shown = r;
  if (c.screen == Screen::kStderr) {
    shown.transcript = teletypeTranscript(r.stderrBytes);
    EXPECT_EQ(r.stdoutBytes, "");
  } else if (!c.terminal) {
    // off the screen only the one line that names the command to run next
    std::string err = r.stderrBytes;
    if (err.find("  mirzel --check ") != std::string::npos || err.find("  mirzel --repair ") != std::string::npos) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      err.clear();
    }
    EXPECT_EQ(err, "");
  }
  if (c.screen == Screen::kNowhere) {
    EXPECT_EQ(r.stdoutBytes + r.stderrBytes, "");
  } else {
    EXPECT_EQ(showBytes(withoutProcessNumbers(afterBanner(shown))), showBytes(c.shown)) << r.describe();
  }
  // A run's own file, NAME.<process>.TMP, stands in the table as NAME.N.TMP.
  std::vector<std::string> names, found = d.list();
  for (const FileAfter& f : c.after) {
    names.push_back(f.name);
    std::string at = f.name;
    for (const std::string& name : found)
      if (withoutProcessNumbers(name) == f.name) at = name;
    if (f.bytes && d.exists(at)) {
      EXPECT_EQ(showBytes(d.read(at)), showBytes(*f.bytes)) << f.name;
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(withoutProcessNumbers(found), names);
  if (c.check) c.check(d, r);
}

INSTANTIATE_TEST_SUITE_P(Faults, WrongFile, ::testing::ValuesIn(wrongFileCases()),
                         [](const ::testing::TestParamInfo<WrongFileCase>& i) {
                           return std::string(i.param.name);
                         });

// --- Runs that end or race while they make their result ------------------------------

// A shell command line with "$MIRZEL" the program and $LAUNCHER the words
// that start it, run without a terminal in `dir`.
RunResult shellRunIn(const std::string& dir, const std::string& command) {
  RunOptions o;
  o.binary = "/bin/sh";
  o.argv0 = "sh";
  o.timeoutMs = 60000;
  std::string launcher;
  for (const std::string& word : mirzelLauncher()) launcher += (launcher.empty() ? "" : " ") + word;
  // the sanitizer build's leak check cannot run under strace's ptrace
  o.env = {"MIRZEL=" + mirzelBinary(), "LAUNCHER=" + launcher, "ASAN_OPTIONS=detect_leaks=0"};
  return runWithoutTerminal({"-c", command}, dir, "", o);
}
RunResult shellRun(const TempDir& dir, const std::string& command) { return shellRunIn(dir.path(), command); }

std::string bytesOfLength(size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return bytes;
}

// A signal that comes while a 16 MB result is written (strace sends it at
// the chosen call): the result's name is left as it was.  SIGKILL leaves at
// most the run's temporary file; SIGINT, SIGTERM and SIGHUP remove it.
struct EndedRunCase {
  const char* name;
  const char* signal;
  const char* call;  // the call, and which of them, that the signal comes at
  bool decode;
  bool temporaryLeft;
};
std::ostream& operator<<(std::ostream& o, const EndedRunCase& c) { return o << c.name; }

class EndedRun : public ::testing::TestWithParam<EndedRunCase> {
 protected:
  static void SetUpTestSuite() {
    big_ = new std::string(bytesOfLength(16000000, 7));
    TempDir d;
    d.write("BIG.BIN", *big_);
    ASSERT_TRUE(exitedWith(runWithoutTerminal({"Fbig.bin"}, d.path()), 0));
    form_ = new std::string(d.read("BIG.FFF"));
  }
  static void TearDownTestSuite() {
    delete big_;
    delete form_;
  }
  static std::string* big_;
  static std::string* form_;
};
std::string* EndedRun::big_ = nullptr;
std::string* EndedRun::form_ = nullptr;

TEST_P(EndedRun, NothingPartialAtTheResultsName) {
  const EndedRunCase& c = GetParam();
  TempDir d;
  const std::string input = c.decode ? "BIG.FFF" : "BIG.BIN";
  const std::string result = c.decode ? "BIG.BIN" : "BIG.FFF";
  d.write(input, c.decode ? *form_ : *big_);
  RunResult r = shellRun(d, std::string("strace -f -qq -o /dev/null -e inject=") + c.call +
                                ":signal=" + c.signal + " $LAUNCHER \"$MIRZEL\" F" + input + " > /dev/null");
  EXPECT_FALSE(r.timedOut);
  EXPECT_NE(r.exitCode, 0) << r.describe();
  EXPECT_FALSE(d.exists(result)) << "a part at the result's name";
  EXPECT_EQ(d.read(input), c.decode ? *form_ : *big_);
  std::vector<std::string> left;
  for (const std::string& name : d.list())
    if (name != input) left.push_back(withoutProcessNumbers(name));
  if (c.temporaryLeft) {
    EXPECT_EQ(left, std::vector<std::string>{result + ".N.TMP"});
  } else {
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EndedRun,
    ::testing::Values(EndedRunCase{"KillAtTheFirstWrite", "KILL", "write:when=1", true, true},
                      EndedRunCase{"KillAtTheFortiethWrite", "KILL", "write:when=40", true, true},
                      EndedRunCase{"KillAtTheEightiethWrite", "KILL", "write:when=80", true, true},
                      EndedRunCase{"KillAtTheLastWrites", "KILL", "write:when=150", true, true},
                      EndedRunCase{"KillAtThePlacing", "KILL", "renameat2:when=1", true, true},
                      EndedRunCase{"KillWhileEncoding", "KILL", "write:when=60", false, true},
                      EndedRunCase{"SigtermWhileDecoding", "TERM", "write:when=80", true, false},
                      EndedRunCase{"SigintWhileDecoding", "INT", "write:when=80", true, false},
                      EndedRunCase{"SighupWhileEncoding", "HUP", "write:when=60", false, false}),
    [](const ::testing::TestParamInfo<EndedRunCase>& i) { return std::string(i.param.name); });

// Runs that race to one result: of the runs that all answer Y about the same
// text form, or decode to the same name, at most one succeeds, and the file
// at the name is its result.  Each run's deletion or replacement waits half
// a second (every run has looked at the name by then) and then its own
// amount more, which once let a later run delete an earlier run's finished
// result.
struct RaceCase {
  const char* name;
  bool decode;
  bool emptyFileThere;  // decoding: an empty file at the name, which each may replace
};
std::ostream& operator<<(std::ostream& o, const RaceCase& c) { return o << c.name; }

class RacingRuns : public ::testing::TestWithParam<RaceCase> {};

TEST_P(RacingRuns, AtMostOneSucceeds) {
  const RaceCase& c = GetParam();
  const int kRuns = 8;
  TempDir d;
  std::string command;
  for (int i = 1; i <= kRuns; ++i) {
    const std::string sub = "R" + std::to_string(i);
    d.makeDir(sub);
    const std::string bytes = "input of run " + std::to_string(i) + "\r\n";
    if (c.decode) {
      d.write(sub + "/X.TXT", bytes);
      ASSERT_TRUE(exitedWith(runWithoutTerminal({"Fx.txt"}, d.pathOf(sub)), 0));
      std::remove(d.pathOf(sub + "/X.TXT").c_str());
    } else {
      d.write(sub + "/X.TXT", bytes);
    }
    const std::string typed = sub + "/" + (c.decode ? "X.FFF" : "X.TXT");
    command += "(printf 'y\\n' | strace -f -qq -o /dev/null -e inject=unlink,unlinkat,rename,renameat,renameat2:delay_enter=" +
               std::to_string(500000 + i * 50000) + " $LAUNCHER \"$MIRZEL\" F" + typed + " > LOG" + std::to_string(i) +
               "; echo $? > RC" + std::to_string(i) + ") & ";
  }
  const std::string resultName = c.decode ? "X.TXT" : "X.FFF";
  if (!c.decode) d.write(resultName, "an older text form");
  if (c.emptyFileThere) d.write(resultName, "");
  RunResult r = shellRun(d, command + "wait");
  ASSERT_FALSE(r.timedOut);
  int successes = 0, winner = 0;
  for (int i = 1; i <= kRuns; ++i) {
    const std::string rc = d.read("RC" + std::to_string(i));
    if (rc == "0\n") ++successes, winner = i;
  }
  EXPECT_LE(successes, 1);
  if (successes == 1) {
    const std::string bytes = d.read(resultName);
    const std::string mark = "input of run " + std::to_string(winner) + (c.decode ? "\r" : "^M");
    EXPECT_NE(bytes.find(mark), std::string::npos)
        << "the file at the name is not the successful run's result";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, RacingRuns,
                         ::testing::Values(RaceCase{"EncodesAnsweringYes", false, false},
                                           RaceCase{"DecodesToAFreeName", true, false},
                                           RaceCase{"DecodesOverAnEmptyFile", true, true}),
                         [](const ::testing::TestParamInfo<RaceCase>& i) { return std::string(i.param.name); });

// A file system without renameat2's RENAME_NOREPLACE (strace fails the
// call as such a kernel or file system does): the result takes its name
// through a second name; without hard links either (FAT), through a rename
// once the name is checked free.  Either way it never replaces a file that
// is there.
struct PlacingCase {
  const char* name;
  const char* failures;  // strace's -e arguments
  bool fileThere;        // another program makes a file at the name while the run writes
};
std::ostream& operator<<(std::ostream& o, const PlacingCase& c) { return o << c.name; }

class PlacingFallback : public ::testing::TestWithParam<PlacingCase> {};

TEST_P(PlacingFallback, ResultTakesOnlyAFreeName) {
  const PlacingCase& c = GetParam();
  TempDir d;
  d.write("DEMO.FFF", model::kDemoTextForm);
  std::string command = std::string("(strace -f -qq -o /dev/null ") + c.failures +
                        " -e inject=write:delay_enter=500000:when=1 $LAUNCHER \"$MIRZEL\" Fdemo.fff > LOG";
  command += c.fileThere ? " & sleep 0.25; printf other > DEMO.BIN; wait $!)" : ")";
  RunResult r = shellRun(d, command);
  std::vector<std::string> left = withoutProcessNumbers(d.list());
  if (c.fileThere) {
    EXPECT_EQ(r.exitCode, 1) << r.describe();
    EXPECT_EQ(d.read("DEMO.BIN"), "other");
    EXPECT_EQ(left, (std::vector<std::string>{"DEMO.BIN", "DEMO.BIN.N.TMP", "DEMO.FFF", "LOG"}));
    EXPECT_NE(withoutProcessNumbers(d.read("LOG")).find("DEMO.BIN" + takenMeanwhile("DEMO.BIN")),
              std::string::npos);
  } else {
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(d.read("DEMO.BIN"), model::kDemoBinary);
    EXPECT_EQ(left, (std::vector<std::string>{"DEMO.BIN", "DEMO.FFF", "LOG"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlacingFallback,
    ::testing::Values(
        PlacingCase{"SecondNameToAFreeName", "-e inject=renameat2:error=EINVAL", false},
        PlacingCase{"SecondNameBesideAFileMadeMeanwhile", "-e inject=renameat2:error=EINVAL", true},
        PlacingCase{"CheckedRenameToAFreeName", "-e inject=renameat2:error=EINVAL -e inject=link:error=EPERM",
                    false},
        PlacingCase{"CheckedRenameBesideAFileMadeMeanwhile",
                    "-e inject=renameat2:error=EINVAL -e inject=link:error=EPERM", true}),
    [](const ::testing::TestParamInfo<PlacingCase>& i) { return std::string(i.param.name); });

// On a file system with times of whole seconds (ext4 made with 128-byte
// inodes), an input overwritten at the same length while it is read shows
// in no time: the read lease sees the open for writing.  Needs root for the
// loop mount.
TEST(SameLengthChange, SeenWhereTimesHaveWholeSeconds) {
  if (geteuid() != 0) GTEST_SKIP() << "a loop mount needs root";
  TempDir d;
  const std::string image = d.pathOf("EXT4.IMG"), mountPoint = d.pathOf("MNT");
  d.makeDir("MNT");
  ASSERT_EQ(system(("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F -I 128 '" + image +
                    "' 2>/dev/null && mount -o loop '" + image + "' '" + mountPoint + "'")
                       .c_str()),
            0)
      << "no loop mount of an ext4 image here (losetup -f, mkfs.ext4)";
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  const std::string bytes = bytesOfLength(3000000, 3);
  d.write("MNT/IN.BIN", bytes);
  struct stat st;
  ASSERT_EQ(stat(d.pathOf("MNT/IN.BIN").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_nsec, 0) << "the file system keeps times finer than a second";
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : d.list())
      if (name.rfind("MNT/IN.FFF", 0) == 0) std::remove(d.pathOf(name).c_str());
    d.write("MNT/IN.BIN", bytes);
    RunResult r = shellRunIn(mountPoint,
                             "(strace -f -qq -o /dev/null -e inject=write,pwrite64,writev:delay_enter=100000 "
                             "$LAUNCHER \"$MIRZEL\" Fin.bin & sleep 0.5; "
                             "dd if=/dev/zero of=IN.BIN bs=1k count=1 conv=notrunc 2>/dev/null; wait $!)");
    EXPECT_TRUE(exitedWith(r, 1)) << "round " << round << r.describe();
    EXPECT_NE(r.transcript.find("IN.BIN\r\n" + text(kNotSameDevice)), std::string::npos) << r.describe();
  }
}

}  // namespace
}  // namespace mirzel_test
