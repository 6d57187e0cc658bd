// vim on the screen of a real terminal: a tmux server of its own with one
// session, its screen read as text and keys sent to it.
#ifndef MIRZEL_TESTS_HARNESS_TMUX_VIM_H
#define MIRZEL_TESTS_HARNESS_TMUX_VIM_H

#include <unistd.h>

#include <string>

#include "harness/vim_session.h"
#include "support/shell_run.h"

namespace mirzel_test {

class TmuxVim {
 public:
  // The server at socket `socket` (a name of this run's own).
  explicit TmuxVim(const std::string& socket) : tmux_("tmux -L " + socket + " ") {}

  // vim in `dir` with its vimrc there and HOME there, `env` ("NAME=value ",
  // or nothing) before LANG=C.UTF-8, editing `file`, on a screen of
  // `columns` by `rows`.
  void start(const std::string& dir, int columns, int rows, const std::string& env,
             const std::string& file) const {
    run("new-session -d -s v -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " \"cd " +
        dir + " && env HOME=" + dir + " " + env + "LANG=C.UTF-8 " + vimPath() + " -u vimrc -i NONE " +
        file + "\"");
  }
  std::string screen() const { return run("capture-pane -p -t v"); }
  // The screen once it shows `text`, or after 5 seconds as it is then.
  std::string waitFor(const std::string& text) const {
    std::string s;
    for (int i = 0; i < 100; ++i) {
      s = screen();
      if (s.find(text) != std::string::npos) break;
      usleep(50000);
    }
    return s;
  }
  void keys(const std::string& keys) const { run("send-keys -t v " + keys); }
  // `keys` that end vim, then the server.
  void end(const std::string& keys) const {
    this->keys(keys);
    usleep(200000);
    run("kill-server");
  }

 private:
  std::string run(const std::string& words) const { return shell_run::commandOutput(tmux_ + words); }
  std::string tmux_;
};

}  // namespace mirzel_test

#endif
