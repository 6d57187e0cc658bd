// The decoder as a user meets it: text forms built here, converted back in
// the current directory.  Every transition of the body's state machine and
// every error with the exact screen; input and output blocks; the length
// check, `--` and the recorded date and time; the output name, the existing
// file and the refusals.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;
namespace msg = conversion_text;

const std::string kMade = text(msg::kSoftwareMadeBox);
const time_t kRecorded = utc(1992, 6, 15, 12, 30, 0);  // the default fields' date and time

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class Decoding : public ConversionTest {
 protected:
  // T.FFF with this body and a sound header line that records `length`.
  void textForm(const std::string& body, size_t length, HeaderFields f = {}) {
    f.binaryLength = static_cast<uint32_t>(length);
    dir.write("T.FFF", textFormWith(body, f));
  }
  // The restored file has the recorded date and time.
  ::testing::AssertionResult hasRecordedTime(const std::string& name, time_t when = kRecorded) {
    const time_t m = dir.modified(name);
    if (m == when) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " was last written at " << m << ", not " << when;
  }
  // The run ended well and restored `name` as `decoded`, with the recorded
  // date and time.  Large files are compared without showing their bytes.
  void expectRestored(const RunResult& r, const std::string& decoded,
                      const std::string& name = "T.BIN") {
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade)) << r.describe();
    const std::string got = dir.read(name);
    EXPECT_EQ(got.size(), decoded.size());
    if (decoded.size() <= 1000) {
      EXPECT_EQ(showBytes(got), showBytes(decoded));
    } else {
      EXPECT_TRUE(got == decoded) << "first difference at "
                                  << std::mismatch(got.begin(), got.end(), decoded.begin()).first - got.begin();
    }
    EXPECT_TRUE(hasRecordedTime(name));
  }
};

// The worked example read back: DEMO.BIN with its bytes, date and time.
TEST_F(Decoding, WorkedExampleGivesDemoBinBack) {
  dir.write("DEMO.FFF", kDemoTextForm);
  RunResult r = runUtc({"Fdemo.fff"});
  expectRestored(r, kDemoBinary, "DEMO.BIN");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"DEMO.BIN", "DEMO.FFF"}));
}

// --- The state machine: one case per transition ------------------------------------

struct TransitionCase {
  const char* name;
  std::string body;
  std::string decoded;
  uint8_t carat = '^', plus = '+', hash = '#';
};
std::ostream& operator<<(std::ostream& o, const TransitionCase& c) { return o << c.name; }

// 120 bytes without a carat character, no two neighbours alike.
const std::string k120 = [] {
  const std::string pool =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!\"#$%&'()*+,-./:;<=>?@[]_{|}~";
  std::string s;
  for (size_t i = 0; s.size() < 120; ++i) s += pool[i % pool.size()];
  return s;
}();

// What the error display shows of a context: its last 80 bytes.
std::string last80(const std::string& s) { return s.size() > 80 ? s.substr(s.size() - 80) : s; }

const std::vector<TransitionCase> kTransitions = {
    {"EmptyBody", "", ""},
    {"RawBytesCrLfAndNulIncluded", bytes({'a', 0x0D, 0x0A, 0x00, 0x1A, 0x09, 0x7F, 0x80, 0xFF}),
     bytes({'a', 0x0D, 0x0A, 0x00, 0x1A, 0x09, 0x7F, 0x80, 0xFF})},
    {"ControlAt", "^@", bytes({0x00})},
    {"ControlLetterEitherCase", "^A^a^Z^z", bytes({0x01, 0x01, 0x1A, 0x1A})},
    {"ControlBracketAndUnderscore", "^[^_", bytes({0x1B, 0x1F})},
    {"CaratTwiceIs1E", "^^", bytes({0x1E})},
    {"CaratEscape", "^2", "^"},
    {"ExtendedEscape", bytes({'^', '+', 'A', '^', '+', 0xC1, '^', '+', 0x0D, '^', '+', '^', '^', '+', 0x00}),
     bytes({0xC1, 0xC1, 0x8D, 0xDE, 0x80})},
    {"ExtendedEscapeOfThePlusAndHash", "^++^+#", bytes({0xAB, 0xA3})},
    {"ExtendedControlEscapeNoCaseFolding", bytes({'^', '#', 'A', '^', '#', ' ', '^', '#', 'a', '^', '#', '@', '^', '#', 0x00}),
     bytes({0x81, 0xE0, 0xA1, 0x80, 0xC0})},
    {"SoftLineBreak", "ab^\r\ncd", "abcd"},
    {"SoftLineBreakDropsAnyByte", "a^\rXb^\r^c^\r\r", "abc"},
    {"TwoSoftLineBreaks", "a^\r\n^\r\nb^\r\n", "ab"},
    {"EscapeAfterSoftLineBreak", "^\r\n^A", bytes({0x01})},
    {"OtherCaratCharacter", "~2^~A", bytes({0x7E, 0x5E, 0x01}), '~'},
    {"HighCaratCharacter", "\xe9" "2" "\xe9" "+A^", "\xe9\xc1^", 0xE9},
    // The order of the tests after a carat character.
    {"PlusBeforeControlLetter", "^MA^J", bytes({0xC1, 0x0A}), '^', 'M'},
    {"HashBeforeTwo", "^2A^@", bytes({0x81, 0x00}), '^', '+', '2'},
    {"PlusBeforeCarriageReturn", "^\rA", bytes({0xC1}), '^', '\r'},
    {"HashBeforeCarriageReturn", "^\r@", bytes({0x80}), '^', '+', '\r'},
    {"PlusBeforeHash", "^+A", bytes({0xC1}), '^', '+', '+'},
    {"PlusEqualToCarat", "^^A^2", bytes({0xC1, 0x5E}), '^', '^'},
    {"HashBeforeControlLetterNoFolding", "^aa^A", bytes({0xA1, 0x01}), '^', '+', 'a'},
};

class Transitions : public Decoding, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, DecodeExactly) {
  const TransitionCase& c = GetParam();
  HeaderFields f;
  f.carat = c.carat;
  f.plus = c.plus;
  f.hash = c.hash;
  textForm(c.body, c.decoded.size(), f);
  expectRestored(runUtc({"Ft.fff"}), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Decoding, Transitions, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The errors, with the exact screen ------------------------------------------------

struct ErrorCase {
  const char* name;
  std::string body;
  std::string shown;  // what follows the banner
  uint8_t carat = '^';
};
std::ostream& operator<<(std::ostream& o, const ErrorCase& c) { return o << c.name; }

std::string unknown(const std::string& context) { return context + "<-" + text(msg::kUnknownCode); }

const std::vector<ErrorCase> kErrors = {
    // The "missing" errors are found when a read returns nothing: nothing
    // stands before the arrow.
    {"CaratAtTheEnd", "abc^", "<-" + text(msg::kMissingAfterCarat)},
    // a body that a lost CR LF explains (it stands for the 0 bytes recorded)
    // is named so on standard error
    {"OnlyACarat", "^", "<-" + text(msg::kMissingAfterCarat) +
                            "T.FFF looks changed by an editor: its last CR LF was lost.  "
                            "mirzel --repair T.FFF undoes that.\n"},
    {"PlusAtTheEnd", "ab^+", "<-" + text(msg::kMissingAfterPlus)},
    {"HashAtTheEnd", "ab^#", "<-" + text(msg::kMissingAfterHash)},
    {"CarriageReturnAtTheEnd", "ab^\r", "<-" + text(msg::kMissingLineFeed)},
    {"MessagesNameTheDefaultCharacters", "ab~", "<-" + text(msg::kMissingAfterCarat), '~'},
    // "unknown code": the context ends with the offending character.
    {"GraveAccent", "ab^`cd", unknown("ab^`")},
    {"Brace", "^{", unknown("^{")},
    {"Digit", "x^1", unknown("x^1")},
    {"Space", "x^ y", unknown("x^ ")},
    {"Delete", "^\x7f", unknown("^\x7f")},
    {"HighByte", "^\x80", unknown("^\x80")},
    {"ByteFF", "^\xff", unknown("^\xff")},
    {"LineFeed", "ab^\ncd", unknown("ab^\n")},
    {"OtherCaratTwice", "~~", unknown("~~"), '~'},
    {"LineEndsInTheContextAct", "line 1\r\nline 2^`", unknown("line 1\r\nline 2^`")},
    {"EightyBytesEndingWithTheCharacter", k120 + "^{tail", unknown(last80(k120 + "^{"))},
    {"ExactlyEightyBytes", k120.substr(0, 78) + "^{", unknown(k120.substr(0, 78) + "^{")},
    {"EightyOneBytes", k120.substr(0, 79) + "^{", unknown(k120.substr(1, 78) + "^{")},
    // A NUL in the context ends the printing there, arrow included.
    {"NulInTheContext", std::string("ab\0cd^{", 7), "ab" + text(msg::kUnknownCode)},
    {"NulRightBeforeTheError", std::string("ab\0^{", 5), "ab" + text(msg::kUnknownCode)},
    {"NulMoreThan80BytesBack", std::string("ab\0", 3) + k120 + "^{",
     unknown(last80(k120 + "^{"))},
};

class Errors : public Decoding, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, ShownInTheirContext) {
  const ErrorCase& c = GetParam();
  HeaderFields f;
  f.carat = c.carat;
  textForm(c.body, 0, f);
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(c.shown)) << r.describe();
  // No whole block was decoded: the empty part is removed, and nothing is
  // left under the result's name or the run's own.
  EXPECT_FALSE(dir.exists("T.BIN"));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"T.FFF"});
}

INSTANTIATE_TEST_SUITE_P(Decoding, Errors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Input and output blocks -------------------------------------------------------------

struct BlockCase {
  const char* name;
  std::string body;
  std::string decoded;
};
std::ostream& operator<<(std::ostream& o, const BlockCase& c) { return o << c.name; }

const std::string kX1 = std::string(32767, 'x');  // the first input block but one byte
const std::string kX2 = std::string(32766, 'x');

const std::vector<BlockCase> kBlockCases = {
    {"ControlEscapeAcrossBlocks", kX1 + "^A", kX1 + "\x01"},
    {"ExtendedEscapeAcrossBlocks", kX2 + "^+A", kX2 + "\xc1"},
    {"ExtendedEscapeAfterTheBoundary", kX1 + "^+A", kX1 + "\xc1"},
    {"ExtendedControlEscapeAcrossBlocks", kX2 + "^#A", kX2 + "\x81"},
    {"SoftLineBreakAcrossBlocks", kX1 + "^\r\ny", kX1 + "y"},
    {"DroppedByteFirstInTheBlock", kX2 + "^\r^y", kX2 + "y"},
    {"BodyOfExactlyOneBlock", std::string(32768, 'z'), std::string(32768, 'z')},
    {"OutputOfTwoBlocksAndOne", std::string(65537, 'w'), std::string(65537, 'w')},
    {"EscapesFillingTheOutputBlock", [] {
       std::string b;
       for (int i = 0; i < 40000; ++i) b += "^@";
       return b;
     }(),
     std::string(40000, '\0')},
};

class Blocks : public Decoding, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocks, DecodeAcrossBoundaries) {
  const BlockCase& c = GetParam();
  textForm(c.body, c.decoded.size());
  expectRestored(runUtc({"Ft.fff"}), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Decoding, Blocks, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Decoding, MissingErrorAtTheEndOfAFullBlock) {
  textForm(kX1 + "^", 32768);
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("<-" + text(msg::kMissingAfterCarat)));
  EXPECT_EQ(dir.read("T.BIN").size(), 0u) << "32,767 decoded bytes are not a whole block";
}

// Bytes of earlier input blocks are never shown.
TEST_F(Decoding, ContextFromTheCurrentBlockOnly) {
  textForm(kX1 + "^{", 32768);
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(unknown("{")));

  dir.write("T.FFF", textFormWith(std::string(32768, 'x') + "ab^`", HeaderFields{}));
  std::remove(dir.pathOf("T.BIN").c_str());
  r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(unknown("ab^`")));
  EXPECT_EQ(dir.read("T.BIN"), std::string(32768, 'x')) << "the full output block was written";
}

TEST_F(Decoding, ErrorAfter40000BytesLeavesOneBlockWithoutTheDate) {
  textForm(std::string(40000, 'q') + "^{" + std::string(100, 'q'), 40101);
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(unknown(std::string(78, 'q') + "^{")));
  EXPECT_EQ(dir.read("T.BIN"), std::string(32768, 'q'));
  EXPECT_FALSE(hasRecordedTime("T.BIN"));
}

// --- The length check --------------------------------------------------------------------

// The screen as the length check leaves it, then on standard error the
// line that says by how much and which command shows where.
TEST_F(Decoding, LengthMismatchDeletesTheResult) {
  const char* const hints[] = {"1 more", "1 fewer", "4 more", "65,536 fewer"};
  int row = 0;
  for (size_t recorded : {3u, 5u, 0u, 4u + 65536u}) {
    textForm("ab^Ad", recorded);
    RunResult r = runUtc({"Ft.fff"});
    EXPECT_TRUE(exitedWith(r, 1)) << recorded;
    EXPECT_EQ(showBytes(afterBanner(r)),
              showBytes(text(msg::kLengthMessage) + "the body stands for 4 bytes, " + hints[row++] +
                        " than recorded.  mirzel --check T.FFF shows where.\n"))
        << recorded;
    EXPECT_TRUE(onlyFixturesLeft()) << recorded;
  }
}

TEST_F(Decoding, IgnoredLengthKeepsTheResultWithItsDate) {
  textForm("ab^Ad", 5);
  expectRestored(runUtc({"Ft.fff", "--"}), "ab\x01" "d");
}

// The comparison is of characters: a length field that holds no nibble
// pairs matches no length, whatever getNibblePair would make of it.
TEST_F(Decoding, LengthFieldOutsideTheNibbleRangeMatchesNothing) {
  HeaderFields f;
  // "    `$": as numbers the last pair would be (40h << 4 cut to 8 bits) | 4,
  // which is 4, the length of the body.
  f.lengthField = "    `$";
  dir.write("T.FFF", textFormWith("abcd", f));
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kLengthMessage)));
  EXPECT_TRUE(onlyFixturesLeft());

  r = runUtc({"Ft.fff", "--"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(dir.read("T.BIN"), "abcd");
}

// Lengths are compared modulo 16,777,216.
TEST_F(Decoding, LengthsDifferingBy16MiBAreEqual) {
  HeaderFields f;
  f.binaryLength = 1;
  dir.writeSized("T.FFF", 75 + 16777217, headerOf(f));  // a body of NUL bytes
  RunOptions o;
  o.timeoutMs = 60000;
  RunResult r = runUtc({"Ft.fff"}, {}, o);
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade)) << r.describe();
  struct stat st {};
  ASSERT_EQ(stat(dir.pathOf("T.BIN").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 16777217);
  EXPECT_TRUE(hasRecordedTime("T.BIN"));
}

// The date and time words are set as they stand, seconds in two-second steps.
TEST_F(Decoding, RecordedDateAndTimeAreSet) {
  for (time_t when : {utc(1980, 1, 1, 0, 0, 0), utc(2044, 2, 29, 22, 58, 46), utc(2107, 12, 31, 23, 59, 58)}) {
    HeaderFields f;
    f.date = dosDateOf(when);
    f.time = dosTimeOf(when);
    textForm("x", 1, f);
    std::remove(dir.pathOf("T.BIN").c_str());
    RunResult r = runUtc({"Ft.fff"});
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_TRUE(hasRecordedTime("T.BIN", when));
  }
}

// --- The output name ----------------------------------------------------------------------

struct NameCase {
  const char* name;
  std::string file;  // the text form
  std::vector<std::string> args;
  std::string extension;  // offsets 36 to 38
  std::string output;     // the result, in the current directory
};
std::ostream& operator<<(std::ostream& o, const NameCase& c) { return o << c.name; }

const std::vector<NameCase> kNames = {
    {"ExtensionFromTheHeader", "T.FFF", {"Ft.fff"}, "EXE", "T.EXE"},
    {"ShortExtension", "T.FFF", {"Ft.fff"}, std::string("C\0\0", 3), "T.C"},
    {"NoExtension", "T.FFF", {"Ft.fff"}, std::string(3, '\0'), "T"},
    {"UpToTheFirstNul", "T.FFF", {"Ft.fff"}, std::string("A\0B", 3), "T.A"},
    {"TypedWithDirectory", "SUB/T.FFF", {"Fsub/t.fff"}, "COM", "T.COM"},
    {"TypedWithoutExtension", "SUB/T", {"Fsub/t"}, "COM", "T.COM"},
    {"ShortExtensionTypedWithDirectory", "SUB/T.TXT", {"Fsub/t.txt"}, std::string("C\0\0", 3), "T.C"},
    {"TypedWithDriveAndOtherCase", "SUB/t.txt", {"Fc;sub\\T.TXT"}, "DAT", "T.DAT"},
};

class OutputName : public Decoding, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OutputName, InTheCurrentDirectory) {
  const NameCase& c = GetParam();
  HeaderFields f;
  f.extension = c.extension;
  f.binaryLength = 3;
  const std::string form = textFormWith("abc", f);
  dir.write(c.file, form);
  const std::vector<std::string> before = dir.list();
  RunResult r = runUtc(c.args);
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade)) << r.describe();
  std::vector<std::string> expected = before;
  expected.push_back(c.output);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.list(), expected);
  EXPECT_EQ(dir.read(c.output), "abc");
}

INSTANTIATE_TEST_SUITE_P(Decoding, OutputName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The extension field must not move the result out of the current directory.
TEST_F(Decoding, PathMarksInTheExtensionAreRefused) {
  dir.makeDir("X");
  for (const std::string& ext : {std::string("/X\0", 3), std::string("\\\0\0", 3), std::string("A:B"),
                                 std::string("..\\"), std::string("X/Y"), std::string("C:\0", 3)}) {
    HeaderFields f;
    f.extension = ext;
    f.binaryLength = 3;
    dir.write("T.FFF", textFormWith("abc", f));
    RunResult r = runUtc({"Ft.fff"});
    EXPECT_TRUE(exitedWith(r, 1)) << showBytes(ext);
    EXPECT_EQ(afterBanner(r).find(cp("properly made")), std::string::npos) << r.describe();
    EXPECT_FALSE(afterBanner(r).empty());
    EXPECT_TRUE(onlyFixturesLeft()) << showBytes(ext);
  }
}

// --- An existing file of the output name ------------------------------------------------------

// A non-empty file of the output name, as it is spelled or found in another
// case, is never replaced.
TEST_F(Decoding, ExistingNonEmptyFileIsRefused) {
  for (const char* existing : {"T.BIN", "t.Bin"}) {
    SCOPED_TRACE(existing);
    textForm("abc", 3);
    dir.write(existing, "the original software");
    RunResult r = runUtc({"Ft.fff"});
    EXPECT_TRUE(exitedWith(r, 1));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN" + text(msg::kRefusalMessage)));
    EXPECT_EQ(dir.read(existing), "the original software");
    EXPECT_TRUE(onlyFixturesLeft());
    std::remove(dir.pathOf(existing).c_str());
  }
}

// A text form whose own name is its output name is not decoded over itself.
TEST_F(Decoding, TextFormNamedAsItsOutputIsRefused) {
  HeaderFields f;
  f.binaryLength = 3;
  const std::string form = textFormWith("abc", f);
  dir.write("T.BIN", form);
  RunResult r = runUtc({"Ft.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN" + text(msg::kRefusalMessage)));
  EXPECT_EQ(dir.read("T.BIN"), form);
}

// An empty one is replaced: the entry found is the one written, and no
// second file appears beside it.
TEST_F(Decoding, ExistingEmptyFileIsReplaced) {
  for (const char* existing : {"T.BIN", "t.bin"}) {
    SCOPED_TRACE(existing);
    textForm("abc", 3);
    dir.write(existing, "");
    RunResult r = runUtc({"Ft.fff"});
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(dir.read(existing), "abc");
    EXPECT_TRUE(hasRecordedTime(existing));
    EXPECT_TRUE(onlyFixturesLeft());
    std::remove(dir.pathOf(existing).c_str());
  }
}

// A directory of the output name cannot be opened.
TEST_F(Decoding, DirectoryOfTheOutputNameIsNoAccess) {
  textForm("abc", 3);
  dir.makeDir("T.BIN");
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN\r\n" + text(kAccessDenied))) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

// A symbolic link at the output name is never written through.
TEST_F(Decoding, SymbolicLinkAtTheOutputNameIsRefused) {
  textForm("abc", 3);
  dir.makeDir("ELSEWHERE");
  dir.symlink("ELSEWHERE/TARGET", "T.BIN");  // dangling
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN\r\n" + text(kAccessDenied))) << r.describe();
  EXPECT_FALSE(dir.exists("ELSEWHERE/TARGET"));
  EXPECT_TRUE(onlyFixturesLeft());

  dir.write("ELSEWHERE/EMPTY", "");
  std::remove(dir.pathOf("T.BIN").c_str());
  dir.symlink("ELSEWHERE/EMPTY", "T.BIN");  // to an empty file
  r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN\r\n" + text(kAccessDenied))) << r.describe();
  EXPECT_EQ(dir.read("ELSEWHERE/EMPTY"), "");
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- A full disk ----------------------------------------------------------------------------

TEST_F(Decoding, FullDiskIsTheDiskFullMessage) {
  dir.makeDir("FULL");
  if (mount("tmpfs", dir.pathOf("FULL").c_str(), "tmpfs", 0, "size=48k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and CAP_SYS_ADMIN)";
  textForm(std::string(200000, 'f'), 200000);
  RunOptions o;
  o.env = {"TZ=UTC0"};
  RunResult r = runInTerminal({"F" + dir.pathOf("T.FFF")}, dir.pathOf("FULL"), {}, o);
  const bool exists = dir.exists("FULL/T.BIN");
  umount2(dir.pathOf("FULL").c_str(), MNT_DETACH);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kDiskFullMessage))) << r.describe();
  EXPECT_TRUE(exists) << "what was written stays";
}

}  // namespace
}  // namespace mirzel_test
