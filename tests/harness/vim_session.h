// Runs the vim plugin of contrib/vim in a real vim (vim -Nu NONE -i NONE -es
// with the plugin on the runtimepath), on scripts that write what a test
// reads into result.txt, over text forms made by the real program.
#ifndef MIRZEL_TESTS_HARNESS_VIM_SESSION_H
#define MIRZEL_TESTS_HARNESS_VIM_SESSION_H
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"

namespace mirzel_test {

inline std::string vimPath() {
  FILE* p = popen("command -v vim 2>/dev/null", "r");
  if (p == nullptr) return "";
  char buffer[512] = {0};
  std::string out;
  while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Settings a user's vimrc commonly has, each of which would change a byte of
// a text form on :w if it took effect there.
const char kTypicalVimrc[] =
    "set nocompatible expandtab shiftwidth=4 textwidth=60 fixendofline\n"
    "set formatoptions+=tcq fileformats=unix,dos fileencodings=ucs-bom,utf-8,latin1\n"
    "set modeline\n"
    "autocmd BufWritePre * %s/\\s\\+$//e\n"
    "autocmd BufWritePre * setlocal fileformat=dos\n";

// Places in a text form by its byte offsets: the plugin reads each byte of
// a text form as one character (bytes 80h-FFh take two or three bytes of
// the buffer), so the scripts go from a byte of the file to a line and a
// character of the buffer, and back.
const char kOffsetFunctions[] =
    "function! FormOffset(l, c) abort\n"
    "  let n = 0\n"
    "  for i in range(1, a:l - 1)\n"
    "    let n += strchars(getline(i)) + 1\n"
    "  endfor\n"
    "  return n + charidx(getline(a:l), a:c - 1)\n"
    "endfunction\n"
    "function! GotoOffset(p) abort\n"
    "  let n = 0\n"
    "  let l = 1\n"
    "  while l < line('$') && n + strchars(getline(l)) + 1 <= a:p\n"
    "    let n += strchars(getline(l)) + 1\n"
    "    let l += 1\n"
    "  endwhile\n"
    "  let c = byteidx(getline(l), a:p - n)\n"
    "  call cursor(l, (c < 0 ? strlen(getline(l)) : c) + 1)\n"
    "endfunction\n";

// Runs vim on `script` (ex commands) in `dir`; the script writes what the
// test reads into result.txt.  Returns that file's lines.  `settings` go
// before the plugin is turned on (let g:mirzel_cp437 = 0).
inline std::vector<std::string> runVim(const TempDir& dir, const std::string& script,
                                bool typicalVimrc, std::string* log,
                                const std::string& settings = "") {
  std::string prelude = "redir! > vim.log\n";
  if (typicalVimrc) prelude += kTypicalVimrc;
  prelude += settings + kOffsetFunctions;
  prelude += "filetype plugin on\nsyntax on\n";
  dir.write("script.vim", prelude + script + "\nredir END\nqa!\n");
  std::string command = "cd " + quoted(dir.path()) + " && HOME=" + quoted(dir.path()) + " " +
                        quoted(vimPath()) + " -Nu NONE -i NONE -es --cmd " +
                        quoted("set rtp^=" MIRZEL_VIM_PLUGIN) +
                        " -S script.vim </dev/null >vim.out 2>&1";
  int status = std::system(command.c_str());
  (void)status;
  if (log != nullptr) {
    *log = (dir.exists("vim.log") ? dir.read("vim.log") : std::string()) +
           (dir.exists("vim.out") ? dir.read("vim.out") : std::string());
  }
  std::vector<std::string> lines;
  if (!dir.exists("result.txt")) return lines;
  std::istringstream in(dir.read("result.txt"));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The text form that mirzel makes of `data` under `settings`; empty, with the
// run's failure reported, when it makes none.
inline std::string formMadeOf(const std::string& data, std::vector<std::string> settings = {}) {
  TempDir encode;
  encode.write("DATA.BIN", data);
  settings.push_back("FDATA.BIN");
  RunResult r = runWithoutTerminal(settings, encode.path());
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  return encode.exists("DATA.FFF") ? encode.read("DATA.FFF") : std::string();
}

}  // namespace mirzel_test

#endif
