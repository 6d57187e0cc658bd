// The help box that a blank command line shows below the banner.
#include <string>
#include <vector>

#include "expected_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {


// Runs the program with blank command tails and compares what follows the banner with the expected
// help box. The tests share one byte-level check of the output; the first also looks at the
// terminal's final screen, and the last repeats the check without a terminal.
constexpr size_t kHelpWidth = 74;
// 19 lines of 74 characters, each with its CR LF, then the bottom border with none: 19 * 76 + 74 =
// 1518.
constexpr size_t kHelpLength = 19 * (kHelpWidth + 2) + kHelpWidth;

class Help : public MirzelTest {
 protected:
  // The exact length is asserted first because the cuts below count on it. The border's 74 bytes
  // split into the start, 56 bytes of middle and one closing byte, so the start must take 17.
  void expectHelpBox(const RunResult& r) {
    EXPECT_TRUE(exitedWith(r, 0));
    const std::string shown = afterBanner(r);
    ASSERT_EQ(shown.size(), kHelpLength) << r.describe();
    EXPECT_EQ(showBytes(shown.substr(0, 19 * (kHelpWidth + 2))), showBytes(text(kHelpBoxLines)));
    const std::string bottom = shown.substr(19 * (kHelpWidth + 2));
    const std::string start = cp(kHelpBottomStart);
    EXPECT_EQ(bottom.substr(0, start.size()), start);
    EXPECT_EQ(bottom.substr(kHelpWidth - 1), cp(kHelpBottomEnd));
    const std::string middle = bottom.substr(start.size(), kHelpWidth - 1 - start.size());
    EXPECT_EQ(middle.size(), 56u);
    EXPECT_EQ(middle.find_first_of(std::string("\r\n\a\b ", 5)), std::string::npos)
        << "words joined by the border character: " << showBytes(middle);
  }
};

TEST_F(Help, EmptyTailShowsTheBoxBelowTheBanner) {
  RunResult r = run({});
  expectHelpBox(r);
  EXPECT_TRUE(onlyFixturesLeft());
  // 12 lines of banner and 20 of box: the screen has scrolled by 7 rows, and
  // the box stands in rows 5 to 24, the cursor right behind its last corner.
  for (size_t k = 0; k < 19; ++k)
    EXPECT_EQ(r.screen[5 + k], cp(kHelpBoxLines[k]) + std::string(80 - kHelpWidth, ' '))
        << "row " << 5 + k;
  EXPECT_EQ(r.screen[24].substr(0, kHelpWidth), afterBanner(r).substr(19 * (kHelpWidth + 2)));
  EXPECT_EQ(r.cursorRow, 24);
  EXPECT_EQ(r.cursorCol, static_cast<int>(kHelpWidth));
}

TEST_F(Help, BlanksAndControlBytesAreABlankTail) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {" "}, {"\t"}, {"", ""}, {"\x01\x1f ", "\t"}}) {
    RunResult r = run(args);
    expectHelpBox(r);
  }
}

// The box must come out unchanged with these files in the directory, one of them empty.
TEST_F(Help, NoFileIsOpenedOrMade) {
  dir.write("FFF", "x");
  dir.write("HELP.FFF", "");
  RunResult r = run({});
  expectHelpBox(r);
  EXPECT_TRUE(onlyFixturesLeft());
}

// The length check also rules out extra bytes, such as cursor sequences, in the output.
TEST_F(Help, WithoutTerminalOnStandardOutput) {
  RunResult r = runNoTty({});
  expectHelpBox(r);
  EXPECT_EQ(r.stderrBytes, "");
}

}  // namespace
}  // namespace mirzel_test
