// The option scanner as the user meets it: the command line of a real run,
// the echo of the tail up to the failing character, the message, exit code 1.
//
// The tail that mirzel scans is " " + the arguments joined by single blanks,
// so each echo below begins with that blank.
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {

struct OptionFailure {
  const char* name;
  std::vector<std::string> args;
  std::string echo;  // the tail from its first byte up to the failure point
  std::string message;
};

std::ostream& operator<<(std::ostream& o, const OptionFailure& c) { return o << c.name; }

const std::vector<OptionFailure> kOptionFailures = {
    // R fails at once, before anything behind it.
    {"R", {"R"}, " R", text(kRMessage)},
    {"LowerCaseR", {"r"}, " r", text(kRMessage)},
    {"RBeforeChart", {"R", "+++"}, " R", text(kRMessage)},
    {"FirstFailureWins", {"R", "Q"}, " R", text(kRMessage)},
    {"UnknownBeforeR", {"Q", "R"}, " Q", text(kUnknownMessage)},

    // F: twice, or not followed by a name.
    {"FileNamedTwice", {"Ffoo", "Fbar"}, " Ffoo F", text(kNameTwiceMessage)},
    {"FileNamedTwiceCheckedBeforeBlank", {"Ffoo", "F"}, " Ffoo F", text(kNameTwiceMessage)},
    {"FAtEnd", {"F"}, " F", text(kFMessage)},
    {"FThenSpace", {"F", "foo"}, " F", text(kFMessage)},
    {"FThenTab", {"F\tfoo"}, " F", text(kFMessage)},

    // ^: a blank or a digit after it, a number out of range.
    {"CaratAtEnd", {"^"}, " ^", text(kCaratMessage)},
    {"CaratThenSpace", {"^", "#"}, " ^", text(kCaratMessage)},
    {"CaratThenTab", {"^\t#"}, " ^", text(kCaratMessage)},
    {"CaratDigit", {"^5"}, " ^", lastLine(kCaratRangeMessage)},
    {"CaratLimit32", {"^^32"}, " ^^32", text(kCaratRangeMessage)},
    {"CaratLimit99", {"^^99"}, " ^^99", text(kCaratRangeMessage)},
    {"CaratLimit101", {"^^101"}, " ^^101", text(kCaratRangeMessage)},
    {"CaratLimit256", {"^^256"}, " ^^256", text(kCaratRangeMessage)},
    {"CaratLimitEchoStopsAfterNumber", {"^^32", "Ffoo"}, " ^^32", text(kCaratRangeMessage)},
    {"CaratLimitAfterSpace", {"^^", "32"}, " ^^ 32", text(kCaratRangeMessage)},
    {"CaratLimitAfterTab", {"^#\t40"}, " ^#\t40", text(kCaratRangeMessage)},
    {"CaratLimitWithComma", {"^^3,2"}, " ^^3,2", text(kCaratRangeMessage)},
    {"CaratLimitTrailingCommaIsPartOfNumber", {"^^32,"}, " ^^32,", text(kCaratRangeMessage)},
    // 2^32 + 32: what carries beyond 32 bits is lost, leaving 32.
    {"CaratLimitWrapsAt32Bits", {"^^4294967328"}, " ^^4294967328", text(kCaratRangeMessage)},
    {"CaratCommaIsNoNumber", {"^#,4"}, " ^#,", text(kUnknownMessage)},

    // E: a blank right after it (the echo ends after that blank).
    {"EAtEnd", {"E"}, " E\r", text(kEMessage)},
    {"EThenSpace", {"E", "txt"}, " E ", text(kEMessage)},
    {"EThenTab", {"E\ttxt"}, " E\t", text(kEMessage)},
    {"EFourCharacters", {"Etxtx"}, " Etxtx", text(kUnknownMessage)},

    // +: a digit after it, a number out of range.
    {"PlusDigit", {"+5"}, " +", lastLine(kPlusRangeMessage)},
    {"PlusLimit127", {"+!127"}, " +!127", text(kPlusRangeMessage)},
    {"PlusLimit256", {"+!256"}, " +!256", text(kPlusRangeMessage)},
    {"PlusPlusLimit127", {"++127"}, " ++127", text(kPlusRangeMessage)},
    {"PlusLimitAfterSpace", {"+!", "1"}, " +! 1", text(kPlusRangeMessage)},
    // 2^32 + 127 wraps to 127.
    {"PlusLimitWrapsAt32Bits", {"+!4294967423"}, " +!4294967423", text(kPlusRangeMessage)},
    {"PlusThenNumberAfterBlank", {"+", "250"}, " + 2", text(kUnknownMessage)},

    // #: a blank after it.
    {"HashAtEnd", {"#"}, " #", text(kHashMessage)},
    {"HashThenSpace", {"#", "x"}, " #", text(kHashMessage)},

    // L: no number, or one out of range.
    {"LAtEnd", {"L"}, " L", text(kLMessage)},
    {"LThenComma", {"L,72"}, " L", text(kLMessage)},
    {"LThenSpaceAndLetter", {"L", "x"}, " L ", text(kLMessage)},
    {"LThenTabs", {"L\t\t"}, " L\t\t", text(kLMessage)},
    {"LLength1", {"L1"}, " L1", lastLine(kLMessage)},
    {"LLength34", {"L34"}, " L34", lastLine(kLMessage)},
    {"LLength126", {"L126"}, " L126", lastLine(kLMessage)},
    {"LLength256", {"L256"}, " L256", lastLine(kLMessage)},
    {"LLengthAfterSpace", {"L", "34"}, " L 34", lastLine(kLMessage)},
    {"LLengthWithComma", {"L3,4"}, " L3,4", lastLine(kLMessage)},

    // -: only "--" is an option.
    {"DashLetter", {"-x"}, " -x", text(kUnknownMessage)},
    {"DashAtEnd", {"-"}, " -\r", text(kUnknownMessage)},
    {"DashSpaceDash", {"-", "-"}, " - ", text(kUnknownMessage)},

    // Bytes that select no option.
    {"UnknownLetter", {"Q"}, " Q", text(kUnknownMessage)},
    {"UnknownAfterFileName", {"Ffoo", "Q"}, " Ffoo Q", text(kUnknownMessage)},
    {"Comma", {","}, " ,", text(kUnknownMessage)},
    {"Digit", {"7"}, " 7", text(kUnknownMessage)},
    {"Delete127", {"\x7f"}, " \x7f", text(kUnknownMessage)},
    // Separators (control bytes, 80h-FFh) are skipped, and echoed as glyphs.
    {"ControlByteSkipped", {"\x01Q"}, " \x01Q", text(kUnknownMessage)},
    {"HighBytesSkipped", {"\x82\xffQ"}, " \x82\xffQ", text(kUnknownMessage)},
    {"EscapeInTailIsAGlyph", {"\x1b[2J"}, " \x1b[", text(kUnknownMessage)},
    {"EscapeResetIsAGlyph", {"\x1b" "c"}, " \x1b" "c", text(kUnknownMessage)},
    {"BellInTailRings", {"\aQ"}, " \aQ", text(kUnknownMessage)},
};

class OptionFailures : public MirzelTest, public ::testing::WithParamInterface<OptionFailure> {};

TEST_P(OptionFailures, EchoTheTailThenTheMessage) {
  const OptionFailure& c = GetParam();
  dir.write("FOO", "an existing file is never opened when an option fails\r\n");
  RunResult r = run(c.args);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(c.echo + "\r\n" + c.message))
      << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Tails, OptionFailures, ::testing::ValuesIn(kOptionFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Options that are accepted run on to the end of the tail, where the missing
// file name is reported (without an echo).
struct Accepted {
  const char* name;
  std::vector<std::string> args;
};
std::ostream& operator<<(std::ostream& o, const Accepted& c) { return o << c.name; }

const std::vector<Accepted> kAccepted = {
    {"CaratLimit0", {"^^0"}},
    {"CaratLimit31", {"^^31"}},
    {"CaratOff", {"^^100"}},
    {"CaratOffThenOn", {"^^100", "^#"}},
    {"CaratLimitDirect", {"^#4"}},
    {"CaratLimitAfterSpace", {"^#", "4"}},
    {"CaratLimitAfterTab", {"^#\t4"}},
    {"CaratTrailingComma", {"^^3,"}},
    {"CaratLimitWrapsTo0", {"^^4294967296"}},
    {"CaratHighByte", {"^\x82"}},
    {"CaratHighByteAndLimit", {"^\x82" "5"}},
    {"RepeatedCarat", {"^#", "^#"}},
    {"Length0", {"L0"}},
    {"Length35", {"L35"}},
    {"Length125", {"L125"}},
    {"LengthAfterSpace", {"L", "72"}},
    {"LengthAfterTab", {"L\t72"}},
    {"LengthWithComma", {"L7,2"}},
    {"PlusAlone", {"+"}},
    {"PlusCharacter", {"+!"}},
    {"PlusLimit200", {"+!200"}},
    {"PlusLimit128", {"+!128"}},
    {"PlusLimit255", {"+!255"}},
    {"PlusPlus250", {"++250"}},
    {"HashDigit", {"#5"}},
    {"HashHighByte", {"#\xfe"}},
    {"Extension3", {"Etxt"}},
    {"Extension1", {"Ex"}},
    {"ExtensionThenPlus", {"Etxt+"}},
    {"ExtensionHighByte", {"E\x82"}},
    {"IgnoreLength", {"--"}},
    {"NoBlanksBetween", {"^#4+!200L80Etxt"}},
    {"OnlyHighBytes", {"\x82\xff"}},
    {"HighAndControlBytes", {"\x82", "\x01\t"}},
};

class AcceptedOptions : public MirzelTest, public ::testing::WithParamInterface<Accepted> {};

TEST_P(AcceptedOptions, RunOnToTheMissingFileName) {
  RunResult r = run(GetParam().args);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kNoFileNameMessage))) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Tails, AcceptedOptions, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// The name after F as it is stored: shown in front of the open failure.
struct StoredName {
  const char* name;
  std::vector<std::string> args;
  std::string shown;  // the stored name, then the DOS message
};
std::ostream& operator<<(std::ostream& o, const StoredName& c) { return o << c.name; }

const std::vector<StoredName> kStoredNames = {
    {"UpperCased", {"ffile.exe"}, "FILE.EXE" + text(kFileNotFound)},
    {"DotAppended", {"Ffoo"}, "FOO." + text(kFileNotFound)},
    {"LastDotCounts", {"Fa.b.c"}, "A.B.C" + text(kFileNotFound)},
    {"NameRunsToNextBlank", {"Ffile.drv+"}, "FILE.DRV+" + text(kFileNotFound)},
    {"HighByteUnchanged", {"F\x82x"}, "\x82X." + text(kFileNotFound)},
    {"DriveInCurrentDirectory", {"Fx;foo"}, "X:FOO." + text(kFileNotFound)},
    {"DotInDirectoryDoesNotCount", {"Fsub.d/foo"}, "SUB.D\\FOO." + text(kFileNotFound)},
    {"ParentDirectory", {"Fsub.d/..\\foo"}, "SUB.D\\..\\FOO." + text(kFileNotFound)},
    {"MissingDirectory", {"Fnodir/foo"}, "NODIR\\FOO." + text(kPathNotFound)},
    {"DriveAndMissingDirectory", {"Fc;/nodir-mirzel/foo"},
     "C:\\NODIR-MIRZEL\\FOO." + text(kPathNotFound)},
    {"OptionsAroundTheName", {"^!", "Fmissing", "L0", "Etxt", "--"},
     "MISSING." + text(kFileNotFound)},
};

class StoredNames : public MirzelTest, public ::testing::WithParamInterface<StoredName> {};

TEST_P(StoredNames, ShownInFrontOfTheOpenFailure) {
  dir.makeDir("sub.d");
  RunResult r = run(GetParam().args);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(GetParam().shown)) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Names, StoredNames, ::testing::ValuesIn(kStoredNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The echo is teletype output: control bytes of the tail show as glyphs,
// except BEL, backspace and LF, which act; nothing reaches the terminal as an
// escape sequence of its own.
class Echo : public MirzelTest {};

// The echo and its CR LF stand on row 12, the row below the banner.
constexpr int kEchoRow = 12;

TEST_F(Echo, TabShowsItsGlyph) {
  RunResult r = run({"L\t"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(r.screen[kEchoRow].substr(0, 4)), showBytes(" L\x09 ")) << r.describe();
}

TEST_F(Echo, EscapeShowsItsGlyph) {
  // ESC c would reset a terminal and clear its screen.
  RunResult r = run({"\x1b" "c"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(r.screen[kEchoRow].substr(0, 4)), showBytes(" \x1b" "c ")) << r.describe();
  EXPECT_EQ(r.screen[0].substr(0, 1), cp("╔")) << "the screen was cleared";
}

TEST_F(Echo, BackspaceMovesLeft) {
  RunResult r = run({"\bQ"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.screen[kEchoRow].substr(0, 2), "Q ") << r.describe();
}

TEST_F(Echo, LineFeedGoesDownWithoutReturn) {
  RunResult r = run({"\nQ"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.screen[kEchoRow].substr(0, 2), "  ") << r.describe();
  EXPECT_EQ(r.screen[kEchoRow + 1].substr(0, 3), " Q ") << r.describe();
  EXPECT_EQ(r.screen[kEchoRow + 2].substr(0, 7), "Unknown") << r.describe();
}

TEST_F(Echo, BellRingsAndShowsNothing) {
  RunResult r = run({"\a\aQ"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.bells, 2) << r.describe();
  EXPECT_EQ(r.screen[kEchoRow].substr(0, 3), " Q ") << r.describe();
}

TEST_F(Echo, ControlAndHighBytesShowTheirGlyphs) {
  RunResult r = run({"\x01\x1a\x1f\x82\xdb\xffQ"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(r.screen[kEchoRow].substr(0, 9)), showBytes(" \x01\x1a\x1f\x82\xdb\xffQ "))
      << r.describe();
}

TEST_F(Echo, MessageLinesStartAtColumnZero) {
  RunResult r = run({"L34"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.screen[kEchoRow].substr(0, 5), " L34 ");
  const std::string line = cp(kLMessage.back());
  EXPECT_EQ(r.screen[kEchoRow + 1], line + std::string(80 - line.size(), ' ')) << r.describe();
  EXPECT_EQ(r.cursorRow, kEchoRow + 2);
  EXPECT_EQ(r.cursorCol, 0);
}

// --- Whole tails that only the Linux host reads ---------------------------
// --help and its spellings, --version, and a file's name typed without the
// F in front of it.  Every other tail, also one that merely resembles them,
// goes to the option scanner as above.

const std::string kVersionLine = std::string("mirzel ") + MIRZEL_VERSION + " (text form 0000)\r\n";

std::string noFHint(const std::string& name) {
  return "mirzel: to convert " + name + ", give its name after F: mirzel F" + name + "\r\n";
}

struct HostTail {
  const char* name;
  std::vector<std::string> files;  // made in the directory first ("sub/x": in a subdirectory)
  std::vector<std::string> args;
  enum Shows { kHelpScreen, kOnlyLine, kBehindBanner } shows;
  std::string expected;  // kOnlyLine: the whole output; kBehindBanner: what follows the banner
  int exitCode;
  std::vector<std::string> made = {};  // files the run makes
};
std::ostream& operator<<(std::ostream& o, const HostTail& c) { return o << c.name; }

const std::vector<HostTail> kHostTails = {
    {"DashDashHelp", {}, {"--help"}, HostTail::kHelpScreen, "", 0},
    {"DashH", {}, {"-h"}, HostTail::kHelpScreen, "", 0},
    {"DashQuestionMark", {}, {"-?"}, HostTail::kHelpScreen, "", 0},
    {"SlashQuestionMark", {}, {"/?"}, HostTail::kHelpScreen, "", 0},
    // A file of that name does not turn the spelling into a name.
    {"HelpBesideAFileNamedSo", {"--help"}, {"--help"}, HostTail::kHelpScreen, "", 0},
    {"Version", {}, {"--version"}, HostTail::kOnlyLine, kVersionLine, 0},

    // Only the whole tail: with more behind it, the scanner reads it.
    {"HelpAndMore", {}, {"--help", "x"}, HostTail::kBehindBanner, " --h\r\n" + text(kUnknownMessage), 1},
    {"VersionAndMore", {}, {"--version", "Fx"}, HostTail::kBehindBanner,
     " --v\r\n" + text(kUnknownMessage), 1},
    {"UpperCaseDashH", {}, {"-H"}, HostTail::kBehindBanner, " -H\r\n" + text(kUnknownMessage), 1},
    {"SlashH", {}, {"/h"}, HostTail::kBehindBanner, " /\r\n" + text(kUnknownMessage), 1},

    // A file's name without its F.
    {"NameWithoutF", {"greet"}, {"greet"}, HostTail::kOnlyLine, noFHint("greet"), 1},
    {"NameBeginningWithF", {"file.exe"}, {"file.exe"}, HostTail::kOnlyLine, noFHint("file.exe"), 1},
    {"NameInADirectory", {"sub/hello.com"}, {"sub/hello.com"}, HostTail::kOnlyLine,
     noFHint("sub/hello.com"), 1},
    {"NameOfATextForm", {"HELLO.FFF"}, {"HELLO.FFF"}, HostTail::kOnlyLine, noFHint("HELLO.FFF"), 1},
    {"NameReadAsOptions", {"L80"}, {"L80"}, HostTail::kOnlyLine, noFHint("L80"), 1},
    // Found as F finds it, whatever the case of the name typed.
    {"NameInLowerCase", {"HELLO.COM"}, {"hello.com"}, HostTail::kOnlyLine, noFHint("hello.com"), 1},
    {"NameInMixedCaseInADirectory", {"examples/HELLO.COM"}, {"Examples/Hello.com"}, HostTail::kOnlyLine,
     noFHint("Examples/Hello.com"), 1},

    // No such file, or none that F could name: the scanner as always.
    {"NoSuchFile", {}, {"greet"}, HostTail::kBehindBanner, " g\r\n" + text(kUnknownMessage), 1},
    {"NoSuchFileBeginningWithF", {}, {"file.exe"}, HostTail::kBehindBanner,
     "ILE.EXE" + text(kFileNotFound), 1},
    {"ADirectory", {"greet/x"}, {"greet"}, HostTail::kBehindBanner, " g\r\n" + text(kUnknownMessage), 1},
    {"NameAndMore", {"greet"}, {"greet", "L0"}, HostTail::kBehindBanner,
     " g\r\n" + text(kUnknownMessage), 1},
    {"NameWithABlank", {"my file"}, {"my file"}, HostTail::kBehindBanner,
     " m\r\n" + text(kUnknownMessage), 1},

    // A real F option is never taken for a missing one.
    {"FOption", {"greet", "Fgreet"}, {"Fgreet"}, HostTail::kBehindBanner, text(conversion_text::kTextFormMadeBox), 0,
     {"GREET.FFF"}},
    {"LowerCaseFOption", {"GREET", "fgreet"}, {"fgreet"}, HostTail::kBehindBanner,
     text(conversion_text::kTextFormMadeBox), 0, {"GREET.FFF"}},
    {"FOptionFindsTheRestOfTheName", {"file.exe", "ILE.EXE"}, {"file.exe"}, HostTail::kBehindBanner,
     text(conversion_text::kTextFormMadeBox), 0, {"ILE.FFF"}},
    {"FOptionBehindOtherOptions", {"greet", "L0Fgreet"}, {"L0Fgreet"}, HostTail::kBehindBanner,
     text(conversion_text::kTextFormMadeBox), 0, {"GREET.FFF"}},
};

class HostTails : public MirzelTest, public ::testing::WithParamInterface<HostTail> {};

TEST_P(HostTails, ReadAsTheirUsersMeanThem) {
  const HostTail& c = GetParam();
  for (const std::string& f : c.files) {
    const size_t slash = f.find('/');
    if (slash != std::string::npos) dir.makeDir(f.substr(0, slash));
    dir.write(f, "the bytes of " + f + "\r\n");
  }
  RunResult r = run(c.args);
  EXPECT_TRUE(exitedWith(r, c.exitCode)) << r.describe();
  switch (c.shows) {
    case HostTail::kHelpScreen: {
      RunResult blank = run({});
      // the help screen of a blank tail, then a line for each command
      // beside the conversion
      EXPECT_EQ(showBytes(r.transcript.substr(0, blank.transcript.size())), showBytes(blank.transcript));
      std::string commands = r.transcript.substr(std::min(r.transcript.size(), blank.transcript.size()));
      if (commands.compare(0, 2, "\r\n") == 0) commands.erase(0, 2);
      std::string names;
      for (size_t at = 0; at < commands.size(); at = commands.find("\r\n", at) + 2) {
        names += commands.substr(at, commands.find(' ', commands.find(' ', at) + 1) - at) + "|";
        if (commands.find("\r\n", at) == std::string::npos) break;
      }
      EXPECT_EQ(names, "mirzel --check|mirzel --repair|mirzel --strings|mirzel --find|mirzel --replace|"
                   "mirzel --patch|mirzel --apply|mirzel --show|")
          << showBytes(commands);
      break;
    }
    case HostTail::kOnlyLine:
      EXPECT_EQ(showBytes(r.transcript), showBytes(c.expected)) << "one line, without the banner";
      break;
    case HostTail::kBehindBanner:
      EXPECT_EQ(showBytes(afterBanner(r)), showBytes(c.expected)) << r.describe();
      break;
  }
  for (const std::string& f : c.made) EXPECT_TRUE(dir.exists(f)) << f << " was not made";
  if (c.made.empty()) {
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

INSTANTIATE_TEST_SUITE_P(Tails, HostTails, ::testing::ValuesIn(kHostTails),
                         [](const auto& info) { return std::string(info.param.name); });

// A name of +++ is the chart's option, and a name that reads as a real F
// option is converted, also without a terminal.
TEST_F(HostTails, ChartIsNeverTakenForAName) {
  dir.write("+++", "x");
  RunResult r = runNoTty({"+++"}, "\x1b\n");
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_NE(afterBanner(r).find("chr(160)"), std::string::npos) << r.describe();
}

// Off a terminal the help screen that --help (and its spellings) asked for
// ends its last line, so the shell's prompt starts a line of its own; the
// help screen of a blank tail ends as it always has, after the box's corner.
TEST_F(HostTails, HelpIntoAPipeEndsItsLastLine) {
  RunResult blank = runNoTty({});
  ASSERT_TRUE(exitedWith(blank, 0));
  ASSERT_GE(blank.stdoutBytes.size(), 3u);
  EXPECT_EQ(blank.stdoutBytes.substr(blank.stdoutBytes.size() - 3), "\xe2\x95\x9d") << "ends after the corner";
  for (const char* spelling : {"--help", "-h", "-?", "/?"}) {
    RunResult help = runNoTty({spelling});
    EXPECT_TRUE(exitedWith(help, 0)) << spelling;
    // the commands' lines follow the screen, each ending its own line
    EXPECT_EQ(showBytes(help.stdoutBytes.substr(0, blank.stdoutBytes.size() + 2)),
              showBytes(blank.stdoutBytes + "\r\n"))
        << spelling;
    EXPECT_EQ(help.stdoutBytes.substr(help.stdoutBytes.size() - 2), "\r\n") << spelling;
  }
}

// The hint and the version line go to standard output off a terminal as
// well, and the version names the text form the program writes.
TEST_F(HostTails, WithoutTerminal) {
  dir.write("greet", "x");
  RunResult hint = runNoTty({"greet"});
  EXPECT_TRUE(exitedWith(hint, 1));
  EXPECT_EQ(hint.stdoutBytes, noFHint("greet"));
  EXPECT_EQ(hint.stderrBytes, "");

  RunResult version = runNoTty({"--version"});
  EXPECT_TRUE(exitedWith(version, 0));
  EXPECT_EQ(version.stdoutBytes, kVersionLine);
  EXPECT_TRUE(exitedWith(runNoTty({"Fgreet"}), 0));
  const std::string form = dir.read("GREET.FFF");
  EXPECT_EQ(form.substr(0, 10), "mirzel0000") << "the version line's text form is the one written";
}

}  // namespace
}  // namespace mirzel_test
