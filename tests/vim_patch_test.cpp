// :MirzelPatch in a real vim over a text form that the real program made:
// the modified buffer written first, the patch made by the program beside
// the form and its change list in a scratch window; a body of another
// length patched with -- only after the question is answered (in a real
// terminal, tmux); a clear message when mirzel is not on PATH.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "harness/tmux_vim.h"
#include "harness/vim_session.h"
#include "support/shell_run.h"

using namespace mirzel_test;

namespace {

std::string shell(const std::string& command) { return shell_run::commandOutput(command); }

std::string programDirectory() {
  const std::string binary = mirzelBinary();
  return binary.substr(0, binary.rfind('/'));
}

const std::string kData = "Press a key to go on$" + std::string("\x01\x02\x90\xff", 4) + std::string(300, 'x');

// GAME.BIN and the text form that the program makes of it, GAME.FFF.
void writeGameAndForm(const TempDir& d) {
  d.write("GAME.FFF", formMadeOf(kData));
  d.write("GAME.BIN", kData);
  // the date the form records, so that no warning comes
  shell("cd '" + d.path() + "' && touch -r GAME.FFF GAME.BIN");
}

TEST(VimPatch, ModifiedBufferIsWrittenAndTheChangeListShown) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  TempDir d;
  writeGameAndForm(d);
  // the form records the date of the original it was made of
  RunResult made = runWithoutTerminal({"--check", "GAME.FFF"}, d.path());
  ASSERT_TRUE(exitedWith(made, 0)) << made.stdoutBytes << made.stderrBytes;
  // the form as made (a form made again may record another second)
  std::string expected = d.read("GAME.FFF");
  const std::string script =
      "let $PATH = '" + programDirectory() + ":' . $PATH\n"
      "edit GAME.FFF\n"
      "call setline(2, substitute(getline(2), 'Press a key', 'PRESS A KEY', ''))\n"
      "MirzelPatch\n"
      "call writefile([bufname('%'), &buftype] + getline(1, '$'), 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, true, &log);
  ASSERT_GE(lines.size(), 5u) << log;
  EXPECT_EQ(lines[0], "[MIRZEL patch]");
  EXPECT_EQ(lines[1], "nofile");
  EXPECT_EQ(lines[2], "000001h (1): \"ress a key\" -> \"RESS A KEY\"") << log;
  EXPECT_EQ(lines[3], "1 change");
  EXPECT_EQ(lines[4].rfind("GAME.BPS written: ", 0), 0u) << lines[4];
  ASSERT_TRUE(d.exists("GAME.BPS"));
  // the buffer was written first, through the plugin: every other byte kept
  expected.replace(expected.find("Press a key"), 11, "PRESS A KEY");
  EXPECT_TRUE(d.read("GAME.FFF") == expected);
  // the patch applied by the program makes what the form stands for
  RunResult applied = runWithoutTerminal({"--apply", "GAME.BPS", "GAME.BIN"}, d.path());
  EXPECT_TRUE(exitedWith(applied, 0)) << applied.stderrBytes;
  std::string changed = kData;
  changed.replace(0, 11, "PRESS A KEY");
  EXPECT_TRUE(d.read("GAME.BIN") == changed);
}

TEST(VimPatch, NoProgramOnPathIsSaidClearly) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  TempDir d;
  writeGameAndForm(d);
  const std::string script =
      "let $PATH = '/nonexistent'\n"
      "edit GAME.FFF\n"
      "messages clear\n"
      "MirzelPatch\n"
      "call writefile([substitute(execute('messages'), '\\n', ' ', 'g'), winnr('$')], 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(lines.size(), 2u) << log;
  EXPECT_NE(lines[0].find("MIRZEL: the program mirzel is not on PATH: :MirzelPatch runs mirzel --patch;"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1], "1") << "no scratch window";
  EXPECT_FALSE(d.exists("GAME.BPS"));
}

// A body of another length: the question, and -- only after "y".
TEST(VimPatch, AnotherLengthIsPatchedOnlyAfterAsking) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  writeGameAndForm(d);
  std::string form = d.read("GAME.FFF");
  form.replace(form.find("Press a key"), 11, "Press any key");
  d.write("GAME.FFF", form);
  shell("cd '" + d.path() + "' && touch -r GAME.BIN GAME.FFF");
  d.write("vimrc", "set nocompatible\nset rtp^=" MIRZEL_VIM_PLUGIN "\nfiletype plugin on\n"
                   "set laststatus=0 noruler noshowcmd shortmess+=I\n");
  const TmuxVim vim("mirzel-vim-patch-" + std::to_string(getpid()));
  auto session = [&]() {
    vim.start(d.path(), 160, 24, "PATH=" + programDirectory() + ":$PATH ", "GAME.FFF");
    vim.waitFor("GAME.FFF");
    vim.keys("':MirzelPatch' Enter");
    return vim.waitFor("with the new length?");
  };
  // "n": no patch
  const std::string asked = session();
  vim.keys("n");
  const std::string refused = vim.waitFor("no patch made");
  vim.end("':qa!' Enter");
  EXPECT_NE(asked.find("MIRZEL: GAME.FFF: the body stands for " + std::to_string(kData.size() + 2) +
                       " bytes, 2 more than recorded.  Make the patch with the new length?"),
            std::string::npos)
      << asked;
  EXPECT_NE(refused.find("no patch made"), std::string::npos) << refused;
  EXPECT_FALSE(d.exists("GAME.BPS"));
  // "y": the patch with --
  session();
  vim.keys("y");
  const std::string made = vim.waitFor("GAME.BPS written");
  vim.end("':qa!' Enter");
  EXPECT_NE(made.find("nothing -> \"ny\""), std::string::npos) << made;
  EXPECT_TRUE(d.exists("GAME.BPS"));
}

}  // namespace
