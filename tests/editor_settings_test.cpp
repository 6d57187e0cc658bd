// The settings that the README gives for editors and git, tried by the real
// programs on text forms that hold every byte value: contrib/editorconfig in
// vim with its EditorConfig plugin, contrib/gitattributes in git, and nano
// with -N.  Each must keep every byte but the edit, so that the form still
// decodes to the original with that edit; and without the setting, the same
// tool changes the form, so the setting is what keeps it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace {

const std::string kSource = MIRZEL_SOURCE_DIR;

std::string readSource(const std::string& path) {
  FILE* f = fopen((kSource + "/" + path).c_str(), "rb");
  std::string out;
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command in `dir`; its output (with standard error) and status.
int shell(const std::string& dir, const std::string& command, std::string* out = nullptr) {
  FILE* p = popen(("cd " + quoted(dir) + " && { " + command + "; } 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (out != nullptr) *out = text;
  return pclose(p);
}

bool installed(const std::string& path) { return shell("/", "test -e " + quoted(path)) == 0; }

// Every byte value, then lines as programs hold them: blanks before a CR LF,
// a raw LF, a lone CR, a NUL run and blanks at the very end.  "XYZZY" is
// what the edit overtypes.
std::string original() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "XYZZY says hello.  \r\nraw LF\nlone CR\rtabs\t\there";
  bytes += std::string(6, '\0');
  bytes += "the end   ";
  return bytes;
}

std::string edited(std::string bytes) {
  bytes.replace(bytes.find("XYZZY"), 5, "QWERT");
  return bytes;
}

// The hostile settings of a project's own files, which the snippets must
// take back for text forms.
const char kHostileEditorConfig[] =
    "root = true\n"
    "[*]\n"
    "charset = utf-8\n"
    "end_of_line = crlf\n"
    "insert_final_newline = true\n"
    "trim_trailing_whitespace = true\n"
    "indent_style = space\n"
    "indent_size = 4\n";
const char kHostileGitAttributes[] = "* text eol=crlf\n";

struct Form {
  const char* what;
  std::vector<std::string> options;  // besides F
  bool rawLineEnds;                  // holds a raw LF, a lone CR
};
// With ^^100 the control codes stand raw in the form (CR, LF and NUL among
// them), only 1Ah, 1Bh and the carat escaped.  The default form has CR LF
// line ends only, which a line-end conversion there and back keeps.
const std::vector<Form> kForms = {{"default settings", {}, false},
                                  {"raw control codes (^^100)", {"^^100"}, true}};

class EditorSettings : public MirzelTest {
 protected:
  // Makes ALL.FFF from ALL.BIN with `form`'s options and removes ALL.BIN.
  void makeForm(const Form& form) {
    dir.write("ALL.BIN", original());
    std::vector<std::string> args = {"Fall.bin"};
    args.insert(args.end(), form.options.begin(), form.options.end());
    RunResult r = runNoTty(args);
    ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
    ASSERT_EQ(std::remove(dir.pathOf("ALL.BIN").c_str()), 0);
  }

  // Whether `form` (a path under the test's directory) decodes to `expected`.
  ::testing::AssertionResult decodesTo(const std::string& form, const std::string& expected) {
    RunResult r = runNoTty({"F" + form});
    const bool made = dir.exists("ALL.BIN");
    const std::string bytes = made ? dir.read("ALL.BIN") : "";
    if (made) std::remove(dir.pathOf("ALL.BIN").c_str());
    if (!r.exited || r.exitCode != 0) {
      return ::testing::AssertionFailure() << "the form no longer decodes:\n" << r.describe();
    }
    if (bytes != expected) {
      return ::testing::AssertionFailure()
             << "the form decodes to other bytes: " << showBytes(bytes.substr(0, 400));
    }
    return ::testing::AssertionSuccess();
  }
};

// vim with the EditorConfig plugin, under a project's .editorconfig that sets
// everything a form must not have, overtypes XYZZY and writes the form.
TEST_F(EditorSettings, EditorConfigKeepsTheFormInVim) {
  const std::string plugin = "/usr/share/vim-editorconfig";
  if (!installed(plugin) || !installed("/usr/bin/editorconfig") || !installed("/usr/bin/vim"))
    GTEST_SKIP() << "vim, vim-editorconfig or editorconfig is not installed";
  const std::string snippet = readSource("contrib/editorconfig");
  ASSERT_FALSE(snippet.empty());
  // A vimrc as a user has it: Debian's defaults, the EditorConfig plugin.
  dir.write("vimrc", "set nocompatible\nsource $VIMRUNTIME/defaults.vim\nset rtp^=" + plugin + "\n");
  for (const Form& form : kForms) {
    for (bool withSnippet : {true, false}) {
      SCOPED_TRACE(std::string(form.what) + (withSnippet ? ", with" : ", without") + " the snippet");
      dir.write(".editorconfig", kHostileEditorConfig + (withSnippet ? "\n" + snippet : ""));
      makeForm(form);
      std::string log;
      const int status = shell(dir.path(),
                               "HOME=. vim -u vimrc -i NONE -es -c '%s/XYZZY/QWERT/' -c 'wq' "
                               "ALL.FFF </dev/null",
                               &log);
      EXPECT_EQ(status, 0) << log;
      if (withSnippet) {
        EXPECT_TRUE(decodesTo("all.fff", edited(original())));
      } else {
        EXPECT_FALSE(decodesTo("all.fff", edited(original())))
            << "vim kept the form without the snippet: the plugin did not act";
      }
      std::remove(dir.pathOf("ALL.FFF").c_str());
    }
  }
}

// git with core.autocrlf and a project's .gitattributes that makes every
// file text with CR LF: the form is committed, checked out in a clone, and
// an edit travels as a patch applied with --whitespace=fix.
TEST_F(EditorSettings, GitAttributesKeepTheFormInGit) {
  if (!installed("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
  const std::string snippet = readSource("contrib/gitattributes");
  ASSERT_FALSE(snippet.empty());
  const std::string git =
      "HOME=. GIT_CONFIG_NOSYSTEM=1 git -c core.autocrlf=true -c user.name=t -c user.email=t@t ";
  for (const Form& form : kForms) {
    for (bool withSnippet : {true, false}) {
      SCOPED_TRACE(std::string(form.what) + (withSnippet ? ", with" : ", without") + " the snippet");
      shell(dir.path(), "rm -rf repo clone ALL.FFF");
      makeForm(form);
      dir.write("repo/.gitattributes", kHostileGitAttributes + (withSnippet ? snippet : ""));
      std::string log;
      ASSERT_EQ(shell(dir.path(),
                      "mv ALL.FFF repo/ && cd repo && " + git + "init -q && " + git +
                          "add -A && " + git + "commit -qm form && cd .. && " + git +
                          "clone -q repo clone",
                      &log),
                0)
          << log;
      if (!withSnippet) {
        if (form.rawLineEnds) {
          EXPECT_FALSE(decodesTo("clone/all.fff", original())) << "git kept the form without the snippet";
        }
        continue;
      }
      EXPECT_TRUE(decodesTo("clone/all.fff", original()));
      // The edit as a patch: made in the clone, applied in the repository.
      ASSERT_EQ(shell(dir.path(),
                      "cd clone && sed -i 's/XYZZY/QWERT/' ALL.FFF && " + git +
                          "diff --binary >../edit.patch && cd ../repo && " + git +
                          "apply --whitespace=fix ../edit.patch",
                      &log),
                0)
          << log;
      EXPECT_TRUE(decodesTo("repo/all.fff", edited(original())));
    }
  }
}

// nano -N reads and writes the form as it is; without -N nano converts its
// CR LF line ends, and on writing makes every LF a CR LF (raw LFs too).
TEST_F(EditorSettings, NanoWithNoConvertKeepsTheForm) {
  if (!installed("/usr/bin/nano")) GTEST_SKIP() << "nano is not installed";
  for (const Form& form : kForms) {
    for (bool noConvert : {true, false}) {
      SCOPED_TRACE(std::string(form.what) + (noConvert ? ", nano -N" : ", nano"));
      makeForm(form);
      RunOptions options;
      options.binary = "/usr/bin/nano";
      options.argv0 = "nano";
      options.env.push_back("HOME=" + dir.path());
      options.env.push_back("LANG=C.UTF-8");
      std::vector<std::string> args = {"--ignorercfiles"};
      if (noConvert) args.push_back("-N");
      args.push_back("ALL.FFF");
      // Replace XYZZY by QWERT, write out, leave.
      RunResult r = run(args,
                        {whenWaiting("\x1c"), whenWaiting("XYZZY\r"), whenWaiting("QWERT\r"),
                         whenWaiting("y"), whenWaiting("\x0f"), whenWaiting("\r"),
                         whenWaiting("\x18")},
                        options);
      EXPECT_TRUE(r.exited && r.exitCode == 0) << r.describe();
      if (noConvert) {
        EXPECT_TRUE(decodesTo("all.fff", edited(original())));
      } else if (form.rawLineEnds) {
        EXPECT_FALSE(decodesTo("all.fff", edited(original()))) << "nano kept the form without -N";
      }
      std::remove(dir.pathOf("ALL.FFF").c_str());
    }
  }
}

}  // namespace
}  // namespace mirzel_test
