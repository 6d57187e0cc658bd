// Converting a file into its text form: the exact text file, its header
// line, the escapes under each setting, the lines, the name, the question
// before an existing text file is replaced, and the refusals.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "textform_helpers.h"

namespace mirzel_test {
namespace {

// Shared fixture: a test writes a binary file with a fixed time, runs the program, checks exit
// code and screen through expectMade, then compares the text file byte for byte. binary() and
// fields() hold the same date and time, so change both together or the header comparisons fail.
class Encoder : public MirzelTest {
 protected:
  // Writes NAME with `bytes`, last written at 1992-06-15 12:30:00.
  void binary(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    // The time is set after the write, since writing a file sets its modification time to the
    // present.
    dir.setModified(name, TempDir::localTime(1992, 6, 15, 12, 30, 0));
  }
  static HeaderFields fields(size_t length, size_t textLength, const std::string& ext) {
    // The settings stay as HeaderFields makes them; a test with other options must fill f.settings
    // itself, as AllByteValues does. textLength counts the whole text file, the 75-byte header
    // line included.
    HeaderFields f;
    f.length = static_cast<uint32_t>(length);
    f.textLength = static_cast<uint32_t>(textLength);
    f.date = dosDate(1992, 6, 15);
    f.time = dosTime(12, 30, 0);
    f.extension = ext;
    return f;
  }
  void expectMade(const RunResult& r) {
    EXPECT_TRUE(exitedWith(r, 0));
    // The whole screen text after the banner must equal the box, so an unexpected question fails
    // here even when the exit code is 0.
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kTextFileMadeBox))) << r.describe();
  }
};

TEST_F(Encoder, WorkedExample) {
  // The length 8 is given because a string made from the bare literal would end at the NUL, right
  // after the "A".
  const std::string original("A\x00\x0d\x0a\x1a\x5e\x85\xc1", 8);
  binary("DEMO.BIN", original);
  RunResult r = run({"Fdemo.bin", "+"});
  expectMade(r);
  // Numbers in the header line are hex digits, each written as 20h plus its value. The length 8 is
  // 000008h, five spaces and "("; the text length is 75 + 20 = 95 = 5Fh, four spaces and "%/"; the
  // date 18CFh gives "!(,/" and the time 63C0h "&#, ". The extension stands at offset 36 and the
  // check character "u" at offset 72.
  const std::string expected = std::string("mirzel0000") + "     (" + "    %/" + "!(,/" + "&#, " +
                               "^+#H" + "  " + "BIN" + std::string(33, ' ') + "u\r\n" +
                               "A^@^M^J^Z^2^#E^+A^\r\n";
  EXPECT_EQ(showBytes(dir.read("DEMO.FFF")), showBytes(expected));
  EXPECT_EQ(dir.read("DEMO.BIN"), original) << "the binary file is never changed";
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"DEMO.BIN", "DEMO.FFF"}));
}

// Each byte value through the escape rules, for a few settings: the body of
// a file of all 256 bytes is the elements of the table, laid out in lines.
struct EscapeCase {
  const char* name;
  std::vector<std::string> options;
  // The carat, plus and hash characters, then the line length as one character: 72 is "H", 40 is
  // "(", and 0 is written as a space.
  std::string settings;  // offsets 30 to 33 of the header line
  // Must agree with the last character of `settings`.
  int lineLength;
  // The text expected for one byte value, 0 to 255, without any soft line break.
  std::function<std::string(int)> element;
};
std::ostream& operator<<(std::ostream& o, const EscapeCase& c) { return o << c.name; }

std::string esc(char carat, int second) { return std::string(1, carat) + byteString(second); }
// The three-byte form, for bytes from 80h up: 85h is esc('^', '#', 0x45), "^#E", and C1h is
// esc('^', '+', 0x41), "^+A".
std::string esc(char carat, char second, int third) {
  return std::string(1, carat) + second + byteString(third);
}

// In each function the first matching test decides, and a byte that matches none stands for
// itself. The carat character, 1Ah and 1Bh are escaped under every setting here; the options
// change which control codes and which bytes from 80h up join them.
const std::vector<EscapeCase> kEscapeCases = {
    {"Defaults", {}, "^+#H", 72,
     [](int b) {
       // The default control limit is 13 and is itself included. Adding 40h gives the letter: 0Ah
       // becomes 4Ah, "J".
       if (b <= 0x0D) return esc('^', b + 0x40);
       if (b == 0x1A) return esc('^', 'Z');
       if (b == 0x1B) return esc('^', '[');
       if (b == 0x5E) return esc('^', '2');
       return byteString(b);  // 0Eh-19h, 1Ch-1Fh, 80h-FFh stay
     }},
    {"Extended", {"+"}, "^+#H", 72,
     [](int b) {
       if (b <= 0x0D) return esc('^', b + 0x40);
       if (b == 0x1A) return esc('^', 'Z');
       if (b == 0x1B) return esc('^', '[');
       if (b == 0x5E) return esc('^', '2');
       // The hash form takes the bytes whose low seven bits are within the control limit, so 8Dh
       // is the last. It keeps control codes out of the text: 8Ah is "^#J", not "^+" and a raw LF.
       if (b >= 0x80 && b <= 0x8D) return esc('^', '#', b - 0x80 + 0x40);
       if (b >= 0x8E) return esc('^', '+', b & 0x7F);  // 9Ah: '^' '+' 1Ah; DEh: "^+^"
       return byteString(b);
     }},
    {"ControlOffExtendedOn", {"^^100", "+"}, "^+#H", 72,
     [](int b) {
       if (b == 0x1A) return esc('^', 'Z');
       if (b == 0x1B) return esc('^', '[');
       if (b == 0x5E) return esc('^', '2');
       // With control conversion off no byte takes the hash form: 85h is "^+" and a raw 05h, and
       // 8Ah ends with a raw LF, which also ends the line.
       if (b >= 0x80) return esc('^', '+', b & 0x7F);  // 80h: '^' '+' NUL
       return byteString(b);  // raw CR and LF
     }},
    {"ExtendedLimit250", {"++250"}, "^+#H", 72,
     [](int b) {
       if (b <= 0x0D) return esc('^', b + 0x40);
       if (b == 0x1A) return esc('^', 'Z');
       if (b == 0x1B) return esc('^', '[');
       if (b == 0x5E) return esc('^', '2');
       // The limit is included: F9h (249) stays as it is, FAh (250) becomes "^+z".
       if (b >= 250) return esc('^', '+', b & 0x7F);  // 'z' '{' '|' '}' '~' 7Fh
       return byteString(b);
     }},
    {"ControlLimit31", {"^^31"}, "^+#H", 72,
     [](int b) {
       // 1Ah and 1Bh fall under this limit and need no tests of their own, since adding 40h gives
       // the same "Z" and "[".
       if (b <= 0x1F) return esc('^', b + 0x40);  // 1Eh: "^^"
       if (b == 0x5E) return esc('^', '2');
       return byteString(b);
     }},
    {"ControlLimit0", {"^^0"}, "^+#H", 72,
     [](int b) {
       if (b == 0) return esc('^', '@');
       if (b == 0x1A) return esc('^', 'Z');
       if (b == 0x1B) return esc('^', '[');
       if (b == 0x5E) return esc('^', '2');
       return byteString(b);  // raw LF: a soft line break follows it
     }},
    {"OwnCharacters", {"^~4", "+!200", "#*", "L40"}, "~!*(", 40,
     [](int b) {
       if (b <= 4) return esc('~', b + 0x40);
       if (b == 0x1A) return esc('~', 'Z');
       if (b == 0x1B) return esc('~', '[');
       if (b == 0x7E) return esc('~', '2');
       if (b >= 200 && (b & 0x7F) <= 4) return esc('~', '*', (b & 0x7F) + 0x40);
       // 200 is C8h, whose low seven bits are 48h, so it becomes "~!H"; 80h to C7h lie below the
       // limit and stay.
       if (b >= 200) return esc('~', '!', b & 0x7F);
       return byteString(b);  // '^' is an ordinary byte here; raw LF
     }},
    {"HighCaratCharacter", {"^\xe0", "+"}, "\xe0+#H", 72,
     [](int b) {
       // E0h is also in the extended range, which would make it a three-byte form ending in 60h;
       // testing it first gives the two-byte form.
       if (b == 0xE0) return esc('\xe0', '2');  // before any limit
       if (b <= 0x0D) return esc('\xe0', b + 0x40);
       if (b == 0x1A) return esc('\xe0', 'Z');
       if (b == 0x1B) return esc('\xe0', '[');
       if (b >= 0x80 && b <= 0x8D) return esc('\xe0', '#', b - 0x80 + 0x40);
       if (b >= 0x8E) return esc('\xe0', '+', b & 0x7F);
       return byteString(b);
     }},
    {"NoLineBreaks", {"L0"}, "^+# ", 0,
     [](int b) {
       if (b <= 0x0D) return esc('^', b + 0x40);
       if (b == 0x1A) return esc('^', 'Z');
       if (b == 0x1B) return esc('^', '[');
       if (b == 0x5E) return esc('^', '2');
       return byteString(b);
     }},
};

// Encoder is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class EncoderEscapes : public Encoder, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EncoderEscapes, AllByteValues) {
  const EscapeCase& c = GetParam();
  binary("ALL.DAT", allBytes());
  std::vector<std::string> args = {"Fall.dat"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  RunResult r = run(args);
  expectMade(r);
  // Kept as a list and not as one string, because a soft line break may stand between two elements
  // but never inside one.
  std::vector<std::string> elements;
  for (int b = 0; b < 256; ++b) elements.push_back(c.element(b));
  // A soft line break begins with the carat character in force, so settings[0] is passed: "~" for
  // OwnCharacters, the byte E0h for HighCaratCharacter.
  const std::string body = layOut(elements, c.lineLength, c.settings[0]);
  HeaderFields f = fields(256, 75 + body.size(), "DAT");
  f.settings = c.settings;
  EXPECT_EQ(showBytes(dir.read("ALL.FFF")), showBytes(headerLine(f) + body));
}

// gtest builds test names from these, so each case needs a unique name of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Settings, EncoderEscapes, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Lines ------------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> options;
  // What follows the 75-byte header line, the closing soft line break included.
  std::string body;
};
std::ostream& operator<<(std::ostream& o, const LineCase& c) { return o << c.name; }

// The layout rule behind these cases: a soft line break, "^" CR LF, follows the element that
// brings the column to the line length or that ends with LF, and one more closes the body, even
// when the last line is empty. With length 0 only the closing one is written.
const std::vector<LineCase> kLineCases = {
    // A three-byte escape that begins at column 34 ends a line of 37.
    {"EscapeIsNeverCut", std::string(34, 'a') + "\x85" + "b", {"+", "L35"},
     std::string(34, 'a') + "^#E^\r\nb^\r\n"},
    {"LineOfExactlyTheLength", std::string(35, 'a') + "b", {"L35"},
     std::string(35, 'a') + "^\r\nb^\r\n"},
    {"LastLineFullGivesTwoBreaks", std::string(72, 'a'), {},
     std::string(72, 'a') + "^\r\n^\r\n"},
    {"RawLineFeedEndsTheLine", "ab\ncd", {"^^100"}, "ab\n^\r\ncd^\r\n"},
    {"RawLineFeedAtTheEnd", "ab\n", {"^^100"}, "ab\n^\r\n^\r\n"},
    {"LineFeedAsLastByteOfPlusForm", std::string("a\x8a", 2), {"^^100", "+"},
     "a^+\n^\r\n^\r\n"},
    {"RawCrLfIsData", "a\r\nb", {"^^100"}, "a\r\n^\r\nb^\r\n"},
    {"NoBreaksWithLength0", std::string(200, 'a') + "\n" + "b", {"^^100", "L0"},
     std::string(200, 'a') + "\nb^\r\n"},
    {"EscapesCountTwo", std::string(36, '\0'), {},
     [] {
       // 36 NULs become 72 characters, just the default length, so the line is ended there and the
       // closing break stands on a line of its own.
       std::string s;
       for (int i = 0; i < 36; ++i) s += "^@";
       return s.substr(0, 72) + "^\r\n^\r\n";
     }()},
};

class EncoderLines : public Encoder, public ::testing::WithParamInterface<LineCase> {};

TEST_P(EncoderLines, SoftLineBreaks) {
  const LineCase& c = GetParam();
  binary("L.BIN", c.bytes);
  std::vector<std::string> args = {"Fl.bin"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  RunResult r = run(args);
  expectMade(r);
  const std::string made = dir.read("L.FFF");
  // substr(75) throws on a shorter string, so the size is asserted first.
  ASSERT_GE(made.size(), 75u) << r.describe();
  EXPECT_EQ(showBytes(made.substr(75)), showBytes(c.body));
}

INSTANTIATE_TEST_SUITE_P(Bodies, EncoderLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines are cut the same way throughout a file of several input blocks.
TEST_F(Encoder, LongFileKeepsItsLayoutAcrossBlocks) {
  // The fixed seed gives the same bytes on every run.
  std::mt19937 random(7);
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(random() & 0xFF);
  binary("BIG.BIN", bytes);
  RunResult r = run({"Fbig.bin", "+"});
  expectMade(r);
  const std::string made = dir.read("BIG.FFF");
  ASSERT_GT(made.size(), 75u);
  // Split the body at the soft line breaks: with control and extended
  // conversion on, no raw CR or LF is in the body, so every "^" CR LF that
  // does not end an escape is a soft line break.
  const std::string body = made.substr(75);
  std::vector<size_t> lineLengths;
  size_t column = 0;
  // The index moves by whole elements. DEh is written "^+^", and stepping over all three bytes
  // keeps its last "^" from being read as the start of another element.
  for (size_t i = 0; i < body.size();) {
    if (body[i] == '^' && i + 1 < body.size() && body[i + 1] == '\r') {
      lineLengths.push_back(column);
      column = 0;
      i += 3;
    } else if (body[i] == '^') {
      // The second byte tells the length: the two-byte forms have "@" to "M", "Z", "[" or "2"
      // there, never "+" or "#".
      const size_t n = (body[i + 1] == '+' || body[i + 1] == '#') ? 3 : 2;
      column += n;
      i += n;
    } else {
      ++column;
      ++i;
    }
  }
  EXPECT_EQ(column, 0u) << "the body ends with a soft line break";
  // Random bytes grow to about twice their number here, which makes some 2,800 lines; the bound
  // makes sure that the loop below has lines to check.
  ASSERT_GT(lineLengths.size(), 1000u);
  // The last line is left out, since the data may end before column 72.
  for (size_t k = 0; k + 1 < lineLengths.size(); ++k) {
    EXPECT_GE(lineLengths[k], 72u) << "line " << k;
    // A three-byte form that begins at column 71 ends the line at 74, the longest possible.
    EXPECT_LE(lineLengths[k], 74u) << "line " << k;
  }
  EXPECT_EQ(made.substr(10, 6), nibblePairs(100000, 3));
  EXPECT_EQ(made.substr(16, 6), nibblePairs(static_cast<uint32_t>(made.size()), 3));
  EXPECT_EQ(made[72], headerCheck(made));
}

// --- Names and header fields -----------------------------------------------------------

TEST_F(Encoder, NameWithoutExtension) {
  binary("PROG", "x");
  RunResult r = run({"Fprog"});
  expectMade(r);
  // The 4 is "x" and the closing "^" CR LF. A missing extension is three NULs, not spaces.
  EXPECT_EQ(showBytes(dir.read("PROG.FFF").substr(0, 75)),
            showBytes(headerLine(fields(1, 75 + 4, std::string(3, '\0')))));
}

TEST_F(Encoder, ShortExtensionFilledWithNul) {
  binary("PROG.C", "x");
  RunResult r = run({"Fprog.c"});
  expectMade(r);
  EXPECT_EQ(showBytes(dir.read("PROG.FFF").substr(0, 75)),
            showBytes(headerLine(fields(1, 79, std::string("C\0\0", 3)))));
}

TEST_F(Encoder, LongExtensionCutToThree) {
  binary("prog.html", "x");
  RunResult r = run({"Fprog.html"});
  expectMade(r);
  // Offsets 36 to 38 hold the extension, in upper case although the file's name is in lower case.
  EXPECT_EQ(dir.read("PROG.FFF").substr(36, 3), "HTM");
}

// The text file is made in the current directory, under the name part.
TEST_F(Encoder, FromAnotherDirectory) {
  binary("sub/dir/Prog.Exe", "MZ");
  // Both kinds of slash are mixed, and the lower-case name must find "Prog.Exe".
  RunResult r = run({"Fsub/dir\\prog.exe"});
  expectMade(r);
  EXPECT_TRUE(dir.exists("PROG.FFF"));
  EXPECT_EQ(dir.read("PROG.FFF").substr(36, 3), "EXE");
  // The full list also shows that nothing was made next to the binary file.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"PROG.FFF", "sub/", "sub/dir/",
                                                  "sub/dir/Prog.Exe"}));
}

TEST_F(Encoder, OwnTextExtension) {
  binary("PROG.EXE", "MZ");
  RunResult r = run({"Fprog.exe", "ETX"});
  expectMade(r);  // the box says .FFF all the same
  std::vector<std::string> names = dir.list();
  ASSERT_EQ(names.size(), 2u);
  std::string made = names[0] == "PROG.EXE" ? names[1] : names[0];
  // Only the letters of the name are checked, not their case.
  for (char& ch : made) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(made, "PROG.TX");
}

TEST_F(Encoder, DateAndTimeOfTheBinaryFile) {
  struct Case {
    time_t when;
    // DOS time counts two-second steps, so 23:59:59 is stored as 23:59:58. DOS years run from 1980
    // to 2107, and a time outside them takes the nearest end of that range.
    uint16_t date, time;
  } cases[] = {
      {TempDir::localTime(2001, 12, 31, 23, 59, 59), dosDate(2001, 12, 31), dosTime(23, 59, 58)},
      {TempDir::localTime(1980, 1, 1, 0, 0, 1), dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {TempDir::localTime(1975, 5, 5, 5, 5, 5), dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {TempDir::localTime(2110, 1, 1, 0, 0, 0), dosDate(2107, 12, 31), dosTime(23, 59, 58)},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that no T.FFF from the case before brings up the question
    // about replacing it.
    TempDir here;
    here.write("T.BIN", "x");
    here.setModified("T.BIN", c.when);
    RunResult r = runInTerminal({"Ft.bin"}, here.path());
    EXPECT_TRUE(exitedWith(r, 0));
    const std::string made = here.read("T.FFF");
    ASSERT_GE(made.size(), 75u) << r.describe();
    EXPECT_EQ(made.substr(22, 4), nibblePairs(c.date, 2)) << ctime(&c.when);
    EXPECT_EQ(made.substr(26, 4), nibblePairs(c.time, 2)) << ctime(&c.when);
  }
}

TEST_F(Encoder, MagicInAnotherCaseIsEncoded) {
  // Neither another case of the magic nor a file shorter than it makes the input a text file; both
  // are encoded as data.
  binary("M.TXT", "Mirzel0000 and more");
  binary("F.TXT", "mirze");
  EXPECT_TRUE(exitedWith(run({"Fm.txt"}), 0));
  EXPECT_TRUE(exitedWith(run({"Ff.txt"}), 0));
  EXPECT_EQ(dir.read("M.FFF").substr(75), "Mirzel0000 and more^\r\n");
  EXPECT_EQ(dir.read("F.FFF").substr(75), "mirze^\r\n");
}

// --- Sizes ----------------------------------------------------------------------------------

TEST_F(Encoder, TooBigIsRefusedBeforeAnythingIsMade) {
  // 16777216 is 1000000h, one more than the six hex digits of the length field can hold.
  dir.writeSized("HUGE.BIN", 16777216);
  RunResult r = run({"Fhuge.bin"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(kTooBigMessage)));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Encoder, LargestFileIsConverted) {
  dir.writeSized("MAX.BIN", 16777215, "head");
  // With ^^100 each NUL stays one byte; by default it would become "^@" and nearly double the
  // text.
  RunResult r = run({"Fmax.bin", "^^100"}, {}, [] {
    RunOptions o;
    o.timeoutMs = 60000;
    return o;
  }());
  EXPECT_TRUE(exitedWith(r, 0));
  const std::string made = dir.read("MAX.FFF");
  ASSERT_GE(made.size(), 75u);
  EXPECT_EQ(made.substr(10, 6), "//////");
  // The soft line breaks take the text past FFFFFFh bytes, so the field holds just the low 24 bits
  // of its length.
  EXPECT_EQ(made.substr(16, 6), nibblePairs(static_cast<uint32_t>(made.size() & 0xFFFFFF), 3));
  EXPECT_EQ(made[72], headerCheck(made));
  EXPECT_EQ(made.substr(75, 6), "head" + std::string(2, '\0'));
}

// --- An existing text file --------------------------------------------------------------

TEST_F(Encoder, ExistingTextFileKeptOnNo) {
  binary("PROG.EXE", "MZ");
  dir.write("prog.fff", "keep me");
  // "x" and the Up key come first and must leave the question open; "n" then answers it.
  RunResult r = run({"Fprog.exe"}, {after("Type \"N\" for NO!\r\n", "x"),
                                    whenWaiting(keys::kUp), whenWaiting("n")});
  EXPECT_TRUE(exitedWith(r, 1));
  // All three keys were sent, so the program waited for a key again after each wrong one.
  EXPECT_EQ(r.stepsDone, 3u);
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes("PROG.FFF" + text(kDeleteTextFilePrompt) + text(kDeleteDeclined)));
  EXPECT_EQ(dir.read("prog.fff"), "keep me");
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Encoder, ExistingTextFileReplacedOnYes) {
  binary("PROG.EXE", "MZ");
  dir.write("prog.fff", "replace me");
  RunResult r = run({"Fprog.exe"}, {after("Type \"N\" for NO!\r\n", "Y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes("PROG.FFF" + text(kDeleteTextFilePrompt) + text(kDeleteAccepted) +
                      text(kTextFileMadeBox)));
  // The old file must be replaced, not joined by a second one whose name differs in case; either
  // spelling may remain.
  ASSERT_EQ(dir.list().size(), 2u);
  const std::string made = dir.exists("prog.fff") ? dir.read("prog.fff") : dir.read("PROG.FFF");
  EXPECT_EQ(made.substr(75), "MZ^\r\n");
}

TEST_F(Encoder, LinkAtTheTextFileNameIsNotWrittenThrough) {
  binary("PROG.EXE", "MZ");
  // The link's target does not exist. Opening the link for writing in the ordinary way would
  // create it, which the last check would catch.
  dir.symlink("target-of-link", "PROG.FFF");
  RunResult r = run({"Fprog.exe"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("PROG.FFF\r\n" + text(kAccessDenied)));
  EXPECT_FALSE(dir.exists("target-of-link"));
}

}  // namespace
}  // namespace mirzel_test
