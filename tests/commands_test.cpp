// The commands beside the conversion, as a user with nano, Notepad or a
// script meets them: forms damaged by the real tools through --check,
// --repair and the conversion back (with its hint on standard error);
// --strings, --find and --replace on a compiled program and a DOS program
// against the program's own decoding; runs killed in the middle of
// --repair and --replace (strace's fault injection: the program is
// static) leave the form as it was or whole and new.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "support/sample_forms.h"
#include "support/shell_run.h"

namespace mirzel_test {
namespace {

using sample_forms::byteText;
using sample_forms::textFor;

using shell_run::have;
using shell_run::shellIn;

// The original of most rows: the compiled program, then the DOS program.
std::string sampleData() {
  return sample_forms::fileBytes(MIRZEL_COMPILED_PROGRAM) + sample_forms::dosProgram();
}

class Commands : public MirzelTest {
 protected:
  // The text form of `data` as DATA.FFF, made by the program with `options`.
  std::string makeForm(const std::string& data, std::vector<std::string> options = {},
                       const std::string& name = "DATA.BIN") {
    dir.write(name, data);
    options.push_back("F" + name);
    RunResult r = runNoTty(options);
    EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
    const std::string made = name.substr(0, name.find('.')) + ".FFF";
    const std::string form = dir.read(made);
    std::remove(dir.pathOf(name).c_str());
    std::remove(dir.pathOf(made).c_str());
    return form;
  }

  // A form whose header line's check character is a blank, so that a
  // trimmer can strip it: the original's extension is changed until it is.
  std::string blankCheckForm(const std::string& data, std::string& extension) {
    const std::string letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int step = 0; step < 36 * 36; ++step) {
      extension = std::string(1, letters[step % 36]) + letters[step / 36] + "Z";
      const std::string form = makeForm(data, {}, "DATA." + extension);
      if (form[72] == ' ') return form;
    }
    return "";
  }

  RunResult command(const std::vector<std::string>& args) { return runNoTty(args); }
};

struct Damage {
  const char* name;
  const char* command;  // made by this on DATA.FFF
  const char* named;    // as the commands name it; empty: no damage they know
  bool reencodes;
};

const Damage kDamages[] = {
    {"dos2unix", "dos2unix -q -f DATA.FFF", "its CR LF became LF", false},
    {"sed_stripping_blanks", "sed -i 's/[[:space:]]*$//' DATA.FFF",
     "its CR LF became LF, the blanks at the end of its header line were stripped", false},
    {"iconv_from_latin1", "iconv -f latin1 -t utf-8 DATA.FFF > B && mv B DATA.FFF",
     "its bytes 80h-FFh were re-encoded as UTF-8 from Latin-1", true},
    {"byte_order_mark", "printf '\\357\\273\\277' > B && cat DATA.FFF >> B && mv B DATA.FFF",
     "a byte order mark was put in front of it", false},
    {"notepad_utf8_save",
     "iconv -f cp437 -t utf-8 DATA.FFF > B && printf '\\357\\273\\277' > DATA.FFF && cat B >> DATA.FFF",
     "a byte order mark was put in front of it, its bytes 80h-FFh were re-encoded as UTF-8 from code "
     "page 437",
     true},
    {"header_blanks_stripped", "sed -i '1s/ *\\r$/\\r/' DATA.FFF",
     "the blanks at the end of its header line were stripped", false},
    {"dos2unix_and_last_line_end", "dos2unix -q -f DATA.FFF && truncate -s -1 DATA.FFF",
     "its CR LF became LF, its last CR LF was lost", false},
};

// Each damage of the real tools: the conversion back fails with the screen
// it always had and a line on standard error that names the damage and
// --repair; --check names it with its line; --repair gives back the form
// as the program made it, keeping the damaged one as DATA.FFF.BAK.
TEST_F(Commands, DamageOfTheRealToolsIsNamedCheckedAndRepaired) {
  if (!have("dos2unix") || !have("iconv")) GTEST_SKIP() << "dos2unix or iconv is not installed";
  const std::string data = sampleData();
  std::string extension;
  const std::string form = blankCheckForm(data, extension);
  ASSERT_FALSE(form.empty());
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    dir.write("DATA.FFF", form);
    shellIn(dir.path(), damage.command);
    const std::string damaged = dir.read("DATA.FFF");
    ASSERT_NE(damaged, form) << "the tool changed nothing";

    // (a header line changed by the damage is asked about: yes, go on)
    RunResult decode = runNoTty({"FDATA.FFF"}, "y\n");
    EXPECT_TRUE(exitedWith(decode, 1)) << decode.describe();
    EXPECT_EQ(decode.stderrBytes, std::string("DATA.FFF looks changed by an editor: ") + damage.named +
                                      ".  mirzel --repair DATA.FFF undoes that.\n");
    std::remove(dir.pathOf("DATA." + extension).c_str());

    RunResult check = command({"--check", "DATA.FFF"});
    EXPECT_TRUE(exitedWith(check, 1)) << check.describe();
    EXPECT_NE(check.stdoutBytes.find("mirzel --repair DATA.FFF undoes that."), std::string::npos)
        << check.stdoutBytes;
    EXPECT_NE(check.stdoutBytes.find("damage: "), std::string::npos) << check.stdoutBytes;
    EXPECT_NE(check.stdoutBytes.find(" (line "), std::string::npos) << check.stdoutBytes;

    RunResult repair = command({"--repair", "data.fff"});
    EXPECT_TRUE(exitedWith(repair, 0)) << repair.describe();
    EXPECT_EQ(repair.stdoutBytes.substr(0, 20 + strlen(damage.named)),
              std::string("data.fff: repaired: ") + damage.named)
        << repair.stdoutBytes;
    EXPECT_TRUE(dir.read("DATA.FFF") == form) << "not the form as the program made it";
    EXPECT_TRUE(dir.read("DATA.FFF.BAK") == damaged);
    std::remove(dir.pathOf("DATA.FFF.BAK").c_str());

    RunResult again = command({"--check", "DATA.FFF"});
    EXPECT_TRUE(exitedWith(again, 0)) << again.describe();
    decode = command({"FDATA.FFF"});
    EXPECT_TRUE(exitedWith(decode, 0)) << decode.describe();
    EXPECT_EQ(decode.stderrBytes, "");
    EXPECT_TRUE(dir.read("DATA." + extension) == data);
    std::remove(dir.pathOf("DATA." + extension).c_str());
  }
}

// In a log of both streams the hint comes after the screen, which is held
// to the end of the run when it goes to a file.
TEST_F(Commands, HintFollowsTheScreenInALogOfBothStreams) {
  if (!have("dos2unix")) GTEST_SKIP() << "dos2unix is not installed";
  dir.write("DATA.FFF", makeForm(sampleData()));
  shellIn(dir.path(), "dos2unix -q -f DATA.FFF");
  int status = 0;
  shellIn(dir.path(), mirzelCommand() + " FDATA.FFF > log.txt 2>&1", &status);
  EXPECT_EQ(status, 1);
  const std::string log = dir.read("log.txt");
  const std::string end = "but was not it.\r\nDATA.FFF looks changed by an editor: its CR LF became LF.  "
                          "mirzel --repair DATA.FFF undoes that.\n";
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(log.substr(log.size() - end.size()), end);
}

// nano without -N writes every line with CR LF: a data LF that stood alone
// (control limit 0 keeps it raw) gains a CR.  No damage that can be undone:
// the hint gives the length, --check with the original beside it shows the
// place, --repair refuses and changes nothing.
TEST_F(Commands, NanoWithoutNoConvertIsShownWhereItAddedAByte) {
  if (!have("nano") || !have("script")) GTEST_SKIP() << "nano or script is not installed";
  const std::string data("one\r\ntwo\nthree\r\n", 16);
  const std::string form = makeForm(data, {"^^0"}, "T.TXT");
  dir.write("T.FFF", form);
  shellIn(dir.path(), "(sleep 1; printf '\\017'; sleep 0.5; printf '\\r'; sleep 0.5; printf '\\030') | "
                      "TERM=xterm script -qc 'nano -R T.FFF' /dev/null >/dev/null");
  const std::string saved = dir.read("T.FFF");
  ASSERT_EQ(saved.size(), form.size() + 1) << "nano did not add the CR";
  RunResult decode = command({"FT.FFF"});
  EXPECT_TRUE(exitedWith(decode, 1));
  EXPECT_EQ(decode.stderrBytes,
            "the body stands for 17 bytes, 1 more than recorded.  mirzel --check T.FFF shows where.\n");
  dir.write("T.TXT", data);
  RunResult check = command({"--check", "T.FFF"});
  EXPECT_TRUE(exitedWith(check, 1));
  EXPECT_NE(check.stdoutBytes.find("body: stands for 17 bytes, 1 more than recorded\n"), std::string::npos)
      << check.stdoutBytes;
  EXPECT_NE(check.stdoutBytes.find("byte 8 (8h), line 4, column 4: \"\" in T.TXT, \"\\x0D\" in the form\n"),
            std::string::npos)
      << check.stdoutBytes;
  RunResult repair = command({"--repair", "T.FFF"});
  EXPECT_TRUE(exitedWith(repair, 1));
  EXPECT_EQ(repair.stderrBytes, "T.FFF: no damage that mirzel knows: mirzel --check T.FFF shows what fails\n");
  EXPECT_TRUE(dir.read("T.FFF") == saved);
  EXPECT_FALSE(dir.exists("T.FFF.BAK"));
}

// --check of a sound form beside its original, and of one with a message
// overtyped: the header line's record, the body, each changed run.
TEST_F(Commands, CheckShowsTheRecordTheBodyAndTheChangedRuns) {
  const std::string data = sampleData();
  const std::string form = makeForm(data);
  dir.write("DATA.FFF", form);
  dir.write("DATA.BIN", data);
  RunResult r = command({"--check", "DATA.FFF"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  const std::string size = byteText(data.size()).substr(0, byteText(data.size()).find(' '));
  EXPECT_EQ(r.stdoutBytes.substr(0, 39 + size.size()), "recorded: " + size + " bytes, extension BIN, dated ")
      << r.stdoutBytes;
  EXPECT_NE(r.stdoutBytes.find("body: " + size + " bytes, the recorded length\n"), std::string::npos);
  EXPECT_NE(r.stdoutBytes.find("DATA.BIN holds the same bytes as the form stands for\n"), std::string::npos);

  std::string edited = form;
  const size_t at = edited.find("introuvable");
  ASSERT_NE(at, std::string::npos);
  edited.replace(at, 5, "INTRO");
  dir.write("DATA.FFF", edited);
  r = command({"--check", "DATA.FFF"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  const size_t offset = data.find("introuvable");
  EXPECT_NE(r.stdoutBytes.find("byte " + byteText(offset) + ", line "), std::string::npos) << r.stdoutBytes;
  EXPECT_NE(r.stdoutBytes.find(": \"intro\" in DATA.BIN, \"INTRO\" in the form\n"), std::string::npos)
      << r.stdoutBytes;
  EXPECT_NE(r.stdoutBytes.find("DATA.BIN differs from what the form stands for in 1 place\n"),
            std::string::npos);
}

class CommandsOnSettings : public Commands,
                           public ::testing::WithParamInterface<std::vector<std::string>> {};

// --strings lists the runs that `strings` finds in the original, --find
// every place of every string of six or more characters, against the
// decoding, whatever the form's settings.
TEST_P(CommandsOnSettings, StringsAndFindAgreeWithTheOriginal) {
  const std::string data = sampleData();
  const std::string form = makeForm(data, GetParam());
  dir.write("DATA.FFF", form);
  RunResult r = command({"--strings", "DATA.FFF"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  std::string expected;
  for (size_t i = 0; i < data.size();) {
    auto isString = [&](size_t k) {
      const unsigned char b = static_cast<unsigned char>(data[k]);
      return b == 9 || (b >= 0x20 && b <= 0x7E);
    };
    size_t j = i;
    while (j < data.size() && isString(j)) ++j;
    if (j - i >= 4) {
      char offset[32];
      snprintf(offset, sizeof offset, "%8zXh", i % 0x100000000u);
      expected += std::string(offset) + " " + textFor(data.substr(i, j - i)) + "\n";
    }
    i = j == i ? i + 1 : j;
  }
  std::string listed;  // offset and text of each line, without length and spare
  for (size_t at = 0; at < r.stdoutBytes.size();) {
    const size_t end = r.stdoutBytes.find('\n', at);
    const std::string line = r.stdoutBytes.substr(at, end - at);
    listed += line.substr(0, 9) + " " + line.substr(25) + "\n";
    at = end + 1;
  }
  EXPECT_EQ(listed, expected);
  // the DOS program's message with its spare bytes after it: of its 6
  // NULs the first ends it, and the blanks after them begin "  Fin"
  EXPECT_NE(r.stdoutBytes.find("     13      5  $Disque plein\n"), std::string::npos) << r.stdoutBytes;
  EXPECT_NE(r.stdoutBytes.find("     42      4  $Appuyez sur une touche pour continuer...$\n"),
            std::string::npos);

  int checked = 0;
  for (const std::string& s : sample_forms::printableStrings(data)) {
    if (++checked % 3 != 0 && s.size() < 30) continue;  // a third of the short ones, all long ones
    RunResult f = command({"--find", "DATA.FFF", textFor(s)});
    EXPECT_TRUE(exitedWith(f, 0)) << s;
    std::string places;
    for (const std::string& line : std::vector<std::string>{f.stdoutBytes}) places = line;
    std::string offsets;
    for (size_t at : sample_forms::placesOf(data, s)) offsets += "byte " + byteText(at) + ",";
    std::string found;
    for (size_t at = 0; at < places.size();) {
      const size_t comma = places.find(", line", at);
      found += places.substr(at, comma - at) + ",";
      at = places.find('\n', at) + 1;
    }
    EXPECT_EQ(found, offsets) << textFor(s);
  }
  // bytes 80h-FFh and control bytes, given as \xHH
  const std::string dosText = "v\x82rifiez le nom.\r\n$";
  RunResult f = command({"--find", "DATA.FFF", textFor(dosText)});
  EXPECT_TRUE(exitedWith(f, 0));
  EXPECT_EQ(f.stdoutBytes.substr(0, f.stdoutBytes.find(',', f.stdoutBytes.find(')'))),
            "byte " + byteText(data.find(dosText)));
  RunResult none = command({"--find", "DATA.FFF", "no such text anywhere"});
  EXPECT_TRUE(exitedWith(none, 1));
  EXPECT_EQ(none.stderrBytes, "DATA.FFF: not found: no such text anywhere\n");
}

// --replace changes the one place, keeping the original's length, and the
// decoding holds the new text and every other byte as it was.
TEST_P(CommandsOnSettings, ReplaceKeepsEveryOtherByte) {
  const std::string data = sampleData();
  const std::string form = makeForm(data, GetParam());
  struct Row {
    std::vector<std::string> args;
    int exitCode;
    std::string from, to;  // the original's bytes before and after, at `from`'s place
    std::string said;      // the start of standard output, or of standard error on failure
  };
  const std::string appuyez = "Appuyez sur une touche pour continuer...$";
  const std::vector<Row> rows = {
      {{"Appuyez sur une touche", "Une touche"}, 0, appuyez,
       "Une touche pour continuer...            $", "DATA.FFF: replaced at byte "},
      {{"Appuyez sur une touche", "Une touche", "--nul"}, 0, appuyez + std::string(4, '\0'),
       "Une touche pour continuer...$" + std::string(16, '\0'), "DATA.FFF: replaced at byte "},
      {{"Appuyez sur une touche pour continuer...", "Appuyez sur une touche pour continuer, svp"}, 0,
       appuyez + std::string(4, '\0'), "Appuyez sur une touche pour continuer, svp$", ""},
      {{"Appuyez", "Appuyez donc sur la touche qui vous plaira"}, 1, appuyez, appuyez,
       "no room: \"Appuyez donc sur la touche qui vous plaira\" is 35 bytes longer than \"Appuyez\", "
       "and the string has 4 spare bytes after it\n"},
      {{"Men\\xA3", "Menu"}, 0, "Men\xA3 principal", "Menu principal", ""},
      {{"Disque plein", "Disk full"}, 0, std::string("Disque plein\0\0\0\0\0\0  Fin", 21),
       std::string("Disk full   \0\0\0\0\0\0  Fin", 21), ""},
      {{"nom.\\x0D\\x0A$", "nom!"}, 1, "", "", "\"nom.\\x0D\\x0A$\" holds the end of its string"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0] + " -> " + row.args[1]);
    dir.write("DATA.FFF", form);
    std::vector<std::string> args = {"--replace", "DATA.FFF"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    RunResult r = command(args);
    EXPECT_TRUE(exitedWith(r, row.exitCode)) << r.describe();
    const std::string& said = row.exitCode == 0 ? r.stdoutBytes : r.stderrBytes;
    EXPECT_EQ(said.substr(0, row.said.size()), row.said);
    if (row.exitCode != 0) {
      EXPECT_TRUE(dir.read("DATA.FFF") == form) << "changed though refused";
      EXPECT_FALSE(dir.exists("DATA.FFF.BAK"));
      continue;
    }
    EXPECT_TRUE(dir.read("DATA.FFF.BAK") == form);
    std::remove(dir.pathOf("DATA.FFF.BAK").c_str());
    RunResult decode = command({"FDATA.FFF"});
    ASSERT_TRUE(exitedWith(decode, 0)) << decode.describe();
    std::string expected = data;
    const size_t at = data.find(row.from);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, row.to.size(), row.to);
    EXPECT_TRUE(dir.read("DATA.BIN") == expected) << "other bytes moved or changed";
    std::remove(dir.pathOf("DATA.BIN").c_str());
  }
}

const std::vector<std::vector<std::string>> kSettings = {
    {}, {"+", "^^31"}, {"L0"}, {"^~", "+!", "#%"}};

std::string settingName(const ::testing::TestParamInfo<std::vector<std::string>>& info) {
  static const char* const names[] = {"default", "extended_control_31", "no_line_breaks",
                                      "other_characters"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Forms, CommandsOnSettings, ::testing::ValuesIn(kSettings), settingName);

// Where OLD stands more than once the places are named and --at chooses;
// an offset is decimal, 1267h or 0x1267.
TEST_F(Commands, SeveralPlacesAreNamedAndAtChoosesOne) {
  const std::string data = std::string("\x01Hello world\0\0\0\x02Hello there\0\0\x03", 30);
  const std::string form = makeForm(data);
  dir.write("DATA.FFF", form);
  RunResult r = command({"--replace", "DATA.FFF", "Hello", "Howdy"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.stderrBytes,
            "DATA.FFF: \"Hello\" stands at 2 places (byte 1 (1h), byte 16 (10h)): choose one with --at "
            "OFFSET\n");
  for (const char* offset : {"16", "10h", "0x10"}) {
    dir.write("DATA.FFF", form);
    std::remove(dir.pathOf("DATA.FFF.BAK").c_str());
    r = command({"--replace", "DATA.FFF", "Hello", "Howdy", "--at", offset});
    EXPECT_TRUE(exitedWith(r, 0)) << offset << r.describe();
    EXPECT_EQ(r.stdoutBytes,
              "DATA.FFF: replaced at byte 16 (10h)\n  was: Hello there\\x00\n  now: Howdy there\\x00\n"
              "DATA.FFF.BAK keeps it as it was\n")
        << offset;
  }
  dir.write("DATA.FFF", form);
  std::remove(dir.pathOf("DATA.FFF.BAK").c_str());
  r = command({"--replace", "DATA.FFF", "Hello", "Howdy", "--at", "2"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.stderrBytes, "DATA.FFF: \"Hello\" does not stand at byte 2 (2h) (it stands at byte 1 (1h), "
                           "byte 16 (10h))\n");
  r = command({"--replace", "DATA.FFF", "Hello", "Howdy", "--at", "12x"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.stderrBytes, "not an offset: 12x (give 4711, 1267h or 0x1267)\n");
  // a name found as F finds it: whatever its case
  r = command({"--find", "data.fff", "there"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(r.stdoutBytes, "byte 22 (16h), line 2, column 28\n");
}

// Wrong command lines and files that are no forms: a message and exit 1.
TEST_F(Commands, WrongArgumentsAndFilesAreRefused) {
  dir.write("PLAIN.TXT", "just some text, no form\r\n");
  struct Row {
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {{"--check"}, "--check takes: mirzel --check FORM\n"},
      {{"--find", "X.FFF"}, "--find takes: mirzel --find FORM TEXT\n"},
      {{"--replace", "X.FFF", "a"}, "--replace takes: mirzel --replace FORM OLD NEW [--at OFFSET] [--nul]\n"},
      {{"--check", "A", "B"}, "--check takes: mirzel --check FORM\n"},
      {{"--find", "X.FFF", ""}, "nothing given for TEXT: give its bytes, \\xHH for a byte in hexadecimal\n"},
      {{"--replace", "X.FFF", "", "b"}, "nothing given for OLD: give its bytes, \\xHH for a byte in hexadecimal\n"},
      {{"--replace", "X.FFF", "a", "b", "--all"}, "--all: not known here (after NEW: --at OFFSET, --nul)\n"},
      {{"--check", "NONE.FFF"}, "NONE.FFF: The file cannot be found.\n"},
      {{"--check", "NODIR/X.FFF"}, "NODIR/X.FFF: The subdirectory path specified does not exist.\n"},
      {{"--check", "PLAIN.TXT"}, "PLAIN.TXT is no text form: it does not begin with a header line\n"},
      {{"--find", "PLAIN.TXT", "text"}, "PLAIN.TXT is no text form: it does not begin with a header line\n"},
      {{"--repair", "PLAIN.TXT"}, "PLAIN.TXT: no damage that mirzel knows: mirzel --check PLAIN.TXT shows what fails\n"},
  };
  for (const Row& row : rows) {
    RunResult r = command(row.args);
    EXPECT_TRUE(exitedWith(r, 1)) << row.args[0] << r.describe();
    EXPECT_EQ(r.stderrBytes, row.error) << row.args[0];
    EXPECT_EQ(r.stdoutBytes, "") << row.args[0];
  }
  // --strings takes any file
  RunResult r = command({"--strings", "PLAIN.TXT"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(r.stdoutBytes, "       0h     23      0  just some text, no form\n");
}

// The in-place replacement: a .BAK that is taken refuses the run with
// nothing changed; the form keeps its mode; the .BAK is a hard link to the
// form as it was.
TEST_F(Commands, ReplacingInPlaceKeepsTheOldFormAndTheMode) {
  const std::string form = makeForm(std::string("\x01Hello world\0\0\0\x02", 16));
  dir.write("DATA.FFF", form);
  ASSERT_EQ(chmod(dir.pathOf("DATA.FFF").c_str(), 0640), 0);
  struct stat before;
  ASSERT_EQ(stat(dir.pathOf("DATA.FFF").c_str(), &before), 0);
  dir.write("DATA.FFF.BAK", "mine");
  RunResult r = command({"--replace", "DATA.FFF", "world", "there"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.stderrBytes, "DATA.FFF.BAK is there already: nothing was changed (move it away first)\n");
  EXPECT_TRUE(dir.read("DATA.FFF") == form);
  EXPECT_EQ(dir.read("DATA.FFF.BAK"), "mine");
  std::remove(dir.pathOf("DATA.FFF.BAK").c_str());
  r = command({"--replace", "DATA.FFF", "world", "there"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  struct stat after, backup;
  ASSERT_EQ(stat(dir.pathOf("DATA.FFF").c_str(), &after), 0);
  ASSERT_EQ(stat(dir.pathOf("DATA.FFF.BAK").c_str(), &backup), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(backup.st_ino, before.st_ino) << "the .BAK is the old form itself";
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_TRUE(dir.read("DATA.FFF.BAK") == form);
  EXPECT_NE(dir.read("DATA.FFF").find("there"), std::string::npos);
  // no temporary file is left
  EXPECT_EQ(shellIn(dir.path(), "ls -A | grep -c mirzel-"), "0\n");
}

// A run killed at a step of the replacement: before the rename the form is
// as it was, after it whole and new; never anything between.
TEST_F(Commands, KilledRunsLeaveTheFormAsItWasOrWholeAndNew) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  if (!mirzelLauncher().empty()) GTEST_SKIP() << "the program runs through a launcher: strace would trace it";
  const std::string data = sampleData();
  const std::string form = makeForm(data);
  dir.write("SOUND.FFF", form);
  shellIn(dir.path(), "cp SOUND.FFF DAMAGED.FFF && dos2unix -q -f DAMAGED.FFF");
  const std::string damaged = dir.read("DAMAGED.FFF");
  std::string replaced;
  {
    dir.write("DATA.FFF", form);
    RunResult r = command({"--replace", "DATA.FFF", "Appuyez", "Pressez"});
    ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
    replaced = dir.read("DATA.FFF");
  }
  struct Run {
    const char* name;
    std::vector<std::string> args;
    std::string old, now;
  } runs[] = {
      {"repair", {"--repair", "DATA.FFF"}, damaged, form},
      {"replace", {"--replace", "DATA.FFF", "Appuyez", "Pressez"}, form, replaced},
  };
  const char* const faults[] = {"link:signal=KILL", "write:signal=KILL:when=1", "write:signal=KILL:when=3",
                                "fchmod:signal=KILL", "fsync:signal=KILL", "rename:signal=KILL",
                                "fsync:signal=KILL:when=2"};
  const std::string binary = mirzelBinary();
  for (const Run& run : runs) {
    for (const char* fault : faults) {
      SCOPED_TRACE(std::string(run.name) + " " + fault);
      shellIn(dir.path(), "rm -f DATA.FFF DATA.FFF.BAK .mirzel-*");
      dir.write("DATA.FFF", run.old);
      std::string command = "strace -f -o /dev/null -e inject=" + std::string(fault) + " '" +
                            binary + "'";
      for (const std::string& a : run.args) command += " '" + a + "'";
      int status = 0;
      shellIn(dir.path(), command + " >/dev/null", &status);
      const std::string now = dir.read("DATA.FFF");
      const bool isOld = now == run.old, isNew = now == run.now;
      EXPECT_TRUE(isOld || isNew) << "the form is neither as it was nor whole and new: " << now.size()
                                  << " bytes";
      if (std::string(fault).find("rename") == 0) {
        EXPECT_TRUE(isOld) << "killed before the rename";
      }
    }
  }
}

}  // namespace
}  // namespace mirzel_test
