// The help box that a blank command line shows below the banner.
#include <string>
#include <vector>

#include "expected_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {

// Lines 1 to 19 of the box, each followed by CR LF.
const Lines kHelpLines = {
    "╔══════MIRZEL═help═list═════════changes═software═etc═to═.text═file═══════╗",
    "║  Have you ever wanted to correct that spelling error in your software  ║",
    "║but was hesitant about using DEBUG.COM?  Why not modify it with your    ║",
    "║favorite editor?  This program has no memory resident mode.             ║",
    "║MIRZEL Fc;/file.exe<ntr>       read \"c:/file.exe\", make text \"file.FFF\" ║",
    "║                               chr(0)-chr(13)->\"^@\"-\"^M\" only. \"^\"->\"^2\"║",
    "║MIRZEL Ffile.a + ^^31<ntr>     extended codes->\"^+chr(128)\"-\"^+chr(255)\"║",
    "║                               default ignore. chr(0)-chr(31)->\"^@\"-\"^`\"║",
    "║MIRZEL Ffile.com Etxt<ntr>     use file extension \".txt\", not \".FFF\".   ║",
    "║MIRZEL Ffile.exe ^#<ntr>       instead of \"^@\",\"^A\" etc, use \"#@\",\"#A\". ║",
    "║MIRZEL Ffile.drv +<ntr>        chr(128)-chr(255) to ^+chr(0)-^+chr(127).║",
    "║MIRZEL Ffile.sys +!<ntr>       \"^+chr(0)\" etc to \"^!chr(0)\" etc.        ║",
    "║MIRZEL Ffile.    ++250<ntr>    chr(250)-chr(255) to ^+chr(122)-^+(127)  ║",
    "║MIRZEL Ffile.z   L50<ntr>      a new line every 50 chrs (default 72).   ║",
    "║  If the file read was a FFF text file made by this, it is changed back.║",
    "║  Only use overwrite to change .FFF text file, fill w/spaces.  Text ends║",
    "║in dollar sign or null \"^@\".  Replace \"^A\" by \"x\" or \"^#C\" by \"Z\"/\"^X\"  ║",
    "║are ok because all represent one character in the original software.    ║",
    "║See documents and MIRZELDC.TXT for detail, or type above without values.║",
};
// Line 20, the bottom border: this start, 56 columns of the maker's name and
// address (words joined by '═'), this end; no CR LF after it.
const char* const kBottomStart = "╚v1.0═no═edition═";
const char* const kBottomEnd = "╝";

constexpr size_t kHelpWidth = 74;
constexpr size_t kHelpLength = 19 * (kHelpWidth + 2) + kHelpWidth;

class Help : public MirzelTest {
 protected:
  void expectHelpBox(const RunResult& r) {
    EXPECT_TRUE(exitedWith(r, 0));
    const std::string shown = afterBanner(r);
    ASSERT_EQ(shown.size(), kHelpLength) << r.describe();
    EXPECT_EQ(showBytes(shown.substr(0, 19 * (kHelpWidth + 2))), showBytes(text(kHelpLines)));
    const std::string bottom = shown.substr(19 * (kHelpWidth + 2));
    const std::string start = cp(kBottomStart);
    EXPECT_EQ(bottom.substr(0, start.size()), start);
    EXPECT_EQ(bottom.substr(kHelpWidth - 1), cp(kBottomEnd));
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
    EXPECT_EQ(r.screen[5 + k], cp(kHelpLines[k]) + std::string(80 - kHelpWidth, ' '))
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

TEST_F(Help, NoFileIsOpenedOrMade) {
  dir.write("FFF", "x");
  dir.write("HELP.FFF", "");
  RunResult r = run({});
  expectHelpBox(r);
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Help, WithoutTerminalOnStandardError) {
  RunResult r = runNoTty({});
  expectHelpBox(r);
  EXPECT_EQ(r.stdoutBytes, "");
}

}  // namespace
}  // namespace mirzel_test
