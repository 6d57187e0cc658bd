// The character chart of option +++: two pages of positioned cells, the
// prompt between them, ESC or any other key.
#include <signal.h>

#include <string>
#include <vector>

#include "expected_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {

const std::string kPrompt = "Type any key to continue.";

// The cell of a code as the screen shows it: its glyph (a blank for 00h),
// " chr(", the code right-aligned in three columns, ") ".
std::string cell(int code) {
  std::string number = std::to_string(code);
  return std::string(1, code == 0 ? ' ' : static_cast<char>(code)) + " chr(" +
         std::string(3 - number.size(), ' ') + number + ") ";
}

// The row of the chart that starts with `first`: up to seven cells; a full
// row lacks the last cell's trailing space.
std::string chartRow(int first) {
  std::string row;
  for (int c = first; c < first + 7 && c <= 255; ++c) row += cell(c);
  if (first + 7 <= 256) row.pop_back();
  return row;
}

// What a screen row shows: `drawn` over the old row.
std::string over(const std::string& old, const std::string& drawn) {
  return drawn + old.substr(drawn.size());
}

class Chart : public MirzelTest {
 protected:
  // The screen after the first page, on top of the banner.
  std::vector<std::string> firstPage() {
    std::vector<std::string> rows(25, std::string(80, ' '));
    for (int r = 0; r < 23; ++r) rows[r] = over(rows[r], chartRow(r * 7));
    rows[23] = over(rows[23], kPrompt);
    return rows;
  }
  void expectScreen(const RunResult& r, const std::vector<std::string>& rows, int fromRow = 0) {
    for (int k = fromRow; k < 25; ++k)
      EXPECT_EQ(showBytes(r.screen[k]), showBytes(rows[k])) << "row " << k;
  }
};

TEST_F(Chart, EscAtThePromptEndsAfterTheFirstPage) {
  RunResult r = run({"+++"}, {after(kPrompt + "\r\n", keys::kEsc)});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(r.stepsDone, 1u);
  // Every row of the first page covers what the banner left at its columns;
  // columns 76 to 79 of the banner rows were blank.
  expectScreen(r, firstPage());
  EXPECT_EQ(r.cursorRow, 24);
  EXPECT_EQ(r.cursorCol, 0);
  EXPECT_EQ(r.bells, 0) << "the cell of 07h shows its glyph and rings nothing";
  const std::string t = afterBanner(r);
  ASSERT_GE(t.size(), kPrompt.size() + 2);
  EXPECT_EQ(t.substr(t.size() - kPrompt.size() - 2), kPrompt + "\r\n")
      << "nothing drawn after ESC";
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Chart, FirstCellsShowControlGlyphs) {
  RunResult r = run({"+++"}, {after(kPrompt, keys::kEsc)});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(r.screen[0].substr(0, 11), "  chr(  0) ");  // 00h shows a blank
  EXPECT_EQ(showBytes(r.screen[1].substr(0, 11)), showBytes("\x07 chr(  7) "));
  EXPECT_EQ(showBytes(r.screen[1].substr(33, 11)), showBytes("\x0a chr( 10) "));
  EXPECT_EQ(showBytes(r.screen[1].substr(66, 10)), showBytes("\x0d chr( 13)"));
  EXPECT_EQ(r.screen[9].substr(0, 76), "? chr( 63) @ chr( 64) A chr( 65) B chr( 66) "
                                       "C chr( 67) D chr( 68) E chr( 69)");
}

struct AnyKey {
  const char* name;
  std::string key;
};
std::ostream& operator<<(std::ostream& o, const AnyKey& k) { return o << k.name; }

class ChartSecondPage : public Chart, public ::testing::WithParamInterface<AnyKey> {};

TEST_P(ChartSecondPage, AnyOtherKeyDrawsItOverTheFirst) {
  RunResult r = run({"+++"}, {after(kPrompt + "\r\n", GetParam().key)});
  EXPECT_TRUE(exitedWith(r, 0));
  std::vector<std::string> rows = firstPage();
  for (int row = 0; row < 14; ++row) rows[row] = over(rows[row], chartRow(161 + row * 7));
  EXPECT_EQ(chartRow(252).size(), 44u);
  expectScreen(r, rows);
  EXPECT_EQ(r.cursorRow, 13);
  EXPECT_EQ(r.cursorCol, 43);
  EXPECT_EQ(r.transcript.find(kPrompt), r.transcript.rfind(kPrompt)) << "one prompt only";
}

INSTANTIATE_TEST_SUITE_P(Keys, ChartSecondPage,
                         ::testing::Values(AnyKey{"Letter", "x"}, AnyKey{"Enter", keys::kEnter},
                                           AnyKey{"Space", " "}, AnyKey{"Up", keys::kUp},
                                           AnyKey{"Left", keys::kLeft},
                                           AnyKey{"PageDown", keys::kPageDown},
                                           AnyKey{"Delete", keys::kDelete},
                                           AnyKey{"F1", keys::kF[1]}, AnyKey{"F12", keys::kF[12]},
                                           AnyKey{"HighByte", "\xe9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chart, NeedsNoFileAndIgnoresWhatFollows) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"Ffile", "+++x"}, {"+++", "Q", "R"}, {"^!", "+!200", "+++"}}) {
    RunResult r = run(args, {after(kPrompt, keys::kEsc)});
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(r.stepsDone, 1u) << r.describe();
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

TEST_F(Chart, OptionsBeforeItMayFail) {
  RunResult r = run({"Q", "+++"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(" Q\r\n" + text(kUnknownMessage)));
}

}  // namespace
}  // namespace mirzel_test
