// Converting a text form back: recognition of its header line with the two
// warnings, the body's escapes, the length check, the recorded date and
// time, the existing file, and the errors shown in their context.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "harness/mirzel_test.h"
#include "textform_helpers.h"

namespace mirzel_test {
namespace {

using namespace conversion_text;

// The same moment that textForm puts into the header line; the two must be changed together. Its
// seconds are even because a DOS time counts in steps of two seconds.
const time_t kRecorded = TempDir::localTime(1992, 6, 15, 12, 30, 0);

// Lets a test state only a body and the bytes expected from it: textForm builds the input file and
// expectRestored checks everything a successful run leaves behind.
class Decoder : public MirzelTest {
 protected:
  // Writes a text form with this body; the header line records `length`
  // (by default the number of bytes that `decoded` has), the date and time
  // 1992-06-15 12:30:00 and the extension.
  void textForm(const std::string& name, const std::string& body, size_t length,
                const std::string& settings = "^+#H",
                const std::string& extension = "BIN") {
    HeaderFields f;
    f.length = static_cast<uint32_t>(length);
    f.textLength = static_cast<uint32_t>(75 + body.size());
    f.date = dosDate(1992, 6, 15);
    f.time = dosTime(12, 30, 0);
    f.settings = settings;
    f.extension = extension;
    dir.write(name, headerLine(f) + body);
  }
  // Success means exit code 0, the box as the only output after the banner, the exact bytes, and
  // the recorded time on the file. As the whole output is compared, an unexpected warning fails
  // here too.
  void expectRestored(const RunResult& r, const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kSoftwareMadeBox))) << r.describe();
    EXPECT_EQ(showBytes(dir.read(name)), showBytes(bytes));
    EXPECT_EQ(dir.modified(name), kRecorded);
  }
};

TEST_F(Decoder, WorkedExample) {
  // The header line is spelled out here, so this test does not depend on headerLine. Number fields
  // hold one hex digit per character, counted from 20h: "     (" is 8, the decoded length; "
  // %/" is 5Fh, or 95, the 75 header bytes and 20 body bytes; "!(,/" is the date 18CFh and "&#, "
  // the time 63C0h. The "u" at offset 72 is the check character.
  dir.write("DEMO.FFF", std::string("mirzel0000") + "     (" + "    %/" + "!(,/" + "&#, " +
                            "^+#H" + "  " + "BIN" + std::string(33, ' ') + "u\r\n" +
                            "A^@^M^J^Z^2^#E^+A^\r\n");
  RunResult r = run({"Fdemo.fff"});
  expectRestored(r, "DEMO.BIN", std::string("A\x00\x0d\x0a\x1a\x5e\x85\xc1", 8));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"DEMO.BIN", "DEMO.FFF"}));
}

// --- The body's elements -------------------------------------------------------------

struct BodyCase {
  // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string body;
  std::string bytes;
  // The first three characters are the carat, plus and hash that the body uses; rows that leave
  // this out get the usual ones.
  std::string settings = "^+#H";
};
// GoogleTest finds this operator by the parameter's namespace and prints the case name with it.
std::ostream& operator<<(std::ostream& o, const BodyCase& c) { return o << c.name; }

// The hash rows show the arithmetic: a space is 20h, less 40h wraps to E0h, and 'a' becomes 21h,
// then A1h with the high bit, since only plain control codes fold lower case. Strings with a NUL
// need an explicit length. The literal of HighCarat is split because "\xe02" would be read as one
// hex escape.
const std::vector<BodyCase> kBodies = {
    {"Raw", "plain text\r\nwith its line ends\r\n", "plain text\r\nwith its line ends\r\n"},
    {"ControlAt", "^@", std::string(1, '\0')},
    {"ControlUpper", "^A", "\x01"},
    {"ControlLower", "^a^z", "\x01\x1a"},
    {"ControlUnderscore", "^_", "\x1f"},
    {"CaratCaratIs1E", "^^", "\x1e"},
    {"CaratEscape", "^2", "^"},
    {"PlusLetter", "^+A", "\xc1"},
    {"PlusHighByte", "^+\xc1", "\xc1"},
    {"PlusCarriageReturnIsData", "^+\r", "\x8d"},
    {"PlusCarat", "^+^", "\xde"},
    {"HashLetter", "^#A", "\x81"},
    {"HashSpace", "^# ", "\xe0"},
    {"HashNoFolding", "^#a", "\xa1"},
    {"SoftBreakDropsAnyByte", "a^\rXb", "ab"},
    {"SoftBreaksInARow", "a^\r\n^\r\nb^\r\n", "ab"},
    {"OwnCarat", "~2^~A", "~^\x01", "~+#H"},
    {"PlusWinsOverHash", "^!A", "\xc1", "^!!H"},
    {"HighCarat", "\xe0" "2\xe0@", std::string("\xe0\x00", 2), "\xe0+#H"},
};

class DecoderBodies : public Decoder, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(DecoderBodies, Restored) {
  const BodyCase& c = GetParam();
  // The recorded length is that of the expected bytes, so the length check passes and only the
  // body's reading is tested.
  textForm("T.FFF", c.body, c.bytes.size(), c.settings);
  RunResult r = run({"Ft.fff"});
  expectRestored(r, "T.BIN", c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Bodies, DecoderBodies, ::testing::ValuesIn(kBodies),
                         [](const auto& info) { return std::string(info.param.name); });

// Exactly 75 bytes is the smallest text form accepted; one byte less is refused in
// ShortFileWithMagicIsRefused.
TEST_F(Decoder, HeaderLineAloneGivesAnEmptyFile) {
  textForm("E.FFF", "", 0);
  RunResult r = run({"Fe.fff"});
  expectRestored(r, "E.BIN", "");
}

// --- Round trips ----------------------------------------------------------------------

struct RoundTrip {
  const char* name;
  // Given to the encoding run only, behind the file name.
  std::vector<std::string> options;
};
std::ostream& operator<<(std::ostream& o, const RoundTrip& c) { return o << c.name; }

class DecoderRoundTrip : public Decoder, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(DecoderRoundTrip, EveryByteComesBack) {
  // The fixed seed gives the same bytes in every run. 70000 of them reach past two blocks of 32768
  // bytes, so escapes also meet block borders.
  std::mt19937 random(11);
  std::string bytes = allBytes() + allBytes();
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(random() & 0xFF);
  // The original lives in its own directory and only the text form is copied over. Beside the
  // original, the decoder would refuse to write ORIG.EXE.
  TempDir source;
  source.write("ORIG.EXE", bytes);
  source.setModified("ORIG.EXE", TempDir::localTime(2003, 3, 4, 5, 6, 7));
  std::vector<std::string> args = {"Forig.exe"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  RunResult made = runInTerminal(args, source.path());
  // Stops the test here, as without a finished text form nothing below has a meaning.
  ASSERT_TRUE(exitedWith(made, 0));
  dir.write("ORIG.FFF", source.read("ORIG.FFF"));
  RunResult back = run({"Forig.fff"});
  EXPECT_TRUE(exitedWith(back, 0));
  EXPECT_EQ(afterBanner(back), text(kSoftwareMadeBox)) << back.describe();
  // Compared with == inside EXPECT_TRUE so that a failure does not print over 70000 bytes.
  EXPECT_TRUE(dir.read("ORIG.EXE") == bytes) << "restored bytes differ";
  // Second 7 comes back as 6, because the DOS time stores half the seconds, rounded down.
  EXPECT_EQ(dir.modified("ORIG.EXE"), TempDir::localTime(2003, 3, 4, 5, 6, 6));
}

// The decoding run gets none of these options, so whatever it needs to know about them must come
// from the text form itself.
INSTANTIATE_TEST_SUITE_P(
    Settings, DecoderRoundTrip,
    ::testing::Values(RoundTrip{"Defaults", {}}, RoundTrip{"Extended", {"+"}},
                      RoundTrip{"ControlOff", {"^^100", "+"}},
                      RoundTrip{"AllControls", {"^^31", "+"}},
                      RoundTrip{"OwnCharacters", {"^~4", "+!200", "#*", "L35"}},
                      RoundTrip{"NoLineBreaks", {"L0", "^^100"}},
                      RoundTrip{"LongLines", {"L125", "++250"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Length check ------------------------------------------------------------------------

TEST_F(Decoder, ChangedLengthDeletesTheResult) {
  // The soft line break stands for nothing, so the body gives 4 bytes against the 5 recorded.
  textForm("T.FFF", "abcd^\r\n", 5);
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kLengthMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// The same mismatch as above; with "--" the file is kept and still receives its recorded time.
TEST_F(Decoder, ChangedLengthAcceptedWithDashDash) {
  textForm("T.FFF", "abcd^\r\n", 5);
  RunResult r = run({"Ft.fff", "--"});
  expectRestored(r, "T.BIN", "abcd");
}

TEST_F(Decoder, LengthFieldOutsideTheNibbleRangeMatchesNothing) {
  std::string form = [&] {
    HeaderFields f;
    f.length = 4;
    f.date = dosDate(1992, 6, 15);
    f.time = dosTime(12, 30, 0);
    f.extension = "BIN";
    std::string h = headerLine(f);
    // Offset 15 is the last digit of the length field, where a real 4 would be '$' (24h). The body
    // does have four bytes, so a reader that took this character for a plain digit would wrongly
    // pass.
    h[15] = '4';  // '4' - 20h is 14h: no nibble
    // Computed after the edit; with the old check character the run would stop at the header
    // warning before it came to the length.
    h[72] = headerCheck(h);
    return h + "abcd";
  }();
  dir.write("T.FFF", form);
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kLengthMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- The output name and an existing file ------------------------------------------------

TEST_F(Decoder, ExistingFileIsNeverReplaced) {
  textForm("T.FFF", "new", 3);
  // Written in lower case: it must be found as T.BIN all the same, and the refusal shows the name
  // in capitals.
  dir.write("t.bin", "old");
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN" + text(kRefusalMessage)));
  EXPECT_EQ(dir.read("t.bin"), "old");
  EXPECT_TRUE(onlyFixturesLeft());
}

// Only a file with content is protected; an empty one of the same name gives way without a
// question.
TEST_F(Decoder, ExistingEmptyFileIsReplaced) {
  textForm("T.FFF", "new", 3);
  dir.write("T.BIN", "");
  RunResult r = run({"Ft.fff"});
  expectRestored(r, "T.BIN", "new");
}

TEST_F(Decoder, NoExtensionRecorded) {
  // Three NULs mean no extension, and the output name then has no dot either.
  textForm("T.FFF", "x", 1, "^+#H", std::string(3, '\0'));
  RunResult r = run({"Ft.fff"});
  expectRestored(r, "T", "x");
}

TEST_F(Decoder, ShortExtensionRecordedAndMadeHere) {
  // The explicit length keeps the two NULs that fill up the extension. The input is named .TXT, so
  // recognition goes by content, and the result lands in the current directory, not in sub.
  textForm("sub/T.TXT", "x", 1, "^+#H", std::string("C\0\0", 3));
  RunResult r = run({"Fsub/t.txt"});
  expectRestored(r, "T.C", "x");
}

// A text form whose output name is its own name is not decoded over itself.
TEST_F(Decoder, NotOverItself) {
  // The recorded extension BIN makes the output name equal to the input's, which exists and is not
  // empty, so the usual refusal applies.
  textForm("T.BIN", "x", 1);
  RunResult r = run({"Ft.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN" + text(kRefusalMessage)));
}

// --- Decoding errors -------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  std::string body;
  std::string shown;  // what follows the banner
};
std::ostream& operator<<(std::ostream& o, const ErrorCase& c) { return o << c.name; }

// The context includes the offending byte: in ContextIs80Bytes, 78 letters and the two bytes "^`"
// make 80. A NUL ends the printed text before the arrow, so that row lacks "<-". Where the body
// ends too early, no context stands before the arrow.
const std::vector<ErrorCase> kErrors = {
    {"GraveAccent", "ab^`", "ab^`<-" + text(kUnknownCode)},
    {"Brace", "ab^{", "ab^{<-" + text(kUnknownCode)},
    {"Digit1", "^1", "^1<-" + text(kUnknownCode)},
    {"Space", "^ ", "^ <-" + text(kUnknownCode)},
    {"HighByte", "^\xc1", "^\xc1<-" + text(kUnknownCode)},
    {"ContextIs80Bytes", std::string(100, 'a') + "^`",
     std::string(78, 'a') + "^`<-" + text(kUnknownCode)},
    {"ContextActsOnTheScreen", "a\r\nb^`", "a\r\nb^`<-" + text(kUnknownCode)},
    {"NulEndsTheContext", std::string("a\0b^`", 5), "a" + text(kUnknownCode)},
    {"CaratAtTheEnd", "ab^", "<-" + text(kMissingAfterCarat)},
    {"PlusAtTheEnd", "ab^+", "<-" + text(kMissingAfterPlus)},
    {"HashAtTheEnd", "ab^#", "<-" + text(kMissingAfterHash)},
    {"CarriageReturnAtTheEnd", "ab^\r", "<-" + text(kMissingLineFeed)},
};

class DecoderErrors : public Decoder, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DecoderErrors, ShownInContext) {
  // The recorded length plays no part here: "^1" yields no bytes at all, yet only the decoding
  // error is shown.
  textForm("T.FFF", GetParam().body, 2);
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(GetParam().shown)) << r.describe();
  // The output file keeps what was written: nothing, in whole blocks.
  EXPECT_EQ(dir.read("T.BIN"), "");
}

INSTANTIATE_TEST_SUITE_P(Bodies, DecoderErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Decoder, ErrorAfterOneFullBlockKeepsThatBlock) {
  // Of the 40000 bytes decoded before the error, the first 32768 filled a block and were written;
  // the other 7232 are lost. The partial file stays, without the recorded time.
  textForm("T.FFF", std::string(40000, 'a') + "^`", 40001);
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(dir.read("T.BIN"), std::string(32768, 'a'));
  EXPECT_NE(dir.modified("T.BIN"), kRecorded);
}

// --- Recognition ----------------------------------------------------------------------------

TEST_F(Decoder, ShortFileWithMagicIsRefused) {
  HeaderFields f;
  // One byte short of a full header line, although everything up to there is in order.
  dir.write("S.FFF", headerLine(f).substr(0, 74));
  RunResult r = run({"Fs.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kShortFileMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Decoder, SixByteFileWithMagicIsRefused) {
  // The six identifying bytes alone are enough to be taken for a text form, and so to be refused
  // as too short instead of being encoded.
  dir.write("S.FFF", "mirzel");
  RunResult r = run({"Fs.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kShortFileMessage)));
}

TEST_F(Decoder, OtherVersionIsRefused) {
  HeaderFields f;
  f.length = 1;
  std::string h = headerLine(f);
  // The last of the four digits behind "mirzel". The check character is renewed below, so the
  // version is the only thing wrong.
  h[9] = '1';
  h[72] = headerCheck(h);
  dir.write("V.FFF", h + "x");
  RunResult r = run({"Fv.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kVersionMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// Covers the two questions asked before decoding: one for a header line that fails its check, one
// for options typed along with a text form.
class Warnings : public Decoder {
 protected:
  // A text form whose header line was edited: the extension changed from
  // BIN to BIX, the check character left as it was.
  void editedTextForm() {
    HeaderFields f;
    f.length = 1;
    f.textLength = 76;
    f.date = dosDate(1992, 6, 15);
    f.time = dosTime(12, 30, 0);
    f.extension = "BIN";
    std::string h = headerLine(f);
    // Offsets 36 to 38 hold the extension. An accepted run therefore writes T.BIX, which shows
    // that the edited line is really used.
    h[38] = 'X';
    dir.write("T.FFF", h + "x");
  }
};

TEST_F(Warnings, EditedHeaderLineDeclined) {
  editedTextForm();
  // The first two keys are no answer and must leave the question open without any output; the
  // lower-case "n" then counts as "N". All three steps must be done, or the keys were not tested.
  RunResult r = run({"Ft.fff"}, {after("unless you know what you did.\r\n", "x"),
                                 whenWaiting(keys::kF[1]), whenWaiting("n")});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.stepsDone, 3u);
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kHeaderWarning) + text(kNoAbortingLine)));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Warnings, EditedHeaderLineAcceptedDecodesWithIt) {
  editedTextForm();
  RunResult r = run({"Ft.fff"}, {after("unless you know what you did.\r\n", "y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kHeaderWarning) + text(kYesConvertingLine) +
                                                 text(kSoftwareMadeBox)));
  EXPECT_EQ(dir.read("T.BIX"), "x");
}

// Declining here ends with 0, while declining the header warning ends with 1.
TEST_F(Warnings, TypedOptionsDeclinedEndsWithZero) {
  textForm("T.FFF", "x", 1);
  RunResult r = run({"Ft.fff", "L50"}, {after("I WILL NOT MISTAKE IT!\r\n", "N")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes(text(kOptionsWarning) + text(kNoAbortingLine)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// The file's own characters count, not the typed ones.
TEST_F(Warnings, TypedOptionsAcceptedUseTheFileCharacters) {
  // With the file's "^" this reads as "^", "~", "2". With the typed "~" it would be "^2~", also
  // three bytes, so the length check could not tell them apart and the content must be compared.
  textForm("T.FFF", "^2~2", 3);
  RunResult r = run({"Ft.fff", "^~"}, {after("I WILL NOT MISTAKE IT!\r\n", "Y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kOptionsWarning) + text(kYesConvertingLine) +
                                                 text(kSoftwareMadeBox)));
  EXPECT_EQ(dir.read("T.BIN"), "^~2");
}

TEST_F(Warnings, BothAcceptedShowTwoYesLines) {
  editedTextForm();
  // The steps stand in the order of the questions: the header line first, then the options. One
  // yes does not answer both.
  RunResult r = run({"Ft.fff", "+"}, {after("unless you know what you did.\r\n", "Y"),
                                      after("I WILL NOT MISTAKE IT!\r\n", "Y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes(text(kHeaderWarning) + text(kYesConvertingLine) + text(kOptionsWarning) +
                      text(kYesConvertingLine) + text(kSoftwareMadeBox)));
}

TEST_F(Warnings, FileNameAndDashDashAreNoOptions) {
  textForm("T.FFF", "x", 1);
  // "--" comes first here to show that neither its place nor its presence brings up the options
  // warning.
  RunResult r = run({"--", "Ft.fff"});
  expectRestored(r, "T.BIN", "x");
}

// Without a terminal the answer comes from standard input, the first byte
// of each line; when it has ended, the question is not taken as answered yes.
TEST_F(Warnings, AnswerFromStandardInput) {
  textForm("T.FFF", "x", 1);
  // The "q" of the first line is no answer, so the question waits for the "y" of the second.
  RunResult yes = runNoTty({"Ft.fff", "L50"}, "quit\nyes\n");
  EXPECT_TRUE(exitedWith(yes, 0));
  EXPECT_EQ(showBytes(afterBanner(yes)), showBytes(text(kOptionsWarning) +
                                                   text(kYesConvertingLine) +
                                                   text(kSoftwareMadeBox)));
}

TEST_F(Warnings, EndOfInputIsNoYes) {
  textForm("T.FFF", "x", 1);
  RunResult r = runNoTty({"Ft.fff", "L50"}, "");
  // An input that has ended can never give an answer, so the run must stop by itself instead of
  // asking again. It exits with 1, unlike an answered "N" to the same warning.
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(afterBanner(r).find(text(kYesConvertingLine)), std::string::npos) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

}  // namespace
}  // namespace mirzel_test
