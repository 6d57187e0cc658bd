// The two screens that convert nothing, as a user meets them in a terminal:
// the help box below the banner for a blank command line, and the two pages
// of the character chart for +++, with ESC or another key at the prompt.
#include <algorithm>
#include <string>
#include <vector>

#include "expected_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {

// --- The help box ------------------------------------------------------------

constexpr size_t kBoxWidth = 74;


// CP437 bytes cut at every CR LF; the last piece is what follows the last one.
std::vector<std::string> splitAtCrLf(const std::string& bytes) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    pieces.push_back(bytes.substr(from, at - from));
  pieces.push_back(bytes.substr(from));
  return pieces;
}

// argv[1..] of the runs, each giving a blank command tail.
struct BlankTail {
  const char* name;
  std::vector<std::string> args;
};
std::ostream& operator<<(std::ostream& o, const BlankTail& t) { return o << t.name; }

class HelpScreen : public MirzelTest, public ::testing::WithParamInterface<BlankTail> {};

TEST_P(HelpScreen, FollowsTheBannerLineByLine) {
  RunResult r = run(GetParam().args);
  EXPECT_TRUE(exitedWith(r, 0));
  ASSERT_TRUE(startsWithBannerShape(r.transcript))
      << "11 lines of 62 characters and an empty line first\n" << r.describe();

  const std::vector<std::string> lines = splitAtCrLf(afterBanner(r));
  ASSERT_EQ(lines.size(), 20u) << "19 lines ended by CR LF and the bottom border\n"
                               << r.describe();
  for (size_t k = 0; k < 19; ++k) {
    EXPECT_EQ(lines[k].size(), kBoxWidth) << "line " << k + 1;
    EXPECT_EQ(showBytes(lines[k]), showBytes(cp(kHelpBoxLines[k]))) << "line " << k + 1;
  }

  const std::string& bottom = lines[19];
  const std::string start = cp(kHelpBottomStart), end = cp(kHelpBottomEnd);
  EXPECT_EQ(bottom.size(), kBoxWidth) << showBytes(bottom);
  EXPECT_EQ(showBytes(bottom.substr(0, start.size())), showBytes(start));
  ASSERT_GE(bottom.size(), start.size() + end.size());
  EXPECT_EQ(showBytes(bottom.substr(bottom.size() - end.size())), showBytes(end))
      << "the border's last bytes end the output: no CR LF after it";
  const std::string middle =
      bottom.substr(start.size(), bottom.size() - start.size() - end.size());
  EXPECT_NE(middle.find("MIRZEL"), std::string::npos) << showBytes(middle);
  const std::string joint = cp("═");
  for (unsigned char c : middle)
    EXPECT_TRUE(c == static_cast<unsigned char>(joint[0]) || (c > ' ' && c < 0x7f))
        << "words joined by the border character, not blanks or controls: "
        << showBytes(middle);

  // Nothing moved the cursor after the last corner: it stands right behind it
  // on the bottom row, which the box filled by scrolling the banner up.
  EXPECT_EQ(r.bells, 0);
  EXPECT_EQ(r.cursorRow, 24);
  EXPECT_EQ(r.cursorCol, static_cast<int>(kBoxWidth));
  EXPECT_EQ(showBytes(r.screen[24].substr(0, kBoxWidth)), showBytes(bottom));
  EXPECT_EQ(showBytes(r.screen[23].substr(0, kBoxWidth)), showBytes(cp(kHelpBoxLines[18])));
  EXPECT_TRUE(onlyFixturesLeft());
}

INSTANTIATE_TEST_SUITE_P(BlankTails, HelpScreen,
                         ::testing::Values(BlankTail{"Empty", {}}, BlankTail{"Space", {" "}},
                                           BlankTail{"Tab", {"\t"}},
                                           BlankTail{"SpacesAndTabs", {" \t ", "\t\t"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The character chart -----------------------------------------------------

const std::string kPrompt = "Type any key to continue.";

// Rows of the first page as the screen shows them, code 0 as a blank.
const Lines kFirstPageRows = {
    /* 0 */ "  chr(  0) ☺ chr(  1) ☻ chr(  2) ♥ chr(  3) ♦ chr(  4) ♣ chr(  5) ♠ chr(  6)",
    /* 1 */ "• chr(  7) ◘ chr(  8) ○ chr(  9) ◙ chr( 10) ♂ chr( 11) ♀ chr( 12) ♪ chr( 13)",
    /* 2 */ "♫ chr( 14) ☼ chr( 15) ► chr( 16) ◄ chr( 17) ↕ chr( 18) ‼ chr( 19) ¶ chr( 20)",
    /* 3 */ "§ chr( 21) ▬ chr( 22) ↨ chr( 23) ↑ chr( 24) ↓ chr( 25) → chr( 26) ← chr( 27)",
    /* 4 */ "∟ chr( 28) ↔ chr( 29) ▲ chr( 30) ▼ chr( 31)   chr( 32) ! chr( 33) \" chr( 34)",
};
const char* const kRow9 =
    "? chr( 63) @ chr( 64) A chr( 65) B chr( 66) C chr( 67) D chr( 68) E chr( 69)";
const char* const kRow18 =
    "~ chr(126) ⌂ chr(127) Ç chr(128) ü chr(129) é chr(130) â chr(131) ä chr(132)";
const char* const kRow22 =
    "Ü chr(154) ¢ chr(155) £ chr(156) ¥ chr(157) ₧ chr(158) ƒ chr(159) á chr(160)";
// Rows 0 and 13 after the second page; the last row's 44 characters lie over
// the rest of row 13 of the first page (codes 95 to 97).
const char* const kSecondPageRow0 =
    "í chr(161) ó chr(162) ú chr(163) ñ chr(164) Ñ chr(165) ª chr(166) º chr(167)";
const char* const kSecondPageRow13 =
    "ⁿ chr(252) ² chr(253) ■ chr(254) \u00a0 chr(255) _ chr( 95) ` chr( 96) a chr( 97)";

// The chart row that starts with `first`, as the screen shows it: up to seven
// cells of a glyph, " chr(", three columns of digits, ")" and a space; a full
// row lacks its last space.
std::string chartRow(int first) {
  std::string row;
  for (int c = first; c < first + 7 && c <= 255; ++c) {
    std::string digits = std::to_string(c);
    row += std::string(1, c == 0 ? ' ' : static_cast<char>(c)) + " chr(" +
           std::string(3 - digits.size(), ' ') + digits + ") ";
  }
  if (first + 7 <= 256) row.pop_back();
  return row;
}

std::string padded(const std::string& cp437) { return cp437 + std::string(80 - cp437.size(), ' '); }

// The whole screen after the first page: the chart covers the banner, whose
// rows were 62 wide, and the prompt stands in row 23.
std::vector<std::string> firstPageScreen() {
  std::vector<std::string> rows;
  for (int row = 0; row < 23; ++row) rows.push_back(padded(chartRow(row * 7)));
  rows.push_back(padded(kPrompt));
  rows.push_back(padded(""));
  return rows;
}

// The screen after the second page: rows 0 to 13 drawn over the first page.
std::vector<std::string> secondPageScreen() {
  std::vector<std::string> rows = firstPageScreen();
  for (int row = 0; row < 14; ++row) {
    const std::string drawn = chartRow(161 + row * 7);
    rows[row] = drawn + rows[row].substr(drawn.size());
  }
  return rows;
}

// Waits for the prompt, then for the program to wait for a key, then types it.
std::vector<Step> atThePrompt(const std::string& key) {
  return {after(kPrompt, ""), whenWaiting(key)};
}

class CharacterChart : public MirzelTest {
 protected:
  static void expectScreen(const RunResult& r, const std::vector<std::string>& rows) {
    ASSERT_EQ(r.screen.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
      EXPECT_EQ(showBytes(r.screen[k]), showBytes(rows[k])) << "row " << k;
  }
  // Positioned characters reach the terminal as glyphs: no bell, and no CR,
  // LF or other control byte besides the banner's and the prompt's line ends
  // and the escape sequences that position the cursor.
  static void expectNoControlsBut(const RunResult& r, size_t lineEnds) {
    EXPECT_EQ(r.bells, 0);
    EXPECT_EQ(std::count(r.raw.begin(), r.raw.end(), '\a'), 0);
    EXPECT_EQ(static_cast<size_t>(std::count(r.raw.begin(), r.raw.end(), '\n')), lineEnds);
    // The terminal adds a CR to every LF it is sent.
    EXPECT_EQ(static_cast<size_t>(std::count(r.raw.begin(), r.raw.end(), '\r')), 2 * lineEnds);
    for (unsigned char c : r.raw)
      if (c < 0x20 && c != '\r' && c != '\n' && c != 0x1b) {
        ADD_FAILURE() << "control byte " << static_cast<int>(c) << " sent to the terminal";
        break;
      }
  }
};

TEST_F(CharacterChart, FirstPageThenEscEndsTheRun) {
  RunResult r = run({"+++"}, atThePrompt(keys::kEsc));
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(r.stepsDone, 2u) << r.describe();

  // The cells as a user reads them, glyphs of the control codes included.
  for (size_t k = 0; k < kFirstPageRows.size(); ++k)
    EXPECT_EQ(showBytes(r.screen[k].substr(0, 76)), showBytes(cp(kFirstPageRows[k])))
        << "row " << k;
  EXPECT_EQ(r.screen[0][0], ' ') << "code 0 blanks the banner's corner";
  EXPECT_EQ(showBytes(r.screen[1].substr(0, 1)), showBytes(cp("•")));
  EXPECT_EQ(showBytes(r.screen[1].substr(33, 1)), showBytes(cp("◙")));
  EXPECT_EQ(showBytes(r.screen[1].substr(66, 1)), showBytes(cp("♪")));
  EXPECT_EQ(r.screen[9].substr(0, 76), kRow9);
  EXPECT_EQ(showBytes(r.screen[18].substr(0, 76)), showBytes(cp(kRow18)));
  EXPECT_EQ(showBytes(r.screen[22].substr(0, 76)), showBytes(cp(kRow22)));
  expectScreen(r, firstPageScreen());

  // The prompt in row 23 from column 0, its CR LF, and nothing after ESC.
  EXPECT_EQ(r.screen[23].substr(0, kPrompt.size()), kPrompt);
  EXPECT_EQ(r.cursorRow, 24);
  EXPECT_EQ(r.cursorCol, 0);
  const std::string t = afterBanner(r);
  ASSERT_GE(t.size(), kPrompt.size() + 2);
  EXPECT_EQ(showBytes(t.substr(t.size() - kPrompt.size() - 2)), showBytes(kPrompt + "\r\n"))
      << "the second page is not drawn";
  expectNoControlsBut(r, 12 + 1);
  EXPECT_TRUE(onlyFixturesLeft());
}

struct PageKey {
  const char* name;
  std::string bytes;
};
std::ostream& operator<<(std::ostream& o, const PageKey& k) { return o << k.name; }

class CharacterChartSecondPage : public CharacterChart, public ::testing::WithParamInterface<PageKey> {};

TEST_P(CharacterChartSecondPage, DrawsOverRowsZeroToThirteen) {
  RunResult r = run({"+++"}, atThePrompt(GetParam().bytes));
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(r.stepsDone, 2u) << r.describe();

  EXPECT_EQ(showBytes(r.screen[0].substr(0, 76)), showBytes(cp(kSecondPageRow0)));
  EXPECT_EQ(showBytes(r.screen[13].substr(0, 76)), showBytes(cp(kSecondPageRow13)));
  EXPECT_EQ(chartRow(252).size(), 44u);
  EXPECT_EQ(r.screen[13].substr(0, 44), chartRow(252));
  EXPECT_EQ(showBytes(r.screen[22].substr(0, 76)), showBytes(cp(kRow22)))
      << "rows 14 to 22 of the first page stay";
  expectScreen(r, secondPageScreen());

  // The cursor stays on the last character drawn, the space of code 255.
  EXPECT_EQ(r.cursorRow, 13);
  EXPECT_EQ(r.cursorCol, 43);
  EXPECT_EQ(r.transcript.find(kPrompt), r.transcript.rfind(kPrompt)) << "one prompt only";
  expectNoControlsBut(r, 12 + 1);
}

INSTANTIATE_TEST_SUITE_P(PageKeys, CharacterChartSecondPage,
                         ::testing::Values(PageKey{"Down", keys::kDown},
                                           PageKey{"RightSs3", "\x1bOC"},
                                           PageKey{"F1", keys::kF[1]},
                                           PageKey{"Letter", "q"}),
                         [](const auto& info) { return std::string(info.param.name); });

// +++ ends the scan of the command line: what follows it is never read, and
// the checks after the scan (a file named, escape characters that differ)
// never run.
TEST_F(CharacterChart, ShownWhateverSurroundsIt) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"^^5", "+++"}, {"Ffile", "+++x"}, {"^+", "+++"}, {"+++", "R"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult r = run(args, atThePrompt(keys::kEsc));
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(r.stepsDone, 2u) << r.describe();
    EXPECT_EQ(r.screen[9].substr(0, 76), kRow9);
    const std::string t = afterBanner(r);
    ASSERT_GE(t.size(), kPrompt.size() + 2);
    EXPECT_EQ(showBytes(t.substr(t.size() - kPrompt.size() - 2)), showBytes(kPrompt + "\r\n"))
        << "no message besides the chart";
    EXPECT_TRUE(onlyFixturesLeft()) << "no file opened or made";
  }
}

TEST_F(CharacterChart, NotReachedAfterR) {
  RunResult r = run({"R", "+++"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(" R\r\n" + text(kRMessage)));
  EXPECT_EQ(r.transcript.find(kPrompt), std::string::npos);
  EXPECT_EQ(r.screen[0].find("chr("), std::string::npos) << r.describe();
}

}  // namespace
}  // namespace mirzel_test
