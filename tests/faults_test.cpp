// Faults from outside the program, each through the real binary: a current
// directory that takes no new file (no write permission, a read-only file
// system), an input without read permission, Ctrl-C and SIGTERM while a
// question waits, and standard input closed while a question waits in a run
// without a terminal.  Each test checks what the user sees and that nothing
// is lost: the input as it was, no result where none may be.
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

#include <string>
#include <vector>

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

namespace msg = conversion_text;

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

}  // namespace
}  // namespace mirzel_test
