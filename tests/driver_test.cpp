// The run from start-up to the converters: the banner, the checks after the
// options, opening and probing the named file, the integrity check, the
// length of the command tail, and the run without a terminal.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <vector>

#include "expected_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {

std::string bannerLine(const std::string& transcript, size_t line) {  // 0-based
  return transcript.substr(line * (kBannerWidth + 2), kBannerWidth);
}

class Banner : public MirzelTest {};

TEST_F(Banner, ElevenBoxLinesOf62ThenAnEmptyLine) {
  RunResult r = run({"Ffoo"});
  EXPECT_TRUE(exitedWith(r, 1));
  ASSERT_TRUE(startsWithBannerShape(r.transcript)) << r.describe();
  const std::string& t = r.transcript;
  const std::string vertical = cp("║");

  const std::string first = bannerLine(t, 0);
  EXPECT_EQ(first.substr(0, cp(kBannerLine1Start).size()), cp(kBannerLine1Start));
  EXPECT_EQ(first.substr(60), cp("═╗"));
  EXPECT_EQ(bannerLine(t, 1), cp(kBannerLine2));
  EXPECT_EQ(bannerLine(t, 2), cp(kBannerLine3));
  EXPECT_EQ(bannerLine(t, 3), vertical + std::string(60, ' ') + vertical);
  EXPECT_EQ(bannerLine(t, 4), vertical + std::string(60, ' ') + vertical);
  for (size_t line = 5; line <= 8; ++line) {
    const std::string l = bannerLine(t, line);
    EXPECT_EQ(l.substr(0, 1), vertical) << "line " << line + 1;
    EXPECT_EQ(l.substr(61, 1), vertical) << "line " << line + 1;
  }
  EXPECT_EQ(bannerLine(t, 9), cp(kBannerLine10));
  // The last line: the two ends of the bottom border (columns 0 to 10 and 51
  // to 61), one line below its middle.
  const std::string last = bannerLine(t, 10);
  EXPECT_EQ(last.substr(0, 1), cp("╚"));
  EXPECT_EQ(last.substr(10, 1), cp("╝"));
  EXPECT_EQ(last.substr(51, 1), cp("╚"));
  EXPECT_EQ(last.substr(61, 1), cp("╝"));

  // The box stands on the screen as it was printed, the empty line below it.
  for (size_t row = 0; row < kBannerLines; ++row)
    EXPECT_EQ(r.screen[row], bannerLine(t, row) + std::string(80 - kBannerWidth, ' '))
        << "row " << row;
  EXPECT_EQ(r.screen[11], std::string(80, ' '));
  // Box characters reach the terminal as UTF-8.
  EXPECT_NE(r.raw.find("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90MIRZEL"), std::string::npos);
}

TEST_F(Banner, SameOnEveryRun) {
  RunResult a = run({"Ffoo"});
  RunResult b = run({"R"});
  RunResult c = run({});
  ASSERT_TRUE(startsWithBannerShape(a.transcript)) << a.describe();
  EXPECT_EQ(a.transcript.substr(0, kBannerLength), b.transcript.substr(0, kBannerLength));
  EXPECT_EQ(a.transcript.substr(0, kBannerLength), c.transcript.substr(0, kBannerLength));
}

// --- The checks at the end of the options -------------------------------------

struct EndCheck {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};
std::ostream& operator<<(std::ostream& o, const EndCheck& c) { return o << c.name; }

const std::vector<EndCheck> kEndChecks = {
    {"NothingNamed", {"--"}, text(kNoFileNameMessage)},
    {"NoNameBeforeEqualCharacters", {"+#"}, text(kNoFileNameMessage)},
    {"PlusEqualsHash", {"Ffoo", "+#"}, text(kPlusEqualsHashMessage)},
    {"HashEqualsPlus", {"Ffoo", "#+"}, text(kPlusEqualsHashMessage)},
    {"PlusEqualsCarat", {"Ffoo", "+^"}, text(kPlusEqualsCaratMessage)},
    {"CaratEqualsPlus", {"Ffoo", "^+"}, text(kPlusEqualsCaratMessage)},
    {"CaratEqualsHash", {"Ffoo", "^#"}, text(kCaratEqualsHashMessage)},
    {"HashEqualsCarat", {"Ffoo", "#^"}, text(kCaratEqualsHashMessage)},
    {"AllThreeEqual", {"Ffoo", "^!", "+!", "#!"}, text(kPlusEqualsHashMessage)},
    {"TypedCharactersNamedByDefaults", {"Ffoo", "+x", "#x"}, text(kPlusEqualsHashMessage)},
    {"HighByteCharacters", {"Ffoo", "^\xe0", "#\xe0"}, text(kCaratEqualsHashMessage)},
    {"LaterOptionOverrides", {"Ffoo", "+#", "+!"}, "FOO." + text(kFileNotFound)},
};

class EndOfOptions : public MirzelTest, public ::testing::WithParamInterface<EndCheck> {};

TEST_P(EndOfOptions, FirstFailingCheckWithoutEcho) {
  RunResult r = run(GetParam().args);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(GetParam().message)) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Checks, EndOfOptions, ::testing::ValuesIn(kEndChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// The equal-character checks come before the file is opened.
TEST_F(EndOfOptions, EqualCharactersBeforeOpen) {
  dir.write("FOO.BIN", "some bytes");
  RunResult r = run({"Ffoo.bin", "^+"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kPlusEqualsCaratMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- Opening and probing the named file -------------------------------------------

class OpenAndProbe : public MirzelTest {};

TEST_F(OpenAndProbe, MissingFileNamedAsStored) {
  RunResult r = run({"Ffoo"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("FOO." + text(kFileNotFound)));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(OpenAndProbe, MissingDirectory) {
  RunResult r = run({"Fnodir/foo.com"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("NODIR\\FOO.COM" + text(kPathNotFound)));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(OpenAndProbe, FileUsedAsDirectory) {
  dir.write("PLAIN", "x");
  RunResult r = run({"Fplain/foo"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("PLAIN\\FOO." + text(kPathNotFound)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// An empty file is refused however its name is typed. Names are found as on
// a DOS volume: each component exactly, or else ignoring case; a drive prefix
// and an absolute path reach the same file.
TEST_F(OpenAndProbe, EmptyFileIsRefused) {
  struct Case {
    const char* what;
    std::string stored;  // the empty file, as it lies in the directory
    std::string typed;   // the F option's name
  };
  const std::vector<Case> cases = {
      {"as typed", "EMPTY", "empty"},
      {"found ignoring case", "Sub/empty.Bin", "sub\\EMPTY.bin"},
      {"by drive and absolute path", "EMPTY.DAT", "c;" + dir.path() + "/empty.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write(c.stored, "");
    RunResult r = run({"F" + c.typed});
    EXPECT_TRUE(exitedWith(r, 1));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kEmptyFileMessage))) << r.describe();
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

TEST_F(OpenAndProbe, DirectoryNamedAsTheFile) {
  dir.makeDir("SUB");
  RunResult r = run({"Fsub"});
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string shown = afterBanner(r);
  const std::string expected = text(kAccessDenied);
  // Refused either at the open (after the name) or at the read.
  EXPECT_TRUE(shown == expected || shown == "SUB." + expected) << showBytes(shown);
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- The length of the command tail --------------------------------------------------

class CommandTail : public MirzelTest {};

// " " + the arguments joined by blanks.
size_t tailLength(const std::vector<std::string>& args) {
  size_t n = 0;
  for (const auto& a : args) n += 1 + a.size();
  return n;
}

TEST_F(CommandTail, Of126BytesIsScannedWhole) {
  const std::vector<std::string> args = {std::string(124, ' ') + "Q"};
  ASSERT_EQ(tailLength(args), 126u);
  RunResult r = run(args);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes(std::string(125, ' ') + "Q\r\n" + text(kUnknownMessage)));
}

TEST_F(CommandTail, Of126BytesCarriesTheLongestName) {
  const std::string name(124, 'n');
  ASSERT_EQ(tailLength({"F" + name}), 126u);
  RunResult r = run({"F" + name});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes(std::string(124, 'N') + "." + text(kFileNotFound)));
}

// Never cut short: a cut tail could name another file.
TEST_F(CommandTail, Of127BytesIsRefusedWithOneLine) {
  dir.write(std::string(124, 'N'), "a file that a cut tail would name");
  dir.write(std::string(123, 'N'), "a file that a cut tail would name");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"F" + std::string(124, 'n') + "x"},
           {std::string(126, ' ')},
           {"F" + std::string(123, 'n'), "Q"}}) {
    ASSERT_EQ(tailLength(args), 127u);
    RunResult r = run(args);
    EXPECT_TRUE(exitedWith(r, 1));
    const std::string shown = afterBanner(r);
    ASSERT_GE(shown.size(), 3u) << r.describe();
    EXPECT_EQ(shown.find("\r\n"), shown.size() - 2) << "one line: " << showBytes(shown);
    EXPECT_EQ(shown.find("Unknown"), std::string::npos) << showBytes(shown);
    EXPECT_EQ(shown.find("NNNN"), std::string::npos) << showBytes(shown);
    EXPECT_EQ(shown.find("help"), std::string::npos) << showBytes(shown);
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

TEST_F(CommandTail, BlankShowsHelpAndEndsWithZero) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {""}, {" "}, {"\t", ""}, {"\x01\x1f", " \t"}}) {
    RunResult r = run(args);
    EXPECT_TRUE(exitedWith(r, 0)) << "tail of " << tailLength(args) << " bytes";
    EXPECT_FALSE(afterBanner(r).empty()) << r.describe();
    EXPECT_EQ(afterBanner(r).find("Unknown"), std::string::npos);
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

// --- The start-up integrity check --------------------------------------------------

class Integrity : public MirzelTest {
 protected:
  // A copy of mirzel, with every occurrence of `from` in it replaced by `to`
  // (same length); returns its path.
  std::string copyOfMirzel(const std::string& from, const std::string& to, int* found) {
    std::ifstream in(mirzelBinary(), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *found = 0;
    for (size_t at = from.empty() ? std::string::npos : image.find(from); at != std::string::npos;
         at = image.find(from, at + 1)) {
      image.replace(at, from.size(), to);
      ++*found;
    }
    bin.write("mirzel", image);
    chmod(bin.pathOf("mirzel").c_str(), 0755);
    return bin.pathOf("mirzel");
  }
  TempDir bin;
};

TEST_F(Integrity, UnchangedCopyRuns) {
  int found;
  RunOptions o;
  o.binary = copyOfMirzel("", "", &found);
  o.binaryIsMirzel = true;
  RunResult r = run({"Ffoo"}, {}, o);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("FOO." + text(kFileNotFound)));
}

TEST_F(Integrity, ChangedBannerIsRefused) {
  int found;
  RunOptions o;
  o.binary = copyOfMirzel("Now you can edit", "Now you can edjt", &found);
  o.binaryIsMirzel = true;
  ASSERT_GE(found, 1) << "the banner's text is not in the program as CP437 bytes";
  RunResult r = run({"Ffoo"}, {}, o);
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string& t = r.transcript;
  ASSERT_GE(t.size(), kIllegallyModified.size()) << r.describe();
  EXPECT_EQ(showBytes(t.substr(t.size() - kIllegallyModified.size())),
            showBytes(kIllegallyModified));
  // Nothing after the banner but the complaint: no option was looked at.
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kIllegallyModified));
  EXPECT_EQ(r.bells, 5);
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- Without a controlling terminal --------------------------------------------

class NoTerminal : public MirzelTest {};

TEST_F(NoTerminal, StandardOutputIsTheScreen) {
  RunResult r = runNoTty({"Ffoo"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("FOO." + text(kFileNotFound)));
  EXPECT_EQ(r.stderrBytes, "") << "standard error is not the screen";
  EXPECT_EQ(r.screen[12].substr(0, 9), "FOO.The f");
}

TEST_F(NoTerminal, EchoIsTheSame) {
  RunResult r = runNoTty({"\x01", "L34"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(" \x01 L34\r\n" + lastLine(kLMessage)));
  EXPECT_EQ(r.stderrBytes, "");
}

// Keys come from standard input: ESC at the chart's prompt ends the run.
TEST_F(NoTerminal, KeysFromStandardInput) {
  RunResult r = runNoTty({"+++"}, "\x1b\n");
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_NE(r.transcript.find("Type any key to continue.\r\n"), std::string::npos)
      << r.describe();
  EXPECT_EQ(r.stderrBytes, "");
}

// When no key can ever come, the wait ends with a message and exit code 1.
TEST_F(NoTerminal, EndOfInputEndsTheWait) {
  RunResult r = runNoTty({"+++"}, "");
  EXPECT_FALSE(r.timedOut) << "waited for a key that cannot come";
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string prompt = "Type any key to continue.\r\n";
  const size_t at = r.transcript.find(prompt);
  ASSERT_NE(at, std::string::npos) << r.describe();
  const std::string after = r.transcript.substr(at + prompt.size());
  EXPECT_FALSE(after.empty()) << "no message";
}

// --- Terminal modes ----------------------------------------------------------------

class TerminalModes : public MirzelTest {};

TEST_F(TerminalModes, RestoredWhenASignalEndsTheWait) {
  RunResult r = run({"+++"}, {signalAfter("Type any key to continue.", SIGTERM)});
  EXPECT_EQ(r.stepsDone, 1u) << r.describe();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.termiosRestored) << r.termiosDifference;
}

TEST_F(TerminalModes, RestoredWhenHangupSignalEndsTheWait) {
  RunResult r = run({"+++"}, {signalAfter("Type any key to continue.", SIGHUP)});
  EXPECT_EQ(r.stepsDone, 1u) << r.describe();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.termiosRestored) << r.termiosDifference;
}

// Ctrl-C at a prompt is a key or an interrupt; either way the run ends and
// the terminal is left as it was.
TEST_F(TerminalModes, RestoredAfterCtrlC) {
  RunResult r = run({"+++"}, {after("Type any key to continue.", keys::kCtrlC)});
  EXPECT_EQ(r.stepsDone, 1u) << r.describe();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.termiosRestored) << r.termiosDifference;
}

TEST_F(TerminalModes, KeysAreNotEchoed) {
  const std::string prompt = "Type any key to continue.\r\n";
  RunResult r = run({"+++"}, {after(prompt, "x")});
  EXPECT_TRUE(exitedWith(r, 0));
  const size_t at = r.transcript.find(prompt);
  ASSERT_NE(at, std::string::npos) << r.describe();
  // The second page (codes 161 to 255) holds no 'x'.
  EXPECT_EQ(r.transcript.find('x', at), std::string::npos) << r.describe();
}

// Redirecting standard output captures the screen, and the terminal shows
// nothing: a log holds what the screen would have shown, without a single
// escape sequence.
TEST_F(TerminalModes, RedirectedStandardOutputIsTheScreen) {
  TempDir elsewhere;
  RunOptions o;
  o.stdoutPath = elsewhere.pathOf("out");
  RunResult r = run({"Ffoo"}, {}, o);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.raw, "");
  const std::string log = elsewhere.read("out");
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  const std::string expected = "FOO." + text(kFileNotFound);
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
}

}  // namespace
}  // namespace mirzel_test
