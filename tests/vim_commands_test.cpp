// The vim plugin's commands in a real vim, over text forms made by the real
// program with the settings of the text form's variety (default, `+ ^^31`,
// `L0`, `^~ +! #%`), with code page 437 glyphs on and off: :MirzelFind finds
// every string of a compiled program and of a DOS program where the original
// holds it, :MirzelGoto and :MirzelRoom agree with the program's decoding,
// :MirzelReplace keeps every other byte of the original, :MirzelRepair undoes
// the damage made by the real tools (dos2unix, iconv, vim without the
// plugin, a byte order mark), typed DOS characters go in as their byte, and
// packed programs are named.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "harness/tmux_vim.h"
#include "harness/vim_session.h"
#include "support/sample_forms.h"
#include "support/shell_run.h"
#include "support/text_form_model.h"

using namespace mirzel_test;

namespace {

// `name` becomes part of the test's name in both suites below, so it may hold only letters, digits
// and underscores and must differ from the other names. `options` go to the program as they stand,
// before the argument that names the file.
struct Setting {
  const char* name;
  std::vector<std::string> options;
};

// The repair test tells extended conversion by the exact options "+" and "+!". A new setting that
// turns it on in another spelling, such as "+" with a number, must be added to that check too, or
// damage to raw bytes 80h-FFh is tried where the form holds none.
const Setting kSettings[] = {
    {"default", {}},
    {"extended_control_31", {"+", "^^31"}},
    {"no_line_breaks", {"L0"}},
    {"other_characters", {"^~", "+!", "#%"}},
};

using sample_forms::fileBytes;
using sample_forms::textFor;

// The exit code is dropped. The tests use this with `command -v`, where empty output means that
// the tool is not installed.
std::string shell(const std::string& command) { return shell_run::commandOutput(command); }

std::string dosProgram() { return sample_forms::dosProgramWithoutSpareBytes(); }

// Strings of 6 or more bytes that begin with bytes 80h-FFh or hold the carat
// character or control bytes, each twice in the original.
const char* const kSpecialStrings[] = {
    "\x82l\x8Ave du cours",
    "\xC9\xCD\xCD\xCD\xBB box",
    "carat ^ in ^^ text",
    "tab\there and \x01\x02 controls",
    "\x1A\x1B escapes always",
    "\x0D\x0A line end inside",
    "\xDE\x9E\x5E\x8A tricky",
    "\x1E\x1E\x1E after a run",
    "\xFF\xA0\x80 at the top",
    "tilde ~ and ~2 and ! %",
};

// The compiled program, the DOS program and the special strings.
std::string findOriginal() {
  // The order fixes the offsets: the DOS program and the special strings stand after the compiled
  // program, so where they begin depends on its size. The tests therefore work out every place
  // with find and spell out none.
  std::string data = fileBytes(MIRZEL_COMPILED_PROGRAM);
  data += dosProgram();
  // Two rounds give each special string a second place, so that `n` has somewhere else to go and
  // `N` a way back.
  for (int round = 0; round < 2; ++round) {
    // The control byte before and the NUL after keep neighbours from joining into one printable
    // run. The strings are read as C strings, so one that held a NUL would be cut there.
    for (const char* s : kSpecialStrings) data += std::string("\x05", 1) + s + std::string(1, '\0');
  }
  return data;
}

using sample_forms::printableStrings;

// Googletest finds this by the argument's type and uses it to print the parameter in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

// With `cp437` false the test puts `let g:mirzel_cp437 = 0` in front of the plugin's work. With
// true it sets nothing, so those cases also check that the glyphs are on by default.
struct FindCase {
  Setting setting;
  bool cp437;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.setting.name << (c.cp437 ? " cp437" : " latin1");
}

class VimFindTest : public ::testing::TestWithParam<FindCase> {};

// The expected places come from std::string::find on the original, the actual ones from
// mirzel#offset_at at the cursor. The script writes the file encoding first, then three numbers
// for each text: the place found (-1 for none), the place after `n`, and the place after `N` (both
// -2 where these were not tried, which is four texts in five).
TEST_P(VimFindTest, EveryStringIsFoundWhereTheOriginalHoldsIt) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const FindCase& c = GetParam();
  const std::string data = findOriginal();
  const std::string form = formMadeOf(data, c.setting.options);
  ASSERT_FALSE(form.empty());
  // These are the runs of 6 or more printable bytes, once each. The special strings added next
  // would not all come out of this, since a run ends at a control byte or at a byte from 7Fh up.
  std::vector<std::string> strings = printableStrings(data);
  for (const char* s : kSpecialStrings) strings.push_back(s);
  const std::string dos = dosProgram();
  // The DOS program's header is 32 bytes and its code 20, so its first message begins at offset
  // 52, and 22 bytes of it are "Fichier introuvable: v", up to the byte 82h. The 12 bytes from C9h
  // run over a CR LF into the next line of the box, as far as "Me".
  for (const std::string& s : {dos.substr(32 + 20, 22), dos.substr(dos.find('\xC9'), 12),
                               std::string("\x82rifiez le nom.\r\n$")}) {
    strings.push_back(s);
  }
  // in the order of the places where they stand: each search goes on from
  // the match before it, and must find the next place of its own text
  std::sort(strings.begin(), strings.end(), [&data](const std::string& a, const std::string& b) {
    // Two different texts can first stand at the same place only when one is the beginning of the
    // other; comparing the texts then settles the order. Equal texts always end up side by side,
    // which the removal of duplicates below needs.
    return data.find(a) < data.find(b) || (data.find(a) == data.find(b) && a < b);
  });
  strings.erase(std::unique(strings.begin(), strings.end()), strings.end());
  // each line: 1 where the search begins where the one before it began
  // (the two texts begin at one place), then the text
  std::string texts;
  for (size_t i = 0; i < strings.size(); ++i) {
    // A search looks only after the cursor. If this text were searched from the match before it,
    // which begins at this very place, it would miss it and go on to a later one; the flag makes
    // the script start again from where that earlier search began.
    const bool tie = i > 0 && data.find(strings[i]) == data.find(strings[i - 1]);
    // Texts with an odd index have the bytes 82h and 8Ah written as the characters é and è, the
    // others as \x82 and \x8A, so both spellings are searched for. CR and LF come out as \x0D and
    // \x0A, which keeps each text on one line of the file.
    texts += std::string(tie ? "1 " : "0 ") + textFor(strings[i], i % 2 == 1) + "\n";
  }
  TempDir d;
  d.write("DATA.FFF", form);
  // The script reads one text per line and cuts off the two characters of the flag. Texts 5, 102,
  // 199 and so on go through :MirzelFind instead of the function, except those that begin with a
  // blank, because a command's argument loses its leading blanks.
  d.write("texts.txt", texts);
  // the last few through the command itself
  const std::string script =
      "let texts = readfile('texts.txt')\n"
      "edit DATA.FFF\n"
      "let out = ['fileencoding ' . &fileencoding]\n"
      "let from = [0, 1, 1, 0]\n"
      "let start = from\n"
      "for i in range(len(texts))\n"
      "  let start = texts[i][0] == '1' ? start : from\n"
      "  let texts[i] = texts[i][2:]\n"
      "  call setpos('.', start)\n"
      "  if i % 97 == 5 && texts[i] !~ '^\\s'\n"
      "    execute 'MirzelFind ' . texts[i]\n"
      "    let p = [line('.') > 1 ? 1 : 0]\n"
      "  else\n"
      "    let p = mirzel#find(texts[i])\n"
      "  endif\n"
      "  let o = p[0] ? mirzel#offset_at(line('.'), col('.')) : -1\n"
      "  let from = getpos('.')\n"
      "  let n = -2\n"
      "  let back = -2\n"
      "  if i % 5 == 0 && p[0]\n"
      "    normal! n\n"
      "    let n = mirzel#offset_at(line('.'), col('.'))\n"
      "    normal! N\n"
      "    let back = mirzel#offset_at(line('.'), col('.'))\n"
      "  endif\n"
      "  call add(out, o . ' ' . n . ' ' . back)\n"
      "endfor\n"
      "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines =
      runVim(d, script, false, &log, c.cp437 ? "" : "let g:mirzel_cp437 = 0\n");
  // One line more than there are texts, for the file encoding. Without this check the loop below
  // would read past the end when the script stopped early.
  ASSERT_EQ(lines.size(), strings.size() + 1) << log;
  EXPECT_EQ(lines[0], std::string("fileencoding ") + (c.cp437 ? "cp437" : "latin1"));
  // These two follow the script's `start` and `from` as offsets in the original. -1 stands for the
  // cursor on the header line, before byte 0.
  long start = -1;
  long before = -1;
  for (size_t i = 0; i < strings.size(); ++i) {
    // For example, after a match at 100 that was searched from 40, a text that first stands
    // elsewhere is searched from 101 on. One that also first stands at 100 keeps 40 as its start,
    // is searched from 41 on and is found at 100.
    if (i == 0 || data.find(strings[i]) != data.find(strings[i - 1])) start = before;
    size_t first = data.find(strings[i], static_cast<size_t>(start + 1));
    if (first == std::string::npos) first = data.find(strings[i]);  // 'wrapscan'
    before = static_cast<long>(first);
    // A text that stands only once is its own next match: the search wraps round and `n` comes
    // back to the same place.
    size_t next = data.find(strings[i], first + 1);
    if (next == std::string::npos) next = data.find(strings[i]);  // 'wrapscan'
    std::istringstream in(lines[i + 1]);
    long found = 0, again = 0, back = 0;
    in >> found >> again >> back;
    EXPECT_EQ(found, static_cast<long>(first)) << "text " << textFor(strings[i], i % 2 == 1);
    // -2 means that `n` and `N` were not tried for this text. Where they were, `N` must lead from
    // the next match back to the first one.
    if (again != -2) {
      EXPECT_EQ(again, static_cast<long>(next)) << "n after " << textFor(strings[i]);
      EXPECT_EQ(back, static_cast<long>(first)) << "N after n after " << textFor(strings[i]);
    }
  }
}

// Each setting comes once with the glyphs and once without, so the four settings make eight cases.
std::vector<FindCase> findCases() {
  std::vector<FindCase> out;
  for (const Setting& s : kSettings) {
    out.push_back({s, true});
    out.push_back({s, false});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Forms, VimFindTest, ::testing::ValuesIn(findCases()),
                         [](const ::testing::TestParamInfo<FindCase>& info) {
                           // Googletest wants test names that are unique and made of letters,
                           // digits and underscores; the suffix keeps the two cases of one setting
                           // apart.
                           return std::string(info.param.setting.name) +
                                  (info.param.cp437 ? "_cp437" : "_latin1");
                         });

// What the program makes of a text form: {exit code, the result's bytes}.
struct Decoded {
  // -1 where the program did not exit by itself, so a comparison with 0 covers that as well.
  int exitCode;
  // Empty both when the result is empty and when no file was made; only the exit code tells these
  // apart.
  std::string bytes;
  std::string output;
};

// Each call works in a new directory, so a result found there can only come from this run.
// `ignoreLength` adds the option `--`, which programOffset needs: a form cut short no longer holds
// the number of bytes that its header records.
Decoded decodeForm(const std::string& form, bool ignoreLength = false) {
  TempDir d;
  d.write("FORM.FFF", form);
  std::vector<std::string> args;
  if (ignoreLength) args.push_back("--");
  args.push_back("FFORM.FFF");
  RunResult r = runWithoutTerminal(args, d.path());
  Decoded out{r.exited ? r.exitCode : -1, "", r.transcript};
  // The extension stands at offsets 36 to 38 of the header line. The size is checked first because
  // substr throws when it starts past the end of the text.
  const std::string ext = form.size() >= 39 ? form.substr(36, 3) : "";
  // The extension is filled up with NULs, so the name ends at the first one: "BIN" gives FORM.BIN,
  // and "A" with two NULs gives FORM.A.
  const std::string name = "FORM." + ext.substr(0, ext.find('\0'));
  if (d.exists(name)) out.bytes = d.read(name);
  return out;
}

// The byte of the original whose element begins at text-form offset x, by the
// program: the length of what it decodes of the text before x.
long programOffset(const std::string& form, size_t x) {
  // In the body "A^@^M", for example, the element ^M begins 3 bytes in. The text before it decodes
  // to the two bytes A and NUL, so the offset is 2.
  Decoded d = decodeForm(form.substr(0, x), true);
  return d.exitCode == 0 ? static_cast<long>(d.bytes.size()) : -1;
}

// The tests for going to a byte, for room, for replacing and for repair each run once per setting.
// Except for repair, which needs a special header line, they make their form of roomOriginal()
// with formMadeOf.
class VimSettingTest : public ::testing::TestWithParam<Setting> {};

// An original of the shapes the commands meet: strings with and without
// spare bytes, escapes of every kind between them.
std::string roomOriginal() {
  std::string data;
  // Byte b stands at offset b here, so in the goto test the offsets 13, 26, 27, 94 and C1h are
  // also the values CR, 1Ah, 1Bh, the carat character and C1h. Anything put in front of this loop
  // would break that.
  for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
  data += std::string("\x01", 1) + "Press any key$" + std::string(5, '\0') + "\x01";
  // The length 24 includes the NUL that ends the literal itself. Of the four NULs after "C string"
  // the first ends the string and the other three are its spare bytes; the two blanks after them
  // belong to the next string.
  data += std::string("C string\0\0\0\0  next one\0", 24) + "\x02";
  data += "two lines\r\nof text\r\n$   \x01";
  data += "no room here$X\x03";
  data += "ends at a control\x04";
  data += "Men\xA3 principal$" + std::string(6, '\0') + "\x05";
  // DEh and 9Eh are the carat character 5Eh and the control byte 1Eh with the top bit set, and a
  // real carat character stands between them. With extended conversion on, their elements look
  // much like one another.
  data += "tricky \xDE^\x9E\x8D end$" + std::string(2, '\0') + "\x06";
  for (int b = 255; b >= 0; --b) data += static_cast<char>(b);
  return data;
}

TEST_P(VimSettingTest, GoToPutsTheCursorOnTheElementOfThatByte) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string data = roomOriginal();
  const std::string form = formMadeOf(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  const long size = static_cast<long>(data.size());
  // The two offsets counted from "tricky" are the bytes DEh and 9Eh there. The last one, size - 1,
  // is the highest that the command may accept; the script tries `size` itself afterwards.
  const std::vector<long> offsets = {0, 1, 10, 13, 26, 27, 94, 128, 0xC1, 0xDE, 255, 256,
                                     static_cast<long>(data.find("tricky")) + 7,
                                     static_cast<long>(data.find("tricky")) + 9,
                                     size / 2, size - 1};
  std::string script = "edit DATA.FFF\nlet out = []\n";
  for (long o : offsets) {
    char hex[32];
    // Three ways of writing an offset are mixed: multiples of 3 in decimal, other odd ones with an
    // h behind, other even ones with 0x in front. So 27 goes in as 27, 13 as Dh and 10 as 0xA.
    snprintf(hex, sizeof hex, o % 2 ? "%lXh" : "0x%lX", o);
    script += "call mirzel#goto('" + std::string(o % 3 ? hex : std::to_string(o).c_str()) + "')\n"
              "call add(out, FormOffset(line('.'), col('.')))\n";
  }
  // `size` is the first offset past the end. The function must return 0 for it, and the command
  // must say why; the line breaks that execute() puts around the message are taken out so that it
  // stays one line of the result.
  script += "let out += ['past ' . mirzel#goto('" + std::to_string(size) + "') . ' ' . "
            "substitute(execute('MirzelGoto " + std::to_string(size) + "'), '\\n', '', 'g')]\n"
            "call writefile(out, 'result.txt')\n";
  TempDir d;
  d.write("DATA.FFF", form);
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(lines.size(), offsets.size() + 1) << log;
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t x = std::stoul(lines[i]);
    // The plugin's answer is a place in the form, not a byte number. The program turns it back
    // into one by decoding what stands before it, so the plugin's own counting is not used to
    // check itself.
    EXPECT_EQ(programOffset(form, x), offsets[i]) << "offset " << offsets[i] << ", at " << x;
    // the element of that byte begins there: the text up to it decodes
    // whole, one byte more holds the byte
    EXPECT_EQ(decodeForm(form.substr(0, x), true).bytes, data.substr(0, offsets[i]));
  }
  char hex[32];
  snprintf(hex, sizeof hex, "%lXh", size);
  std::string grouped = std::to_string(size);
  // Commas go in from the right: 1234567 becomes 1234,567 and then 1,234,567. The original here
  // has 657 bytes and gets none, so the message reads "byte 657 (291h)".
  for (int k = static_cast<int>(grouped.size()) - 3; k > 0; k -= 3) grouped.insert(k, ",");
  EXPECT_EQ(lines.back(), "past 0 MIRZEL: byte " + grouped + " (" + hex +
                              ") is past the end: the body stands for " + grouped + " bytes")
      << log;
}

TEST_P(VimSettingTest, RoomIsTheStringAndTheSpareBytesAfterIt) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string data = roomOriginal();
  const std::string form = formMadeOf(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  struct Row {
    const char* what;
    std::string at;  // the cursor on the first byte of this text
    int skip;        // ... or this many bytes into it
    std::string message;
  };
  // The byte that ends a string counts neither as message nor as spare. After "Press any key$" the
  // $ ends it and all five NULs are spare. A CR LF ends the string when another string follows, as
  // after "two lines", but belongs to it when the $ comes next.
  const std::vector<Row> rows = {
      {"NULs after a $", "Press any key$", 6, "message of 13 bytes, 5 spare after it"},
      {"NULs, then blanks that begin a string", "C string", 0,
       "message of 8 bytes, 3 spare after it"},
      {"a CR LF that a string follows", "two lines", 4, "message of 9 bytes, 0 spare after it"},
      {"a CR LF before the $ is the string's", "of text", 0,
       "message of 9 bytes, 3 spare after it"},
      {"no room", "no room here", 3, "message of 12 bytes, 0 spare after it"},
      {"no terminator", "ends at a control", 2, "message of 17 bytes, 0 spare after it"},
      {"code page 437 and escapes", "Men\xA3 principal", 3, "message of 14 bytes, 6 spare after it"},
      {"carat characters and escapes", "tricky", 9, "message of 15 bytes, 2 spare after it"},
  };
  std::string script = "edit DATA.FFF\nlet out = []\n";
  for (const Row& r : rows) {
    // The cursor may stand anywhere in the string, and the answer is always for the whole of it: 9
    // bytes into "tricky" it still says 15 bytes. The search takes the first place where the text
    // stands, so a row's text must not occur earlier in the original.
    script += "call mirzel#goto(" + std::to_string(data.find(r.at) + r.skip) + ")\n"
              "let r = mirzel#room()\n"
              "call add(out, r.message)\n";
  }
  // The header line stands for no bytes of the original, so there the function must answer with a
  // message of its own.
  script += "call cursor(1, 5)\ncall add(out, mirzel#room().message)\n"
            "call writefile(out, 'result.txt')\n";
  TempDir d;
  d.write("DATA.FFF", form);
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(lines.size(), rows.size() + 1) << log;
  for (size_t i = 0; i < rows.size(); ++i) {
    // What the message adds in parentheses is cut off before the comparison.
    EXPECT_EQ(lines[i].substr(0, lines[i].find(" (")), rows[i].message) << rows[i].what;
  }
  EXPECT_EQ(lines.back(), "the cursor is on the header line");
}

TEST_P(VimSettingTest, ReplaceKeepsEveryOtherByteOfTheOriginal) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string data = roomOriginal();
  const std::string form = formMadeOf(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  struct Row {
    const char* what;
    std::string old, replacement;
    // With this set, the bytes left over by a shorter text become NULs after the terminator;
    // without it they become blanks before the terminator.
    bool nuls;
    std::string before, after;  // a stretch of the original, and what it becomes
    std::string refusal;        // the message when refused
  };
  const std::string z(1, '\0');
  // The lengths decide each outcome. "a key" is 2 bytes shorter than "any key", which leaves 2
  // blanks, or 2 NULs on top of the spare ones. "any old key" is 4 longer and leaves 1 of the 5
  // spare NULs. "any other key" is 6 longer and is refused. In the last row the new text stands
  // for 5 bytes, so replacing the 6 of "tricky" leaves one blank.
  const std::vector<Row> rows = {
      {"shorter: blanks before the $", "any key", "a key", false,
       "Press any key$" + z + z, "Press a key  $" + z + z, ""},
      {"shorter with !: NULs after the $", "any key", "a key", true,
       "Press any key$" + z + z, "Press a key$" + z + z + z + z, ""},
      {"equal", "any", "the", false, "Press any key$", "Press the key$", ""},
      {"longer, into the spare NULs", "any key", "any old key", false,
       "Press any key$" + z + z + z + z + z + "\x01",
       "Press any old key$" + z + "\x01", ""},
      {"longer than the room", "any key", "any other key", false, "", "",
       "no room: \"any other key\" is 6 bytes longer than \"any key\", and the string has 5"
       " spare bytes after it"},
      {"no terminator: no room", "a control", "two controls", false, "", "",
       "no room: \"two controls\" is 3 bytes longer than \"a control\", and the string has 0"
       " spare bytes after it"},
      {"blanks before a CR LF that ends the string", "of text", "of it", false,
       "of text\r\n$", "of it  \r\n$", ""},
      {"the terminator in both", "principal$", "principale$", false,
       "Men\xA3 principal$" + z + z, "Men\xA3 principale$" + z, ""},
      {"code page 437 characters and escapes in the new text", "tricky",
       "\xC3\xA9\\x1E^\\x8D\\xDE", false, "tricky \xDE^\x9E\x8D end$",
       "\x82\x1E^\x8D\xDE \xDE^\x9E\x8D end $", ""},
  };
  TempDir d;
  std::string script = "let out = []\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string name = "CASE" + std::to_string(i) + ".FFF";
    d.write(name, form);
    // The `undo` of the row before leaves its buffer changed, and writing that under another name
    // does not clear this. The `!` lets vim drop the change and go on to the next file.
    script += "edit! " + name + "\ncall cursor(1, 1)\n";
    // Only the first row goes through the command. Its printed message is brought into the shape
    // of the function's answer, 1 or 0 and then the message without "MIRZEL: ", so that one check
    // serves all rows.
    if (i == 0) {
      // the command, blanks written "\ "
      script += "let m = execute('MirzelReplace any\\ key a\\ key')\n"
                "call add(out, (m =~ 'replaced' ? 1 : 0) . ' ' . substitute(m, '^\\n*MIRZEL: ', '', ''))\n";
    } else {
      // Vim takes a backslash in a single-quoted string as it stands, so \x1E reaches the plugin
      // as four characters for it to read. A row's text must not hold a single quote, which would
      // end the string.
      script += "let r = mirzel#replace('" + rows[i].old + "', '" + rows[i].replacement + "', " +
                (rows[i].nuls ? "1" : "0") + ")\n"
                "call add(out, r.ok . ' ' . r.message)\n";
    }
    // The changed form is written under its own name first. Then one undo, and the buffer goes to
    // a second file, which shows whether the whole replacement was a single undo step.
    script += "write\n"
              "undo\n"
              "write! UNDONE" + std::to_string(i) + ".FFF\n";
  }
  script += "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(lines.size(), rows.size()) << log;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const std::string written = d.read("CASE" + std::to_string(i) + ".FFF");
    EXPECT_TRUE(d.read("UNDONE" + std::to_string(i) + ".FFF") == form)
        << r.what << ": one undo does not give the form back";
    // A refusal must leave the form byte for byte as it was, not merely decode to the same data.
    if (!r.refusal.empty()) {
      EXPECT_EQ(lines[i], "0 " + r.refusal) << r.what;
      EXPECT_TRUE(written == form) << r.what << ": changed though refused";
      continue;
    }
    EXPECT_EQ(lines[i].substr(0, 14), "1 replaced at ") << r.what << ": " << lines[i];
    std::string expected = data;
    // Only the first place of the stretch is changed, and the length may not change. Every other
    // byte of the expected data is therefore the original's own, and this is what catches a
    // replacement that moves what follows.
    const size_t at = expected.find(r.before);
    ASSERT_NE(at, std::string::npos) << r.what;
    expected.replace(at, r.before.size(), r.after);
    ASSERT_EQ(expected.size(), data.size()) << r.what;
    // Decoded without `--`, so the program's own checks of the form have to pass as well as the
    // comparison of the bytes.
    const Decoded decoded = decodeForm(written);
    EXPECT_EQ(decoded.exitCode, 0) << r.what << "\n" << decoded.output;
    EXPECT_TRUE(decoded.bytes == expected) << r.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, VimSettingTest, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                           return std::string(info.param.name);
                         });

// A text form of `data` whose header line's check character is a blank (so
// that a trimmer can strip it): the original's extension is changed until
// it is.
std::string formWithBlankCheckCharacter(const std::string& data,
                                        const std::vector<std::string>& options) {
  const std::string letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The check character is the sum of the first 72 bytes, AND 7Fh, OR 20h. It is a blank only when
  // the sum modulo 128 is 0 or 20h, so the extension, which is part of that sum, is varied until
  // this happens. A sum of 1A0h, for example, gives 20h.
  for (int step = 0; step < 36 * 36 * 3; ++step) {
    TempDir d;
    // the three characters' sum goes through more than 128 values
    const std::string name = std::string("DATA.") + letters[step % 36] +
                             letters[step / 36 % 36] + "AMZ"[step / 1296];
    d.write(name, data);
    std::vector<std::string> args = options;
    args.push_back("F" + name);
    RunResult r = runWithoutTerminal(args, d.path());
    // An empty form also stands for a failed run; the caller stops at it.
    if (!r.exited || r.exitCode != 0) return "";
    const std::string form = d.read("DATA.FFF");
    // The check character is at offset 72, the last one before the header line's CR LF, so a blank
    // there is a trailing blank.
    if (form[72] == ' ') return form;
  }
  return "";
}

std::string run(const TempDir& d, const std::string& command) {
  return shell("cd " + d.path() + " && " + command + " 2>&1");
}

struct Damage {
  const char* name;
  const char* kinds;    // as the plugin names them
  const char* command;  // made by this on FORM.FFF
  bool reencodes;       // only where bytes 80h-FFh stand raw (no option +)
};

// The octal bytes 357 273 277 are EF BB BF, the byte order mark. The sed command does two kinds of
// damage at once, because its pattern for white space takes the CR along with the blank check
// character. In the last row dos2unix leaves a single LF at the end, and truncate takes that one
// byte.
const Damage kDamages[] = {
    {"dos2unix", "line ends changed to LF", "dos2unix -q -f FORM.FFF", false},
    {"byte_order_mark", "a UTF-8 byte order mark in front",
     "printf '\\357\\273\\277' > B && cat FORM.FFF >> B && mv B FORM.FFF", false},
    {"trimmed", "trailing blanks stripped from the header line",
     "vim -Nu NONE -i NONE -es -c '%s/\\s\\+$//e' -c wq FORM.FFF", false},
    {"last_line_end", "the last CR LF lost",
     "vim -Nu NONE -i NONE -es -c 'set nofixendofline noendofline' -c wq FORM.FFF", false},
    {"latin1_saved_as_utf8", "bytes 80h-FFh re-encoded as UTF-8 (from Latin-1)",
     "vim -Nu NONE -i NONE -es -c 'e ++enc=latin1' -c 'set fileencoding=utf-8' -c wq FORM.FFF",
     true},
    {"cp437_saved_as_utf8_with_mark",
     "a UTF-8 byte order mark in front, bytes 80h-FFh re-encoded as UTF-8 (from code page 437)",
     "iconv -f CP437 -t UTF-8 FORM.FFF > B && printf '\\357\\273\\277' > FORM.FFF && "
     "cat B >> FORM.FFF", true},
    {"sed_trailing_space", "line ends changed to LF, trailing blanks stripped from the header line",
     "sed -i 's/[[:space:]]*$//' FORM.FFF", false},
    {"dos2unix_and_last_line_end", "line ends changed to LF, the last CR LF lost",
     "dos2unix -q -f FORM.FFF && truncate -s -1 FORM.FFF", false},
};

TEST_P(VimSettingTest, RepairUndoesTheDamageOfTheRealTools) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shell("command -v dos2unix").empty()) GTEST_SKIP() << "dos2unix is not installed";
  const std::string data = roomOriginal();
  const std::string form = formWithBlankCheckCharacter(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  const std::vector<std::string>& options = GetParam().options;
  // With extended conversion on, bytes 80h-FFh are written as escapes of plain ASCII characters.
  // Changing the file's encoding then alters nothing, and the check that the tool did some damage
  // would fail.
  const bool extended = std::find(options.begin(), options.end(), "+") != options.end() ||
                        std::find(options.begin(), options.end(), "+!") != options.end();
  for (const Damage& damage : kDamages) {
    if (damage.reencodes && extended) continue;  // no raw byte 80h-FFh to re-encode
    TempDir d;
    d.write("FORM.FFF", form);
    const std::string said = run(d, damage.command);
    const std::string damaged = d.read("FORM.FFF");
    ASSERT_FALSE(damaged == form) << damage.name << ": the tool changed nothing: " << said;
    // The damage must be bad enough for the program to refuse the form; otherwise a repair would
    // prove nothing.
    ASSERT_NE(decodeForm(damaged).exitCode, 0) << damage.name;
    d.write("DAMAGED.FFF", damaged);
    const std::string script =
        "edit FORM.FFF\n"
        "let out = [substitute(execute('messages'), '\\n', ' ', 'g')]\n"
        "let r = mirzel#repair()\n"
        "call add(out, r.ok . ' ' . r.message)\n"
        "write\n"
        "call writefile(out, 'result.txt')\n";
    std::string log;
    const std::vector<std::string> lines = runVim(d, script, false, &log);
    ASSERT_EQ(lines.size(), 2u) << damage.name << "\n" << log;
    // The kinds stand between "MIRZEL: " and the advice, so a further kind named by mistake after
    // them fails here.
    EXPECT_NE(lines[0].find(std::string("MIRZEL: ") + damage.kinds + ": :MirzelRepair undoes it"),
              std::string::npos)
        << damage.name << ": " << lines[0];
    // "1 repaired " has 11 characters. What the message says after the kinds, such as the number
    // of bytes, is not compared.
    EXPECT_EQ(lines[1].substr(0, 11 + strlen(damage.kinds)),
              std::string("1 repaired ") + damage.kinds)
        << damage.name;
    // The header line must be right too, with its blank check character and both line ends, not
    // only the data that the form stands for.
    EXPECT_TRUE(d.read("FORM.FFF") == form) << damage.name << ": not the form as the program made it";
    const Decoded decoded = decodeForm(d.read("FORM.FFF"));
    EXPECT_EQ(decoded.exitCode, 0) << damage.name << decoded.output;
    EXPECT_TRUE(decoded.bytes == data) << damage.name;
  }
}

// Where what the tool changed cannot be told, or the repair would leave a
// form that fails the length check, :MirzelRepair says so and changes
// nothing; where the original's length tells, it repairs.
TEST(VimRepair, RefusesWhereItCannotTellAndRepairsWhereTheLengthTells) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shell("command -v dos2unix").empty()) GTEST_SKIP() << "dos2unix is not installed";
  struct Row {
    const char* what;
    std::string data;
    std::vector<std::string> options;
    const char* command;
    bool edited;  // the form is two bytes longer before the damage
    std::string said;  // what :MirzelRepair says, from its start
  };
  std::string noise;
  uint32_t seed = 28;
  // The start value is fixed, so every run gets the same bytes. The top byte of each number is
  // taken because the low bits of such a generator repeat after a few steps. The messages below
  // name the 400,000, so the count and those texts change together.
  for (int i = 0; i < 400000; ++i) noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  std::string more;
  for (int i = 0; i < 1500000; ++i) more += static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  // With `^^0` the original's CR and LF stand raw in the body, and dos2unix changes these too. The
  // length tells how many CRs are gone: none or one for every LF leaves a single answer, 2 for 4
  // LFs does not. In the Latin-1 row é would go back to E9h or to 82h, one byte each, so there the
  // length cannot decide. Its literal is split because \xE9 would otherwise take the next e as a
  // hex digit.
  const std::vector<Row> rows = {
      // long forms: the body one line of 500 KB and of 2 MB (read in parts,
      // its middle kept from the check on opening for the repair's trial),
      // and a run of 240,000 carat characters, alone and cut in lines
      {"random bytes, the body one line", noise, {"L0"}, "dos2unix -q -f FORM.FFF", false,
       "1 repaired line ends changed to LF"},
      {"random bytes, the body one line of 2 MB", more, {"L0"}, "dos2unix -q -f FORM.FFF", false,
       "1 repaired line ends changed to LF"},
      {"random bytes, the body one line of 2 MB, its last CR LF lost too", more, {"L0"},
       "dos2unix -q -f FORM.FFF && truncate -s -1 FORM.FFF", false,
       "1 repaired line ends changed to LF, the last CR LF lost"},
      {"a run of carat characters, one line", std::string(120000, '\x1E'), {"^^31", "L0"},
       "dos2unix -q -f FORM.FFF", false, "1 repaired line ends changed to LF"},
      {"a run of carat characters in lines", std::string(120000, '\x1E'), {"^^31"},
       "dos2unix -q -f FORM.FFF", false, "1 repaired line ends changed to LF"},
      {"some data LFs were CR LF", "a\r\nb\nc\r\nd\ne", {"^^0"}, "dos2unix -q -f FORM.FFF", false,
       "0 not repaired: line ends changed to LF: 2 of the 4 other line ends were CR LF, which"
       " ones cannot be told"},
      {"all data LFs were CR LF", "a\r\nb\r\nc\r\nd", {"^^0"}, "dos2unix -q -f FORM.FFF", false,
       "1 repaired line ends changed to LF"},
      {"no data LF was CR LF", "a\nb\nc\nd", {"^^0"}, "dos2unix -q -f FORM.FFF", false,
       "1 repaired line ends changed to LF"},
      {"Latin-1 and code page 437 alike", "caf\xE9 cr\xE9" "e", {},
       "iconv -f latin1 -t utf-8 FORM.FFF > B && mv B FORM.FFF", false,
       "0 not repaired: bytes 80h-FFh re-encoded as UTF-8, from Latin-1 or from code page 437"
       " alike: which cannot be told"},
      // re-encoded as UTF-8 in many chunks of lines (the file read again,
      // the counts told by the buffer's reading), and with an edit that
      // made it two bytes longer
      {"random bytes re-encoded as UTF-8 from code page 437", noise, {},
       "iconv -f CP437 -t UTF-8 FORM.FFF > B && mv B FORM.FFF", false,
       "1 repaired bytes 80h-FFh re-encoded as UTF-8 (from code page 437); 400,000 bytes, the"
       " length of the original"},
      {"random bytes re-encoded as UTF-8 from code page 437, two bytes longer", noise, {},
       "iconv -f CP437 -t UTF-8 FORM.FFF > B && mv B FORM.FFF", true,
       "0 not repaired: bytes 80h-FFh re-encoded as UTF-8 (from code page 437): the form would"
       " still fail the check: 2 bytes longer than the original (400,002 bytes, not 400,000)"},
      {"an edit changed the length too", "some text, long enough for a line of its own, and"
       " then some more text to make a second line of the body", {}, "dos2unix -q -f FORM.FFF",
       true, "0 not repaired: line ends changed to LF: the form would still fail the check: 2"
       " bytes longer than the original"},
  };
  for (const Row& r : rows) {
    std::string form = formMadeOf(r.data, r.options);
    ASSERT_FALSE(form.empty());
    // Offset 80 is 5 bytes into the body, after the header line of 75. The header still records
    // the old length, so the form stays 2 bytes too long whatever the repair does.
    if (r.edited) form.insert(80, "xy");
    TempDir d;
    d.write("FORM.FFF", form);
    run(d, r.command);
    const std::string damaged = d.read("FORM.FFF");
    ASSERT_FALSE(damaged == form) << r.what;
    std::string log;
    // (after the repair, a change typed in is followed again, and undone)
    const std::vector<std::string> lines = runVim(
        d, "edit FORM.FFF\nlet r = mirzel#repair()\nlet out = [r.ok . ' ' . r.message]\n"
           "call add(out, 'after ' . mirzel#check().ok)\nlet &undolevels = &undolevels\ncall cursor(line('$'), 1)\n"
           "execute \"normal! i^!\\<Esc>\"\n"
           "call add(out, 'typed ' . mirzel#check().col)\nundo\n"
           "call add(out, 'undone ' . mirzel#check().ok)\n"
           "call writefile(out, 'result.txt')\nwrite\n", false, &log);
    // The four lines are the repair's answer, the check after it, the column of the error after ^!
    // was typed at the start of the last line, and the check after undo. Setting 'undolevels' to
    // its own value closes the undo step, so that the undo takes back the typing and not the
    // repair.
    ASSERT_EQ(lines.size(), 4u) << r.what << "\n" << log;
    EXPECT_EQ(lines[0].substr(0, r.said.size()), r.said) << r.what;
    if (r.said[0] == '1') {
      EXPECT_EQ(lines[1], "after 1") << r.what;
      EXPECT_EQ(lines[2], "typed 1") << r.what;
      EXPECT_EQ(lines[3], "undone 1") << r.what;
    }
    if (r.said[0] == '0') {
      // The script writes the file in any case, so this also shows that a refused repair leaves
      // the buffer as it was read.
      EXPECT_TRUE(d.read("FORM.FFF") == damaged) << r.what << ": changed though refused";
    } else {
      const Decoded decoded = decodeForm(d.read("FORM.FFF"));
      EXPECT_EQ(decoded.exitCode, 0) << r.what << decoded.output;
      EXPECT_TRUE(decoded.bytes == r.data) << r.what;
      EXPECT_TRUE(d.read("FORM.FFF") == form) << r.what << ": not the form as the program made it";
    }
  }
}

// Every byte value survives opening, an edit and writing under a vimrc that
// would change bytes, with the glyphs of code page 437 on and off; a
// character typed goes in as its byte (é as 82h with the glyphs, E9h
// without), one that has none is refused.
TEST(VimCodePage, EveryByteSurvivesAndTypedCharactersGoInAsTheirByte) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  std::string data;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
  }
  data += "one x, two y, three z, four w.";
  // With `^^0` the control bytes other than NUL, 1Ah and 1Bh stand raw in the form. Lone CRs and
  // LFs then have to survive vim's reading and writing as well.
  for (const char* options : {"", "^^0"}) {
    const std::string form = formMadeOf(data, options[0] ? std::vector<std::string>{options}
                                                         : std::vector<std::string>{});
    ASSERT_FALSE(form.empty());
    for (bool cp437 : {true, false}) {
      TempDir d;
      d.write("DATA.FFF", form);
      d.write("COPY.FFF", form);
      // Each place is found in the form before any edit. It stays right for the later edits, since
      // every one puts one byte in place of one byte or is refused.
      const size_t x = form.find("x, two"), y = form.find("y, three"), z = form.find("z, four");
      const size_t w = form.find("w.");
      const std::string script =
          "edit COPY.FFF\nwrite\n"
          "edit DATA.FFF\n"
          "call GotoOffset(" + std::to_string(x) + ")\n"
          "execute \"normal! R\\u00e9\\<Esc>\"\n"
          "call GotoOffset(" + std::to_string(y) + ")\n"
          "execute \"normal! R\\u20ac\\<Esc>\"\n"
          "call GotoOffset(" + std::to_string(z) + ")\n"
          "execute \"normal! R\\u263a\\<Esc>\"\n"
          "call GotoOffset(" + std::to_string(w) + ")\n"
          "normal! rW\n"
          "write\n"
          "call writefile([substitute(execute('messages'), '\\n', ' ', 'g')], 'result.txt')\n";
      std::string log;
      const std::vector<std::string> lines =
          runVim(d, script, true, &log, cp437 ? "" : "let g:mirzel_cp437 = 0\n");
      ASSERT_EQ(lines.size(), 1u) << log;
      EXPECT_TRUE(d.read("COPY.FFF") == form) << "opened and written, cp437 " << cp437;
      std::string expected = form;
      expected[x] = cp437 ? '\x82' : '\xE9';
      // The smiling face is 01h in code page 437 and has no byte in Latin-1, where the z stays. It
      // goes in as the raw byte 01h, not as the element ^A. The euro sign is in neither, so the y
      // stays in both cases.
      if (cp437) expected[z] = '\x01';
      expected[w] = 'W';
      EXPECT_TRUE(d.read("DATA.FFF") == expected) << "typed, cp437 " << cp437 << "\n" << log;
      const std::string refused = std::string("MIRZEL: \xE2\x82\xAC is not in ") +
                                  (cp437 ? "code page 437" : "Latin-1") + ": not typed";
      EXPECT_NE(lines[0].find(refused), std::string::npos) << lines[0];
    }
  }
}

// A packed DOS or Windows program is named on opening; an unpacked one is
// not, also where a packer's name stands elsewhere in it.
TEST(VimPacked, PackedProgramsAreNamedOnOpening) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  auto program = [](size_t at, const std::string& mark) {
    std::string p = "MZ" + std::string(0x600, '\x90');
    // The mark takes the place of as many filler bytes, so `at` is its offset in the file and the
    // length does not change.
    p.replace(at, mark.size(), mark);
    return p;
  };
  struct Row {
    const char* what;
    std::string data;
    const char* packer;  // "" for none
  };
  // What decides is the place of the mark and the MZ at the start: the fifth program holds all
  // three names, but at 300h, and the last text begins with a name but is no program.
  const std::vector<Row> rows = {
      {"LZEXE 0.91", program(0x1C, "LZ91"), "LZEXE"},
      {"LZEXE 0.90", program(0x1C, "LZ09"), "LZEXE"},
      {"PKLITE", program(0x1E, "PKLITE Copr. 1990-92 PKWARE Inc."), "PKLITE"},
      {"UPX", program(0x3DB, "UPX!"), "UPX"},
      {"unpacked", program(0x300, "LZ91 PKLIT UPX"), ""},
      {"no program", std::string("LZ91 at the start, not MZ") + std::string(40, '.'), ""},
  };
  TempDir d;
  std::string script = "let out = []\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string name = "P" + std::to_string(i) + ".FFF";
    d.write(name, formMadeOf(rows[i].data));
    // The messages are cleared before each file; otherwise the notice of an earlier packed program
    // would still be listed for an unpacked one.
    script += "messages clear\nedit " + name + "\n"
              "call add(out, substitute(execute('messages'), '\\n', ' ', 'g'))\n";
  }
  script += "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(lines.size(), rows.size()) << log;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool named = lines[i].find("packed with") != std::string::npos;
    EXPECT_EQ(named, rows[i].packer[0] != 0) << rows[i].what << ": " << lines[i];
    if (rows[i].packer[0] != 0) {
      EXPECT_NE(lines[i].find(std::string("MIRZEL: the original is a program packed with ") +
                              rows[i].packer + ": its messages are compressed and cannot be found"
                              " or edited in this form until it is unpacked"),
                std::string::npos)
          << rows[i].what << ": " << lines[i];
    }
  }
}

// On the screen of a real terminal (tmux): the damage named on opening, the
// bytes 82h and 10h as DOS shows them, and the repair's answer.
TEST(VimScreen, DamageIsNamedAndDosCharactersAreShown) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::string data = "R\x82sultat \x10 fin \xC9\xCD\xBB " + std::string(200, '.');
  const std::string form = formMadeOf(data);
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("FORM.FFF", form);
  run(d, "dos2unix -q -f FORM.FFF");
  d.write("vimrc", "set nocompatible\nset rtp^=" MIRZEL_VIM_PLUGIN "\nfiletype plugin on\n"
                   "syntax on\nset laststatus=0 noruler noshowcmd shortmess+=I\n");
  // The process number in the session's name keeps test runs that go on side by side out of each
  // other's tmux session.
  const TmuxVim vim("mirzel-vim-" + std::to_string(getpid()));
  vim.start(d.path(), 100, 12, "", "FORM.FFF");
  const std::string opened = vim.waitFor("MirzelRepair");
  vim.keys("':MirzelRepair' Enter");
  const std::string repaired = vim.waitFor("repaired");
  // n after :MirzelFind shows the byte it lands on, not the pattern
  vim.keys("':MirzelFind \\x10 fin' Enter");
  // R, 82h and "sultat" are 8 bytes and the blank is the ninth, so 10h is byte 9, counted from 0.
  const std::string found = vim.waitFor("MIRZEL: byte 9 (9h)");
  // 0 puts the cursor back at the start of the line, so `n` has to search again. The message it
  // leaves has the same text as the one already on the screen, and the pause gives vim time to
  // replace that one before the screen is read.
  vim.keys("0 n");
  usleep(300000);
  const std::string again = vim.waitFor("MIRZEL: byte 9 (9h)");
  vim.end("':qa!' Enter");
  EXPECT_NE(opened.find("MIRZEL: line ends changed to LF: :MirzelRepair undoes it"),
            std::string::npos)
      << opened;
  EXPECT_NE(opened.find("R\xC3\xA9sultat \xE2\x96\xBA fin \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"),
            std::string::npos)
      << opened;
  EXPECT_NE(repaired.find("MIRZEL: repaired line ends changed to LF; " +
                          std::to_string(data.size()) + " bytes, the length of the original"),
            std::string::npos)
      << repaired;
  EXPECT_NE(found.find("MIRZEL: byte 9 (9h)"), std::string::npos) << found;
  EXPECT_NE(again.find("MIRZEL: byte 9 (9h)"), std::string::npos) << again;
  // \%#=1 picks vim's regexp engine at the front of a pattern; seeing it would mean that the
  // pattern was shown in place of the byte.
  EXPECT_EQ(again.find("\\%#=1"), std::string::npos) << again;
}

// A notice longer than the screen's line, on an 80-column terminal: the line
// shows its start and where the rest is (not vim's cut in the middle), and
// :messages shows it whole.
TEST(VimScreen, LongDamageNoticeFitsItsLineAndIsWholeInMessages) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::string form = formMadeOf("R\x82sultat \x10 fin \xC9\xCD\xBB " + std::string(200, '.'));
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("FORM.FFF", form);
  run(d, "iconv -f CP437 -t UTF-8 FORM.FFF > B && printf '\\357\\273\\277' > FORM.FFF && cat B >> FORM.FFF");
  d.write("vimrc", "set nocompatible\nset rtp^=" MIRZEL_VIM_PLUGIN "\nfiletype plugin on\n"
                   "syntax on\nset laststatus=0 noruler noshowcmd shortmess+=I\n");
  const TmuxVim vim("mirzel-vim-long-" + std::to_string(getpid()));
  vim.start(d.path(), 80, 12, "", "FORM.FFF");
  const std::string opened = vim.waitFor("MIRZEL: ");
  // The wait above can end as soon as the first words of the notice appear. The pause lets vim
  // finish drawing before the line is judged.
  usleep(300000);
  const std::string shown = vim.screen();
  vim.keys("':messages' Enter");
  const std::string messages = vim.waitFor("Press ENTER");
  vim.end("Enter ':qa!' Enter");
  const std::string notice =
      "MIRZEL: a UTF-8 byte order mark in front, bytes 80h-FFh re-encoded as UTF-8 (from code page 437): "
      ":MirzelRepair undoes it";
  std::string line;
  std::istringstream rows(shown);
  for (std::string row; std::getline(rows, row);) {
    if (row.find("MIRZEL: ") != std::string::npos) line = row;
  }
  EXPECT_EQ(line.find("MIRZEL: a UTF-8 byte order mark in front, bytes 80h-F"), 0u) << shown;
  EXPECT_NE(line.find("... (all of it: :messages)"), std::string::npos) << shown;
  std::string joined;
  std::istringstream all(messages);
  for (std::string row; std::getline(all, row);) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // A row that fills all 80 columns goes on in the next one, so it is joined without a blank. A
    // shorter one gets a blank, which also gives back a blank that stood in column 80 and was
    // trimmed above.
    joined += row.size() == 80 ? row : row + " ";
  }
  EXPECT_NE(joined.find(notice), std::string::npos) << messages;
}

// What vim shows on opening a text form with the plugin, and what the README
// says it shows.
TEST(VimScreen, OpeningShowsWhatTheReadmeSays) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::string form = formMadeOf("Hello, \x82 world!\r\n$\x00\x00");
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("FORM.FFF", form);
  // Unlike the other two screen tests, this one leaves the status line and the message settings
  // alone, since what vim shows by itself is the subject.
  d.write("vimrc", "set nocompatible\nset rtp^=" MIRZEL_VIM_PLUGIN "\nfiletype plugin on\nsyntax on\n");
  const TmuxVim vim("mirzel-vim-open-" + std::to_string(getpid()));
  vim.start(d.path(), 80, 6, "", "FORM.FFF");
  std::string shown;
  // Looks at the screen every 50 ms, up to 100 times, so for about 5 seconds. If the file's name
  // never shows, the checks below fail and print the last screen.
  for (int i = 0; i < 100 && shown.find("\"FORM.FFF\"") == std::string::npos; ++i) {
    usleep(50000);
    shown = vim.screen();
  }
  vim.end("':qa!' Enter");
  EXPECT_NE(shown.find("\"FORM.FFF\" [converted] "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("[dos]"), std::string::npos) << shown;
  // The README is read two directories above the plugin. If it cannot be opened the text is empty
  // and the check below fails, so moving either of them is noticed.
  std::ifstream in(MIRZEL_VIM_PLUGIN "/../../README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(readme.find("On opening a form it shows `[converted]`"), std::string::npos);
}

}  // namespace
