// The encoder as a user meets it: a binary file in the current directory
// becomes its text form, byte for byte as the model in support/text_form_model.h
// says; the header line, the body rules in their order, the line layout and
// the pending rule across input blocks; the question before an existing text
// file is replaced, and the refusals before anything is created.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;
namespace msg = conversion_text;

// Shown after the banner by a run that succeeds. The tests compare the output with it byte for
// byte, so an extra prompt or warning fails them even when the text file is right.
const std::string kMade = text(msg::kTextFormMadeBox);

// Takes ints, so that a list may hold 0x00 and values above 0x7F: a string literal would end at
// the first zero byte, and a braced list of char would reject 0x80 as narrowing where char is
// signed.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// How many soft line breaks stand at the end of a text form.
int closingBreaks(const std::string& textForm, uint8_t carat) {
  // The break contains the carat character, so a text form made with another carat has to be
  // measured with that one.
  const std::string soft = softBreak(carat);
  int n = 0;
  // Walks back from the end one break at a time. The lower bound keeps the comparison out of the
  // 75 header bytes and keeps the unsigned subtraction from wrapping, so a text form with an empty
  // body gives 0.
  for (size_t end = textForm.size(); end >= 75 + soft.size() &&
                                     textForm.compare(end - soft.size(), soft.size(), soft) == 0;
       end -= soft.size())
    ++n;
  return n;
}

// --- The worked example ------------------------------------------------------------

class WorkedExample : public ConversionTest {};

TEST_F(WorkedExample, DemoBinGivesThe95ByteTextForm) {
  // The modification time is fixed and the run uses UTC, because the text form carries the file's
  // date: with the local time zone the expected bytes would change from host to host.
  writeDated("DEMO.BIN", kDemoBinary, utc(1992, 6, 15, 12, 30, 0));
  RunResult r = runUtc({"Fdemo.bin", "+"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade)) << r.describe();
  // Guards the constant itself: 75 header bytes and 20 body bytes. If the model text were edited
  // by mistake, this fails before the encoder is blamed.
  ASSERT_EQ(kDemoTextForm.size(), 95u);
  EXPECT_EQ(showBytes(dir.read("DEMO.FFF")), showBytes(kDemoTextForm));
  // The binary file is left as it was.
  EXPECT_EQ(dir.read("DEMO.BIN"), kDemoBinary);
  // Compares the whole directory, so a temporary file left behind fails the test too.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"DEMO.BIN", "DEMO.FFF"}));
}

// --- The body rules, each rule's first and last byte ------------------------------

struct RuleCase {
  const char* name;
  std::vector<std::string> options;
  std::string input;
  // The test appends the closing break itself, made with the case's own carat, so it must not be
  // written here.
  std::string elements;  // the body before its closing soft line break
  // Comes last with a default, so that the rows can leave it out. A row that changes the carat by
  // an option must set it as well, or the wrong closing break is expected.
  char carat = '^';
};
// Lets gtest print a failing parameter by its name; without it the report would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& o, const RuleCase& c) { return o << c.name; }

// The control limit is the last byte converted: 31 turns 1Fh into ^_ and leaves 20h. The extended
// limit is the first: 250 leaves F9h and turns FAh into ^+z. The control and hash forms end 40h
// away from the byte or its low seven bits (0Dh gives M, 8Dh gives #M); the plus form takes 80h
// off (C1h gives A). The hash form reaches 80h plus the control limit, so with limit 31 9Fh gives
// ^%_ but A0h gives ^! and a space. "\xe9" stands apart from "2" because a hex escape would
// swallow the digit.
const std::vector<RuleCase> kRuleCases = {
    {"EndOfFileAndEscapeCodes", {}, bytes({0x1A, 0x1B}), "^Z^["},
    {"ControlCodesUpToTheLimit", {}, bytes({0x00, 0x0D}), "^@^M"},
    {"ControlCodesAboveTheLimitStayRaw", {}, bytes({0x0E, 0x19, 0x1C, 0x1F}),
     bytes({0x0E, 0x19, 0x1C, 0x1F})},
    {"CaratCharacter", {}, "]^_", "]^2_"},
    {"HighBytesStayRawByDefault", {}, bytes({0x20, 0x7F, 0x80, 0xFF}), bytes({0x20, 0x7F, 0x80, 0xFF})},
    {"EndOfFileAndEscapeBeforeControlLimit0", {"^^0"}, bytes({0x00, 0x01, 0x1A, 0x1B}),
     "^@" + bytes({0x01}) + "^Z^["},
    {"ControlLimit31", {"^^31"}, bytes({0x1E, 0x1F, 0x20}), "^^^_ "},
    {"ControlConversionOff", {"^^100"}, bytes({0x00, 0x0D, 0x1A, 0x1B, 0x5E}),
     bytes({0x00, 0x0D}) + "^Z^[^2"},
    {"ExtendedControlForm", {"+"}, bytes({0x80, 0x8D}), "^#@^#M"},
    {"ExtendedForm", {"+"}, bytes({0x7F, 0x8E, 0x9A, 0x9B, 0xC1, 0xDE, 0xFF}),
     bytes({0x7F}) + "^+" + bytes({0x0E}) + "^+" + bytes({0x1A}) + "^+" + bytes({0x1B}) +
         "^+A^+^^+" + bytes({0x7F})},
    {"ExtendedLimit250", {"++250"}, bytes({0x80, 0xF9, 0xFA, 0xFF}),
     bytes({0x80, 0xF9}) + "^+z^+" + bytes({0x7F})},
    {"ExtendedLimit255", {"++255"}, bytes({0xFE, 0xFF}), bytes({0xFE}) + "^+" + bytes({0x7F})},
    {"NoHashFormWithControlConversionOff", {"^^100", "+"}, bytes({0x80, 0x8D}),
     "^+" + bytes({0x00}) + "^+" + bytes({0x0D})},
    {"NoHashFormWithExtendedConversionOff", {"#%"}, bytes({0x80, 0x8D}), bytes({0x80, 0x8D})},
    {"HashFormUpToTheControlLimit", {"^^31", "+!130", "#%"}, bytes({0x81, 0x82, 0x9F, 0xA0}),
     bytes({0x81}) + "^%B^%_^! "},
    {"OtherCaratCharacter", {"^~"}, bytes({0x7E, 0x5E, 0x00, 0x1A}), "~2^~@~Z", '~'},
    {"CaratCharacterBeforeTheExtendedLimit", {"^\xe9", "+"}, bytes({0xE9, 0x00, 0x69}),
     "\xe9" "2" "\xe9" "@i", '\xe9'},
};

class BodyRules : public ConversionTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(BodyRules, FirstRuleThatApplies) {
  const RuleCase& c = GetParam();
  // The input gets no fixed date, so the header differs from run to run; for that reason only the
  // body from offset 75 is compared.
  dir.write("IN.BIN", c.input);
  std::vector<std::string> args = {"Fin.bin"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  RunResult r = runUtc(args);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  const std::string t = dir.read("IN.FFF");
  // Must stop the test here, since substr throws when its start lies beyond the end of the string.
  ASSERT_GE(t.size(), 75u);
  EXPECT_EQ(showBytes(t.substr(75)), showBytes(c.elements + softBreak(c.carat)));
}

// The case name becomes part of the test name, so it has to be unique within its table and made of
// letters and digits; gtest refuses spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Encoder, BodyRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte value, under settings that move every limit, against the model.
struct AllBytesCase {
  const char* name;
  // One Settings object serves both sides: optionsFor turns it into the command line and
  // textFormOf into the expected file, so the two cannot drift apart.
  Settings settings;
};
std::ostream& operator<<(std::ostream& o, const AllBytesCase& c) { return o << c.name; }

// Starts from the defaults and lets the caller change single fields, so a case names only what
// differs and follows along if a default changes.
Settings with(std::function<void(Settings&)> f) {
  Settings s;
  f(s);
  return s;
}

// The odd values aim at places where rules meet. Control limit 9 leaves 0Ah raw, and extended
// limit 138 is 8Ah, whose plus form ends in a raw line feed; as the hash form would stop at 80h +
// 9 = 137, that case has no byte left for it. Carat E9h lies in the extended range, so the carat
// rule has to win there.
const std::vector<AllBytesCase> kAllBytesCases = {
    {"Defaults", Settings{}},
    {"Extended", with([](Settings& s) { s.extendedConversion = true; })},
    {"Limit31Extended", with([](Settings& s) { s.controlLimit = 31; s.extendedConversion = true; s.lineLength = 35; })},
    {"Limit0ExtendedLimit250", with([](Settings& s) { s.controlLimit = 0; s.extendedConversion = true; s.extendedLimit = 250; })},
    {"ControlOffExtended", with([](Settings& s) { s.controlConversion = false; s.extendedConversion = true; })},
    {"RawLineFeeds", with([](Settings& s) {
       s.carat = '~'; s.controlLimit = 9; s.extendedConversion = true; s.plus = '!';
       s.extendedLimit = 138; s.hash = '%'; s.lineLength = 40; })},
    {"HighCaratNoBreaks", with([](Settings& s) { s.carat = 0xE9; s.extendedConversion = true; s.lineLength = 0; })},
    {"RawLineFeedsNoBreaks", with([](Settings& s) { s.controlConversion = false; s.lineLength = 0; })},
    {"LongLines", with([](Settings& s) {
       s.lineLength = 125; s.extendedConversion = true; s.plus = '{'; s.hash = '`'; s.controlLimit = 20; })},
};

class AllByteValues : public ConversionTest, public ::testing::WithParamInterface<AllBytesCase> {};

TEST_P(AllByteValues, MatchTheModel) {
  const Settings& s = GetParam().settings;
  // 812 bytes in total: the values rising, then falling, then 300 random ones. Each value thus
  // meets different neighbours and different columns, which moves the points where lines break.
  std::string data;
  for (int v = 0; v < 256; ++v) data += static_cast<char>(v);
  // The counter has to be signed, or the test for v >= 0 would never end the loop.
  for (int v = 255; v >= 0; --v) data += static_cast<char>(v);
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  data += randomBytes(rng, 300);
  const time_t when = utc(2003, 11, 30, 23, 59, 59);
  writeDated("ALL.DAT", data, when);
  std::vector<std::string> args = {"Fall.dat"};
  for (const auto& o : optionsFor(s)) args.push_back(o);
  RunResult r = runUtc(args);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  // Here the header is compared as well, which is why the extension and the date go to the model.
  EXPECT_EQ(showBytes(dir.read("ALL.FFF")), showBytes(textFormOf(data, s, "DAT", when)));
}

INSTANTIATE_TEST_SUITE_P(Encoder, AllByteValues, ::testing::ValuesIn(kAllBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Line layout -----------------------------------------------------------------

struct LayoutCase {
  const char* name;
  std::vector<std::string> options;
  std::string input;
  // Unlike the elements of a RuleCase, this includes the closing soft line breaks, because how
  // many there are is part of what is tested.
  std::string body;
};
std::ostream& operator<<(std::ostream& o, const LayoutCase& c) { return o << c.name; }

// One byte short of line length 35, and below exactly that length. Both must stand above
// kLayoutCases, whose initializer reads them: objects in one source file are initialized in the
// order they are defined.
const std::string k34(34, 'a');
const std::string k35(35, 'a');

// The length is tested after a whole element, never inside one: 34 bytes and the three of ^#@ make
// 37, and the break follows. A raw line feed also forces a break, whatever the column, unless the
// line length is 0. It may come from the input, when the control limit is below 10, or from the
// plus form, as 8Ah less 80h is 0Ah. A line feed written as ^J forces none.
const std::vector<LayoutCase> kLayoutCases = {
    // An escape that begins at column 34 ends a line of 37 body bytes.
    {"EscapeCrossingLength35", {"+", "L35"}, k34 + bytes({0x80}) + "b", k34 + "^#@^\r\nb^\r\n"},
    {"TwoByteEscapeCrossingLength35", {"L35"}, k34 + bytes({0x00}) + "b", k34 + "^@^\r\nb^\r\n"},
    // A line that reaches the line length is broken, then the body closed.
    {"LineOfExactlyTheLength", {"L35"}, k35, k35 + "^\r\n^\r\n"},
    {"SecondLine", {"L35"}, k35 + "bc", k35 + "^\r\nbc^\r\n"},
    {"Length0NoBreaks", {"L0"}, std::string(300, 'x'), std::string(300, 'x') + "^\r\n"},
    {"Length0RawLineFeedNoBreak", {"L0", "^^100"}, "a\nb\r\nc", "a\nb\r\nc^\r\n"},
    {"RawLineFeedThenSoftBreak", {"^^100"}, "a\nb", "a\n^\r\nb^\r\n"},
    {"RawLineFeedLastThenTwoBreaks", {"^^9"}, "a\n", "a\n^\r\n^\r\n"},
    {"EscapedLineFeedNoBreak", {}, "a\nb", "a^Jb^\r\n"},
    // The plus form of 8Ah ends with a raw LF.
    {"PlusFormEndingWithLineFeed", {"^^9", "+"}, bytes({0x8A}) + "z", "^+\n^\r\nz^\r\n"},
    {"ControlLimit9KeepsTheHashForm", {"^^9", "+"}, bytes({0x89}), "^#I^\r\n"},
};

class LineLayout : public ConversionTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LineLayout, SoftLineBreaks) {
  const LayoutCase& c = GetParam();
  dir.write("LAY.OUT", c.input);
  std::vector<std::string> args = {"Flay.out"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  RunResult r = runUtc(args);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  const std::string t = dir.read("LAY.FFF");
  ASSERT_GE(t.size(), 75u);
  // Compares through to the end of the file, so one closing break too many or too few shows up.
  EXPECT_EQ(showBytes(t.substr(75)), showBytes(c.body));
}

INSTANTIATE_TEST_SUITE_P(Encoder, LineLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Input blocks and the pending rule ---------------------------------------------

struct BlockCase {
  const char* name;
  size_t size;
  char fill;  // 0: random bytes
  Settings settings;
  // A negative value means that no count is given; the text form is still compared with the model
  // in full.
  int closing;  // soft line breaks at the end of the text form
};
std::ostream& operator<<(std::ostream& o, const BlockCase& c) { return o << c.name; }

// The remaining settings keep their defaults, so the option list for these cases stays short.
Settings lineLength(int n) { return with([n](Settings& s) { s.lineLength = n; }); }
// Control limit 31 with extended conversion mixes elements of one, two and three bytes, so line
// ends and the edges of input blocks fall at irregular places in the output.
Settings randomMix() {
  return with([](Settings& s) { s.extendedConversion = true; s.controlLimit = 31; });
}

// The arithmetic: 219 lines of 75 bytes are 16,425, enough to be written out, so only the last
// line's own break remains. 218 lines are 16,350, still pending at the end, so a closing break
// follows the line's own and makes two. With line length 0, 32,767 bytes leave 16,383 pending and
// get one closing break, while 32,768 are twice 16,384 and get none.
const std::vector<BlockCase> kBlockCases = {
    // With line length 0 every element is a check point: a multiple of 16,384
    // bytes leaves nothing pending, so no closing soft line break.
    {"Length0Of32767", 32767, 'a', lineLength(0), 1},
    {"Length0Of32768", 32768, 'a', lineLength(0), 0},
    {"Length0Of32769", 32769, 'a', lineLength(0), 1},
    {"Length0Of65536", 65536, 'a', lineLength(0), 0},
    {"Length0Of16384", 16384, 'a', lineLength(0), 0},
    // With line length 72 every line is 75 bytes; 219 lines are the first
    // that reach 16,384 pending bytes and are written at their check point.
    {"Length72Of219Lines", 219 * 72, 'a', Settings{}, 1},
    {"Length72Of218Lines", 218 * 72, 'a', Settings{}, 2},
    {"Length72Of219LinesAndOne", 219 * 72 + 1, 'a', Settings{}, 1},
    {"Length72Of438Lines", 438 * 72, 'a', Settings{}, 1},
    {"RandomOf32767", 32767, 0, randomMix(), -1},
    {"RandomOf32768", 32768, 0, randomMix(), -1},
    {"RandomOf32769", 32769, 0, randomMix(), -1},
    {"RandomOf65536", 65536, 0, randomMix(), -1},
    {"RandomOf200000", 200000, 0, randomMix(), -1},
    {"RandomOf200000Length0", 200000, 0,
     with([](Settings& s) { s.lineLength = 0; s.extendedConversion = true; }), -1},
    {"RandomOf200000Length125", 200000, 0,
     with([](Settings& s) { s.lineLength = 125; s.controlConversion = false; }), -1},
    {"ZerosOf65536", 65536, '\0', Settings{}, -1},
};

class InputBlocks : public ConversionTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(InputBlocks, LayoutIndependentOfBlocks) {
  const BlockCase& c = GetParam();
  // Seeding with the size makes each length repeatable.
  std::mt19937 rng(static_cast<unsigned>(c.size));
  const std::string data = c.fill == 0 ? randomBytes(rng, c.size) : std::string(c.size, c.fill);
  const time_t when = utc(2020, 2, 29, 6, 7, 8);
  writeDated("BLOCKS.BIN", data, when);
  std::vector<std::string> args = {"Fblocks.bin"};
  for (const auto& o : optionsFor(c.settings)) args.push_back(o);
  RunResult r = runUtc(args);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  const std::string t = dir.read("BLOCKS.FFF");
  const std::string expected = textFormOf(data, c.settings, "BIN", when);
  // The sizes are compared on their own first, since a difference of three bytes points at once to
  // one soft line break too many or too few.
  EXPECT_EQ(t.size(), expected.size());
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of up to several
  // hundred thousand bytes. The mismatch call with both end iterators copes with texts of
  // different length, and its result less t.begin() is the offset to look at.
  EXPECT_TRUE(t == expected) << "the text form differs from the model; first difference at "
                             << std::mismatch(t.begin(), t.end(), expected.begin(), expected.end()).first - t.begin();
  if (c.closing >= 0) {
    // Holds the model against the count worked out by hand. Without it, a mistake about the
    // pending rule shared by model and encoder would pass unseen.
    EXPECT_EQ(closingBreaks(expected, c.settings.carat), c.closing) << "the model itself";
    EXPECT_EQ(closingBreaks(t, c.settings.carat), c.closing);
  }
}

INSTANTIATE_TEST_SUITE_P(Encoder, InputBlocks, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The length limit -----------------------------------------------------------

class LengthLimit : public ConversionTest {};

TEST_F(LengthLimit, LargestFileIsConverted) {
  // The largest value of a 24-bit length, 2^24 - 1.
  const size_t size = 16777215;
  // The four letters replace the first bytes and do not lengthen the file, as the expected data
  // below shows; they make the start of the body differ from the zeros after it.
  dir.writeSized("HUGE.BIN", size, "head");
  dir.setModified("HUGE.BIN", utc(1999, 12, 31, 23, 59, 58));
  RunOptions o;
  // Far more data than in the other tests goes through the program here, so it is given a whole
  // minute.
  o.timeoutMs = 60000;
  // With control conversion off the zero bytes stay raw; by default each would become ^@ and
  // double the size of the body.
  RunResult r = runUtc({"Fhuge.bin", "^^100"}, {}, o);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade));
  const std::string t = dir.read("HUGE.FFF");
  ASSERT_GE(t.size(), 75u);
  // The length of the binary file is FFFFFFh, six equal hex digits, so its field holds the same
  // character six times.
  EXPECT_EQ(t.substr(10, 6), "//////");
  Settings s;
  s.controlConversion = false;
  const std::string expected =
      textFormOf("head" + std::string(size - 4, '\0'), s, "BIN", utc(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(t.size(), expected.size());
  EXPECT_TRUE(t == expected) << "the text form differs from the model";
  // The text-file length field holds the low 24 bits of the text form's size.
  EXPECT_EQ(t.substr(16, 6), nibblePairs(static_cast<uint32_t>(t.size()) & 0xFFFFFF, 3));
}

TEST_F(LengthLimit, FileOf16MiBIsRefusedBeforeAnythingIsCreated) {
  // One byte above the largest length that is taken, so this and the test before it pin the limit
  // from both sides.
  dir.writeSized("HUGE.BIN", 16777216);
  dir.write("OTHER.FFF", "an unrelated text file");
  RunResult r = runUtc({"Fhuge.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kTooBigMessage))) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(LengthLimit, RefusedBeforeTheQuestion) {
  dir.writeSized("HUGE.BIN", 16777217);
  // With an older text form present, the exact output checked below proves the order: the length
  // is tested before the question, and no key is scripted for one.
  dir.write("HUGE.FFF", "an older text form");
  RunResult r = runUtc({"Fhuge.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kTooBigMessage))) << r.describe();
  EXPECT_EQ(dir.read("HUGE.FFF"), "an older text form");
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(LengthLimit, FileBeyondFourGibibytesIsTooBigNotAnError) {
  // In 32 bits this length would be 1, and the file would pass for a tiny one. The shift needs the
  // 64-bit operand, as shifting an int by 32 is undefined.
  dir.writeSized("HUGE.BIN", (uint64_t{1} << 32) + 1);
  RunResult r = runUtc({"Fhuge.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kTooBigMessage))) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- Names and extensions -----------------------------------------------------------

struct NameCase {
  const char* name;
  std::string onDisk;       // the binary file
  std::vector<std::string> args;
  // Always three characters, filled up with NUL. Rows with a short extension give the length to
  // the constructor, because "C\0\0" alone would end after the C.
  std::string extension;    // offsets 36 to 38
  // Compared without regard to case, so it fixes the letters of the name but not how the host
  // stores them.
  std::string textName;     // the text file, in the current directory
};
std::ostream& operator<<(std::ostream& o, const NameCase& c) { return o << c.name; }

// Only the last dot of the last path component starts the extension: A.B.C gives A.B.FFF, and
// SUB.D/PROG has none. Directories, a leading "c;" and backslashes lead to the input but leave no
// trace in the text file's name. The base name comes out in upper case, while a chosen text
// extension keeps the case it was typed in.
const std::vector<NameCase> kNameCases = {
    {"NoExtension", "PROG", {"Fprog"}, std::string(3, '\0'), "PROG.FFF"},
    {"OneLetterExtension", "PROG.C", {"Fprog.c"}, std::string("C\0\0", 3), "PROG.FFF"},
    {"LowerCaseOnDisk", "prog.exe", {"FProg.Exe"}, "EXE", "PROG.FFF"},
    {"LongExtensionCut", "PROG.ABCD", {"Fprog.abcd"}, "ABC", "PROG.FFF"},
    {"LastDotCounts", "A.B.C", {"Fa.b.c"}, std::string("C\0\0", 3), "A.B.FFF"},
    {"TextExtensionAsTyped", "PROG.C", {"Fprog.c", "Etxt"}, std::string("C\0\0", 3), "PROG.txt"},
    {"OneCharacterTextExtension", "PROG.C", {"Fprog.c", "Ex"}, std::string("C\0\0", 3), "PROG.x"},
    {"DirectoryInTheName", "SUB/DEEP/PROG.EXE", {"Fsub/deep/prog.exe"}, "EXE", "PROG.FFF"},
    {"DriveAndBackslashes", "SUB/PROG.COM", {"Fc;sub\\prog.com"}, "COM", "PROG.FFF"},
    {"DotInTheDirectoryOnly", "SUB.D/PROG", {"Fsub.d/prog"}, std::string(3, '\0'), "PROG.FFF"},
};

class Names : public ConversionTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Names, TextFileInTheCurrentDirectory) {
  const NameCase& c = GetParam();
  const time_t when = utc(1985, 1, 2, 3, 4, 6);
  writeDated(c.onDisk, "data\x01", when);
  // Taken after the input is written and before the run, so that the difference afterwards is just
  // what the program created.
  const std::vector<std::string> before = dir.list();
  RunResult r = runUtc(c.args);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade));
  // The model has to know a chosen text extension too, so it is picked out of the same arguments
  // that the program gets.
  Settings s;
  for (const auto& a : c.args)
    if (a[0] == 'E') s.textExtension = a.substr(1);
  // Exactly one new entry, in the current directory; a name formed with a
  // lower-case text extension may be created in either case.
  std::vector<std::string> added;
  for (const auto& n : dir.list())
    if (std::find(before.begin(), before.end(), n) == before.end()) added.push_back(n);
  ASSERT_EQ(added.size(), 1u) << ::testing::PrintToString(dir.list());
  EXPECT_EQ(strcasecmp(added[0].c_str(), c.textName.c_str()), 0) << added[0];
  EXPECT_EQ(showBytes(dir.read(added[0])), showBytes(textFormOf("data\x01", s, c.extension, when)));
}

INSTANTIATE_TEST_SUITE_P(Encoder, Names, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- An existing text file -----------------------------------------------------------

struct AnswerCase {
  const char* name;
  // Keys before the last one are expected to be ignored; the last one is the answer.
  std::vector<std::string> keys;  // sent one step at a time, each once the program waits
  bool yes;
};
std::ostream& operator<<(std::ostream& o, const AnswerCase& c) { return o << c.name; }

// Only Y and N, in either case, end the wait. Enter, arrows, function keys and other letters
// neither count as an answer nor show anything, as the exact output in the test requires.
const std::vector<AnswerCase> kAnswerCases = {
    {"UpperY", {"Y"}, true},
    {"LowerY", {"y"}, true},
    {"UpperN", {"N"}, false},
    {"LowerN", {"n"}, false},
    {"IgnoredKeysThenY", {keys::kUp, "x", keys::kF[1], keys::kEnter, "q", keys::kDelete, "Y"}, true},
    {"IgnoredKeysThenN", {keys::kLeft, "a", " ", "1", "n"}, false},
};

// Also used by plain TEST_F tests further down; these have no parameter, and a call of GetParam
// there would abort.
class ExistingTextFile : public ConversionTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ExistingTextFile, QuestionAndAnswer) {
  const AnswerCase& c = GetParam();
  const time_t when = utc(1992, 6, 15, 12, 30, 0);
  writeDated("DEMO.BIN", "\x01\x02\x03", when);
  dir.write("DEMO.FFF", "an older text form");
  const std::string question = "DEMO.FFF" + text(msg::kExistsQuestion);
  std::vector<Step> script;
  // The first key waits for the text of the question, the later ones for the program to ask for
  // input again. Sent all at once, they could not show at which key the wait ended.
  for (size_t i = 0; i < c.keys.size(); ++i)
    script.push_back(i == 0 ? after(question, c.keys[i]) : whenWaiting(c.keys[i]));
  RunResult r = runUtc({"Fdemo.bin"}, script);
  // If an ignored key were taken as the answer, the program would end with steps left over, and
  // the count shows it.
  EXPECT_EQ(r.stepsDone, c.keys.size()) << "the program stopped waiting early: " << r.describe();
  if (c.yes) {
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(question + text(msg::kDeletingMessage) + kMade));
    EXPECT_EQ(showBytes(dir.read("DEMO.FFF")), showBytes(textFormOf("\x01\x02\x03", Settings{}, "BIN", when)));
  } else {
    EXPECT_TRUE(exitedWith(r, 1));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(question + text(msg::kNotDeletedMessage)));
    EXPECT_EQ(dir.read("DEMO.FFF"), "an older text form");
  }
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Encoder, ExistingTextFile, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An existing text file found ignoring case is the one asked about and replaced.
TEST_F(ExistingTextFile, FoundThroughAnotherCase) {
  const time_t when = utc(2001, 9, 8, 7, 6, 4);
  writeDated("DEMO.BIN", "abc", when);
  // The question shows the name the program forms, DEMO.FFF, although the directory holds it in
  // lower case.
  dir.write("demo.fff", "an older text form");
  const std::string question = "DEMO.FFF" + text(msg::kExistsQuestion);
  RunResult r = runUtc({"Fdemo.bin"}, {after(question, "y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(question + text(msg::kDeletingMessage) + kMade));
  // Two entries prove that the old file was replaced: on a host that tells cases apart, a third
  // would mean a new file beside demo.fff.
  ASSERT_EQ(dir.list().size(), 2u) << ::testing::PrintToString(dir.list());
  const std::string textName = dir.list()[0] == "DEMO.BIN" ? dir.list()[1] : dir.list()[0];
  EXPECT_EQ(showBytes(dir.read(textName)), showBytes(textFormOf("abc", Settings{}, "BIN", when)));
}

// --- The text file's name is the input itself ------------------------------------------

struct SameFileCase {
  const char* name;
  std::vector<std::string> args;
  // A function rather than a list of names, because links have to be made inside the directory of
  // the running test, which does not exist yet when the table is built.
  std::function<void(const TempDir&)> make;  // makes the files; the input is "DATA"
  std::string input;                          // the path that holds the input
  std::string shownName;                      // the text file's name as shown
};
std::ostream& operator<<(std::ostream& o, const SameFileCase& c) { return o << c.name; }

const std::string kNoTextForm = "this is no text form, and it must survive\n";

// Comparing names is not enough to pass these. In the last two rows the input and the text file
// have different paths but are one file, through a second directory entry or a symbolic link, so
// the identity of the file has to be tested.
const std::vector<SameFileCase> kSameFileCases = {
    {"SameName", {"Fx.fff"}, [](const TempDir& d) { d.write("X.FFF", kNoTextForm); }, "X.FFF", "X.FFF"},
    {"OtherCaseOnDisk", {"FX.FFF"}, [](const TempDir& d) { d.write("x.fff", kNoTextForm); }, "x.fff", "X.FFF"},
    {"ChosenTextExtension", {"Fx.txt", "Etxt"}, [](const TempDir& d) { d.write("X.TXT", kNoTextForm); }, "X.TXT", "X.txt"},
    {"HardLink",
     {"Fsub/data.fff"},
     [](const TempDir& d) {
       d.write("SUB/DATA.FFF", kNoTextForm);
       // Ends the whole run if the link cannot be made; without the link the row would test an
       // ordinary conversion.
       if (link(d.pathOf("SUB/DATA.FFF").c_str(), d.pathOf("DATA.FFF").c_str()) != 0) abort();
     },
     "SUB/DATA.FFF", "DATA.FFF"},
    {"SymbolicLink",
     {"Fsub/data.fff"},
     [](const TempDir& d) {
       d.write("SUB/DATA.FFF", kNoTextForm);
       d.symlink("SUB/DATA.FFF", "DATA.FFF");
     },
     "SUB/DATA.FFF", "DATA.FFF"},
};

class TextFileIsTheInput : public ConversionTest, public ::testing::WithParamInterface<SameFileCase> {};

// Refused before anything is asked or deleted.  Should the program ask all the
// same, the script answers yes, so that the damage shows.
TEST_P(TextFileIsTheInput, RefusedBeforeTheQuestion) {
  const SameFileCase& c = GetParam();
  c.make(dir);
  RunResult r = runUtc(c.args, {after("Can I delete it?", "Y")});
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string shown = afterBanner(r);
  EXPECT_EQ(shown.find("Can I delete it?"), std::string::npos) << r.describe();
  EXPECT_EQ(shown.compare(0, c.shownName.size(), c.shownName), 0)
      << "the message names the text file: " << showBytes(shown);
  // The 2 leaves room for a CR LF after the name, so at least one byte of message has to follow.
  EXPECT_GT(shown.size(), c.shownName.size() + 2) << "a message follows the name";
  EXPECT_EQ(shown.find(cp("properly made")), std::string::npos);
  EXPECT_EQ(dir.read(c.input), kNoTextForm);
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Encoder, TextFileIsTheInput, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text file of the same name that is another file is asked about as usual.
TEST_F(TextFileIsTheInput, AnotherFileOfTheNameIsAskedAbout) {
  dir.write("SUB/DATA.FFF", kNoTextForm);
  dir.write("DATA.FFF", "another file");
  // The counterpart of the refusals above: equal base names in two directories are no reason to
  // refuse, and the answer N leaves the other file alone.
  RunResult r = runUtc({"Fsub/data.fff"}, {after("Can I delete it?\r\n", "N")});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes("DATA.FFF" + text(msg::kExistsQuestion) + text(msg::kNotDeletedMessage)));
  EXPECT_EQ(dir.read("DATA.FFF"), "another file");
}

// A directory of the text file's name is refused with "No access allowed.":
// by the existence test (as on DOS, which opens no directory), or, where the
// host opens it, by the delete that the answer Y asks for.
TEST_F(ExistingTextFile, DirectoryOfTheNameIsNoAccess) {
  dir.write("DEMO.BIN", "abc");
  dir.makeDir("DEMO.FFF");
  // The answer is used only on the path that asks, so the number of steps done is not checked.
  RunResult r = runUtc({"Fdemo.bin"}, {after("Can I delete it?", "Y")});
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string shown = afterBanner(r);
  const std::string atTheOpen = "DEMO.FFF\r\n" + text(kAccessDenied);
  const std::string atTheDelete =
      "DEMO.FFF" + text(msg::kExistsQuestion) + text(msg::kDeletingMessage) + text(kAccessDenied);
  EXPECT_TRUE(shown == atTheOpen || shown == atTheDelete) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

// The text file is never written through a symbolic link at its name.
TEST_F(ExistingTextFile, DanglingSymbolicLinkIsRefused) {
  dir.write("DEMO.BIN", "abc");
  // The directory exists so that a write through the link would succeed and leave TARGET behind. A
  // test for existence that follows the link finds nothing, so the program could take the name for
  // a free one.
  dir.makeDir("ELSEWHERE");
  dir.symlink("ELSEWHERE/TARGET", "DEMO.FFF");
  RunResult r = runUtc({"Fdemo.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("DEMO.FFF\r\n" + text(kAccessDenied))) << r.describe();
  EXPECT_FALSE(dir.exists("ELSEWHERE/TARGET"));
  EXPECT_TRUE(onlyFixturesLeft());
}

// --- Plus and hash characters that would read back as other escapes ---------------------

struct MarkCase {
  const char* name;
  std::vector<std::string> options;
  char character;
};
std::ostream& operator<<(std::ostream& o, const MarkCase& c) { return o << c.name; }

// After the carat, @ to _ already stand for control codes, with Z for 1Ah and [ for 1Bh, and 2
// stands for the carat itself, so a mark among them would have two meanings. Lower-case letters
// are refused as well. The last row shows that the test applies even when no extended conversion
// is asked for.
const std::vector<MarkCase> kAmbiguousMarks = {
    {"PlusZ", {"+Z"}, 'Z'},         {"PlusAt", {"+@"}, '@'},   {"PlusUnderscore", {"+_"}, '_'},
    {"PlusLowerA", {"+a"}, 'a'},    {"PlusLowerZ", {"+z"}, 'z'}, {"HashLowerA", {"#a"}, 'a'},
    {"HashTwo", {"#2"}, '2'},       {"HashAt", {"#@"}, '@'},   {"HashBracket", {"#["}, '['},
    {"HashWithoutExtended", {"^^100", "#M"}, 'M'},
};

class AmbiguousMarks : public ConversionTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(AmbiguousMarks, RefusedNamingTheCharacter) {
  const MarkCase& c = GetParam();
  // One byte for each form that could be confused: 1Ah gives the Z escape, 80h the hash form, C1h
  // the plus form followed by A, and 41h is a plain A.
  dir.write("IN.BIN", bytes({0x1A, 0x80, 0xC1, 0x41}));
  dir.write("IN.FFF", "an older text form");
  std::vector<std::string> args = {"Fin.bin"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  // As the refusal must come before the question, the scripted Y should go unused; if it is asked
  // for, the older text form is lost and the check below fails.
  RunResult r = runUtc(args, {after("Can I delete it?", "Y")});
  EXPECT_TRUE(exitedWith(r, 1));
  const std::string shown = afterBanner(r);
  EXPECT_NE(shown.find(std::string("\"") + c.character + "\""), std::string::npos)
      << "the message names the character: " << r.describe();
  EXPECT_EQ(shown.find("Can I delete it?"), std::string::npos);
  EXPECT_EQ(dir.read("IN.FFF"), "an older text form");
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(Encoder, AmbiguousMarks, ::testing::ValuesIn(kAmbiguousMarks),
                         [](const auto& info) { return std::string(info.param.name); });

// A digit as plus character never gets that far: the option itself fails.
TEST_F(AmbiguousMarks, DigitAsPlusCharacterIsAnOptionFailure) {
  dir.write("IN.BIN", "abc");
  RunResult r = runUtc({"Fin.bin", "+2"});
  EXPECT_TRUE(exitedWith(r, 1));
  // The arguments are repeated as far as the plus sign; the digit that fails is not shown.
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(" Fin.bin +\r\n" + lastLine(kPlusRangeMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

// Their neighbours read back without mistake and are taken.
TEST_F(AmbiguousMarks, NeighboursAreTaken) {
  // The marks just outside the refused ranges: ? lies below @, ` follows _, { follows z, and 1
  // comes before 2. The rest try the upper half of the byte range and other punctuation.
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"+`", "#{"}, {"+?", "#1"}, {"+\x7f", "#!"}, {"+\xc0", "#\xff"}}) {
    dir.write("IN.BIN", bytes({0x1A, 0x80, 0xC1, 0x41}));
    std::vector<std::string> args = {"Fin.bin"};
    args.insert(args.end(), options.begin(), options.end());
    // The rounds share one directory: the first finds no text file and needs no answer, the later
    // ones find the one made before and are asked.
    RunResult r = runUtc(args, {after("Can I delete it?", "Y")});
    EXPECT_TRUE(exitedWith(r, 0)) << options[0] << " " << options[1];
    Settings s;
    s.extendedConversion = true;
    // The character follows the option letter. The cast matters for C0h and FFh, which are
    // negative where char is signed.
    s.plus = static_cast<uint8_t>(options[0][1]);
    s.hash = static_cast<uint8_t>(options[1][1]);
    EXPECT_EQ(showBytes(dir.read("IN.FFF").substr(75)), showBytes(bodyOf(bytes({0x1A, 0x80, 0xC1, 0x41}), s)));
  }
}

// --- A full disk ----------------------------------------------------------------------

// The current directory is a small tmpfs; mounting needs root.
class FullDisk : public ConversionTest {
 protected:
  // A skip in SetUp keeps the test body from running, but TearDown still runs; mounted_ tells it
  // whether there is something to unmount.
  void SetUp() override {
    dir.makeDir("FULL");
    if (mount("tmpfs", dir.pathOf("FULL").c_str(), "tmpfs", 0, "size=48k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and CAP_SYS_ADMIN)";
    mounted_ = true;
  }
  void TearDown() override {
    // A detaching unmount also works while some process still has a file open there, so a program
    // that hangs does not leave the mount in the tree.
    if (mounted_) umount2(dir.pathOf("FULL").c_str(), MNT_DETACH);
  }
  bool mounted_ = false;
};

TEST_F(FullDisk, ShortWriteIsTheDiskFullMessage) {
  std::mt19937 rng(3);
  // The input lies outside the small file system, which could not hold it. 200,000 bytes give at
  // least as many body bytes, against 49,152 available.
  dir.write("BIG.BIN", randomBytes(rng, 200000));
  // The program runs inside the full directory and gets the input by its whole path, as the text
  // file goes to the current directory. The time zone has to be set by hand, since this call does
  // not go through runUtc.
  RunResult r = runInTerminal({"F" + dir.pathOf("BIG.BIN")}, dir.pathOf("FULL"), {},
                              [] { RunOptions o; o.env = {"TZ=UTC0"}; return o; }());
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kDiskFullMessage))) << r.describe();
  // What was written stays: the first header line, without its last fields.
  const std::string t = dir.read("FULL/BIG.FFF");
  ASSERT_GE(t.size(), 75u);
  EXPECT_EQ(t.substr(0, 10), "mirzel0000");
  // The field for the text length at offset 16 is still blank, because that length is known only
  // once the body is complete; the header goes out first and is filled in at the end. Offset 72 is
  // blank for a run that stopped early in the same way.
  EXPECT_EQ(t.substr(16, 6), std::string(6, ' '));
  EXPECT_EQ(t[72], ' ');
}

}  // namespace
}  // namespace mirzel_test
