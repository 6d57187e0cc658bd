// The vim plugin of contrib/vim in a real vim (vim -Nu NONE -i NONE -es with
// the plugin on the runtimepath), over text forms made by the real program
// under several settings, edited, and damaged: the byte of the original it
// reports equals the program's decoding of the text up to there, its check
// says what the program then does, and opening and writing a text form
// leaves its bytes as they were, also under a typical vimrc.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "harness/vim_session.h"
#include "support/text_form_model.h"
#include "support/text_form_reader.h"

using namespace mirzel_test;

namespace {

// An original with every byte value, text lines with blanks before their
// line ends, runs of zeros, and the bytes whose escapes hold the carat
// character as their second or third byte, alone and in runs (the reader
// must follow those from where they begin); long enough for the counts the
// plugin keeps in chunks of lines, and for one line of 64 KiB without line
// breaks.
std::string original() {
  std::string data;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
  }
  data += "A line of text  \nand one more \t\r\nno blank\n";
  data += std::string(40, '\0');
  const unsigned char tricky[] = {0x1E, 0xDE, 0x9E, 0x5E, 0x8A, 0x1E, 0x1E, 0x1E, 0x7E, 0xFE,
                                  0x0D, 0x0A, 0xDE, 0xAB, 0x9A, 0x1A, 0x1B, 0x80, 0xC1, 0xDE,
                                  0xDE, 0x1E, 0xDE, 0x9E, 0x1E, 0x8D, 0x5E, 0x5E, 0xDE};
  uint32_t seed = 12345;
  for (int round = 0; round < 2600; ++round) {
    if (round % 40 == 0) {
      for (unsigned char b : tricky) data += static_cast<char>(b);
      data += "text between  ";
    }
    seed = seed * 1103515245 + 12345;
    data += static_cast<char>(seed >> 24);
    if (round % 500 == 7) data += std::string(30, '\x1E');
  }
  for (int i = 0; i < 60000; ++i) data += static_cast<char>((i * 37 + 11 + i / 256) % 256);
  return data;
}

// The header line of a form the program makes with the default settings
// (empty when it makes none).
std::string defaultHeader() {
  const std::string made = formMadeOf(std::string(300, 'x'));
  return made.size() < 75 ? std::string() : made.substr(0, 75);
}

// The bodies' own generator: from its seed, numbers below `n`.
struct Numbers {
  uint32_t seed;
  uint32_t operator()(uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  }
};

struct FormCase {
  const char* name;
  std::vector<std::string> settings;  // options given to mirzel when encoding
  // An edit of the text form's body (offsets in the body); none when null.
  std::string (*edit)(const std::string& form);
  // Whether the tests' model of the form tells the byte under each place
  // (it reads no header line whose carat character is LF).
  bool modelled = true;
};

std::string insertTwoBytes(const std::string& form) {
  std::string f = form;
  return f.insert(75 + 100, "xy");
}

// The first escape of the body replaced by a plain byte: one byte less.
std::string dropOneElement(const std::string& form) {
  std::string f = form;
  size_t at = f.find('^', 75);
  return f.erase(at, 2);
}

// A carat character followed by '!', which begins no escape, halfway.
std::string unknownEscape(const std::string& form) {
  std::string f = form;
  size_t at = 75 + (f.size() - 75) / 2;
  while (f[at - 1] == '^' || f[at - 2] == '^' || f[at] == '\n') ++at;
  return f.insert(at, "^!");
}

// The carat character made LF (as an editor may type it into the header
// line, the check character made to fit): each carat character of the body
// becomes a LF, and the NULs that the form holds raw must stay NULs, though
// vim holds both as NLs.
std::string caratIsLf(const std::string& form) {
  std::string f = form;
  f[30] = '\n';
  unsigned sum = 0;
  for (size_t i = 0; i < 72; ++i) sum += static_cast<unsigned char>(f[i]);
  f[72] = static_cast<char>(((sum % 256) & 0x7F) | 0x20);
  for (size_t i = 75; i < f.size(); ++i) {
    if (f[i] == '^') f[i] = '\n';
  }
  return f;
}

const FormCase kCases[] = {
    {"default", {}, nullptr},
    {"extended_control_31", {"+", "^^31"}, nullptr},
    {"no_line_breaks", {"L0"}, nullptr},
    {"other_characters", {"^~", "+!", "#%"}, nullptr},
    {"raw_line_ends", {"^^0"}, nullptr},
    {"two_bytes_longer", {}, insertTwoBytes},
    {"one_byte_shorter", {"+", "^^31"}, dropOneElement},
    {"unknown_escape", {}, unknownEscape},
    {"carat_is_lf_raw_nuls", {"^^0", "+"}, caratIsLf, false},
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class VimPluginTest : public ::testing::TestWithParam<FormCase> {
 protected:
  void SetUp() override {
    if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
    const FormCase& c = GetParam();
    form_ = formMadeOf(original(), c.settings);
    ASSERT_FALSE(form_.empty());
    if (c.edit != nullptr) form_ = c.edit(form_);
  }

  // What the program makes of `text` as a text form: {exit code, output,
  // length of the result when one is kept}.
  struct Decoded {
    int exitCode;
    std::string output;
    long length;
  };
  Decoded decode(const std::string& text, bool ignoreLength) {
    TempDir d;
    d.write("FORM.FFF", text);
    std::vector<std::string> args;
    if (ignoreLength) args.push_back("--");
    args.push_back("FFORM.FFF");
    RunResult r = runWithoutTerminal(args, d.path());
    Decoded result{r.exited ? r.exitCode : -1, r.transcript, -1};
    if (d.exists("FORM.BIN")) result.length = static_cast<long>(d.read("FORM.BIN").size());
    return result;
  }

  // The byte of the original at text-form offset x by the program: the
  // longest text up to x that it decodes without an error ends where the
  // element holding byte x begins.
  long programOffset(size_t x) {
    for (size_t q = x; q + 3 > x && q >= 75; --q) {
      Decoded d = decode(form_.substr(0, q), true);
      if (d.exitCode == 0) return d.length;
    }
    return -2;
  }

  std::string form_;
};

// Offsets in the text form worth asking about: the first bytes of the body,
// each byte of the first escapes of each kind, soft line breaks, the middle,
// the last bytes; never the LF of a line end, where no cursor stands.
std::vector<size_t> chosenPositions(const std::string& form, size_t before) {
  std::set<size_t> at = {75, 76, 77};
  const char* leads[] = {"^@", "^M", "^2", "^^", "^+", "^#", "^\r", "~+", "~!", "~%", "~@",
                         "~2", "~\r"};
  for (const char* lead : leads) {
    size_t p = form.find(lead, 75);
    if (p != std::string::npos) at.insert({p, p + 1, p + 2});
  }
  for (int part = 1; part < 8; ++part) at.insert(75 + (form.size() - 75) * part / 8);
  for (const char* run : {"^^^^", "^+^^", "^+^+", "^#^", "~+~"}) {
    size_t p = form.find(run, 75);
    if (p != std::string::npos) at.insert({p + 1, p + 2, p + 3});
  }
  at.insert(form.size() - 3);
  at.insert(form.size() - 2);
  std::vector<size_t> out;
  for (size_t p : at) {
    if (p < before && p < form.size() && form[p] != '\n') out.push_back(p);
  }
  return out;
}

std::string resultValue(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines) {
    if (l.compare(0, key.size() + 1, key + " ") == 0) return l.substr(key.size() + 1);
  }
  return "<no " + key + ">";
}

std::string grouped(long n) {
  std::string s = std::to_string(n);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(i, ",");
  return s;
}

TEST_P(VimPluginTest, ByteUnderTheCursorIsTheProgramsDecodingOfTheTextBeforeIt) {
  if (!GetParam().modelled) return;  // the check and the bytes kept are tested alone
  const size_t unknownAt = form_.find("^!", 75);
  const std::vector<size_t> positions = chosenPositions(form_, unknownAt);
  TempDir d;
  d.write("form.txt", form_);  // any name: known by its content
  std::string script = "edit form.txt\nlet out = ['filetype ' . &filetype, 'binary ' . &binary]\n";
  for (size_t p : positions) {
    script += "call GotoOffset(" + std::to_string(p) + ")\n";
    script += "let out += ['at" + std::to_string(p) +
              " ' . mirzel#offset_at(line('.'), col('.')) . ' ' . "
              "substitute(execute('MirzelOffset'), '\\n', '', 'g')]\n";
  }
  script += "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(resultValue(lines, "filetype"), "mirzel") << log;
  EXPECT_EQ(resultValue(lines, "binary"), "1");
  const long recorded = static_cast<long>(original().size());
  for (size_t p : positions) {
    const long expected = programOffset(p);
    char hex[32];
    snprintf(hex, sizeof hex, "%lXh", expected);
    EXPECT_EQ(resultValue(lines, "at" + std::to_string(p)),
              std::to_string(expected) + " byte " + grouped(expected) + " (" + hex + ") of " +
                  grouped(recorded))
        << "text-form offset " << p << "\n" << log;
  }
}

TEST_P(VimPluginTest, CheckSaysWhatTheProgramThenDoes) {
  TempDir d;
  d.write("DATA.FFF", form_);
  const std::string script =
      "edit DATA.FFF\n"
      "let r = mirzel#check()\n"
      "let out = ['message ' . substitute(execute('MirzelCheck'), '\\n', '', 'g')]\n"
      "let out += ['where ' . (r.line > 0 ? FormOffset(r.line, r.col) : -1)]\n"
      "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  const std::string message = resultValue(lines, "message");
  const long recorded = static_cast<long>(original().size());

  const Decoded plain = decode(form_, false);
  if (plain.exitCode == 0) {
    EXPECT_EQ(message, "MIRZEL: " + grouped(recorded) + " bytes, the length of the original")
        << log;
    return;
  }
  ASSERT_EQ(plain.exitCode, 1) << plain.output;
  const size_t arrow = plain.output.find("<-");
  if (plain.output.find("unknown code") != std::string::npos) {
    ASSERT_NE(arrow, std::string::npos) << plain.output;
    // The context before the arrow ends with the byte after the carat
    // character the check names.
    const long where = std::stol(resultValue(lines, "where"));
    ASSERT_GE(where, 75) << message << "\n" << log;
    const std::string upTo = form_.substr(0, static_cast<size_t>(where) + 2);
    // (the screen's line of it: the context holds the body's line ends)
    const std::string context = plain.output.substr(0, arrow);
    const std::string shown = context.substr(context.find_last_of("\r\n") + 1);
    EXPECT_EQ(upTo.substr(upTo.find_last_of("\r\n") + 1), shown) << message;
    EXPECT_NE(message.find("unknown form after the carat character at line "),
              std::string::npos)
        << message;
    return;
  }
  ASSERT_NE(plain.output.find("file length was not conserved"), std::string::npos)
      << plain.output;
  const Decoded kept = decode(form_, true);
  ASSERT_EQ(kept.exitCode, 0) << kept.output;
  const long difference = kept.length - recorded;
  ASSERT_NE(difference, 0);
  const long size = difference < 0 ? -difference : difference;
  EXPECT_EQ(message, "MIRZEL: " + grouped(size) + (size == 1 ? " byte " : " bytes ") +
                         (difference > 0 ? "longer" : "shorter") + " than the original (" +
                         grouped(kept.length) + " bytes, not " + grouped(recorded) + ")")
      << log;
}

TEST_P(VimPluginTest, OpeningAndWritingKeepsEveryByte) {
  for (bool typical : {false, true}) {
    TempDir d;
    d.write("DATA.FFF", form_);
    d.write("COPY.FFF", form_);
    const std::string script =
        "edit DATA.FFF\n"
        "let out = ['write ' . substitute(execute('write'), '\\n', ' ', 'g')]\n"
        "call writefile(out, 'result.txt')\n"
        "edit COPY.FFF\n"
        "wq\n";
    std::string log;
    const std::vector<std::string> lines = runVim(d, script, typical, &log);
    EXPECT_TRUE(d.read("DATA.FFF") == form_) << "after :w, typical vimrc " << typical << "\n"
                                             << log;
    EXPECT_TRUE(d.read("COPY.FFF") == form_) << "after :wq, typical vimrc " << typical << "\n"
                                             << log;
    // The write warns when the program would not restore the original.
    const bool sound = decode(form_, false).exitCode == 0;
    const std::string written = resultValue(lines, "write");
    EXPECT_EQ(written.find("MIRZEL: ") == std::string::npos, sound) << written;
    EXPECT_NE(written.find("written"), std::string::npos) << written;
  }
}

// Changes made in vim, after the byte under the cursor was asked for far down
// (the plugin keeps counts of the lines above it): the bytes it then reports
// are the program's decoding of the text as written.  (Bytes typed into the
// body never make a form the decoder refuses: after a carat character a
// letter is a control escape.)  The second edit types an escape: the counts
// of the lines above change.
TEST_P(VimPluginTest, ByteUnderTheCursorFollowsEditsInVim) {
  if (!GetParam().modelled) return;  // the check and the bytes kept are tested alone
  TempDir d;
  d.write("DATA.FFF", form_);
  const std::string script =
      "edit DATA.FFF\n"
      "normal! G$\n"
      "let first = mirzel#offset_at(line('.'), col('.'))\n"
      "call cursor(3, 5)\n"
      "execute \"normal! ixy\\<Esc>\"\n"
      "call cursor(max([line('$') / 2, 2]), 1)\n"
      "execute 'normal! i' . strpart(getline(1), 30, 1) . 'A'\n"
      "let out = []\n"
      "for [l, c] in [[2, 1], [3, 8], [line('$') / 2, 1], [line('$') / 2 + 1, 2], "
      "[line('$'), 1], [line('$'), col([line('$'), '$']) - 1]]\n"
      "  let l = min([l, line('$')])\n"
      "  call cursor(l, c)\n"
      "  let out += ['at ' . FormOffset(line('.'), col('.')) . ' ' "
      ". mirzel#offset_at(line('.'), col('.'))]\n"
      "endfor\n"
      "call writefile(out, 'result.txt')\n"
      "write\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  form_ = d.read("DATA.FFF");
  ASSERT_FALSE(lines.empty()) << log;
  const size_t unknownAt = form_.find("^!", 75);
  for (const std::string& l : lines) {
    std::istringstream in(l.substr(3));
    size_t at = 0;
    long offset = 0;
    in >> at >> offset;
    if (at >= unknownAt || at < 75 || form_[at] == '\n') continue;
    EXPECT_EQ(offset, programOffset(at)) << "text-form offset " << at << "\n" << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, VimPluginTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                           return std::string(info.param.name);
                         });

// A file that is no text form is read as vim reads any file.
TEST(VimPluginDetection, OtherFilesAreLeftAlone) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  TempDir d;
  d.write("notes.txt", "mirzel is a name\r\nsecond line\r\n");
  d.write("result.txt", "");
  std::string log;
  const std::vector<std::string> lines = runVim(
      d, "edit notes.txt\ncall writefile(['filetype ' . &filetype, 'binary ' . &binary], "
         "'result.txt')\n",
      false, &log);
  EXPECT_NE(resultValue(lines, "filetype"), "mirzel") << log;
  EXPECT_EQ(resultValue(lines, "binary"), "0") << log;
}

// The escapes are highlighted with the characters the header line names: in a
// form made with `^~ +! #%`, '~' leads them and '^' is a plain byte; a '~'
// followed by a byte that begins no escape is an error.
TEST(VimPluginSyntax, EscapesAreThoseOfTheHeaderLine) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  std::string form =
      formMadeOf(std::string("A\x01\xC1\x85~^\x1A", 7) + std::string(80, 'x'), {"^~", "+!", "#%"});
  ASSERT_FALSE(form.empty());
  ASSERT_EQ(form.substr(75, 14), "A~A~!A~%E~2^~Z");
  form.insert(89, "~(");
  TempDir d;
  d.write("DATA.FFF", form);
  const std::vector<std::pair<size_t, std::string>> expected = {
      {0, "mirzelMagic"},         {6, "mirzelVersion"},      {30, "mirzelSettings"},
      {75, ""},                   {76, "mirzelControl"},     {77, "mirzelControl"},
      {78, "mirzelPlusEscape"},   {80, "mirzelPlusEscape"},  {81, "mirzelHashEscape"},
      {84, "mirzelCaratEscape"},  {86, ""},                  {87, "mirzelControl"},
      {89, "mirzelUnknown"},      {90, "mirzelUnknown"},     {91, ""},
  };
  std::string script = "edit DATA.FFF\nlet out = []\n";
  for (const auto& e : expected) {
    script += "call GotoOffset(" + std::to_string(e.first) + ")" +
              "\nlet out += ['at" + std::to_string(e.first) +
              " ' . synIDattr(synID(line('.'), col('.'), 1), 'name')]\n";
  }
  // the soft line break that ends the first line of the body
  script += "call cursor(2, col([2, '$']) - 2)\n"
            "let out += ['break ' . synIDattr(synID(line('.'), col('.'), 1), 'name')]\n"
            "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  for (const auto& e : expected) {
    EXPECT_EQ(resultValue(lines, "at" + std::to_string(e.first)), e.second)
        << "text-form offset " << e.first << "\n" << log;
  }
  EXPECT_EQ(resultValue(lines, "break"), "mirzelSoftBreak") << log;
}

// Vim's lines that write form i's check (length, error, the text form's
// offset of its unknown form) and the byte under each of `at` (offsets in
// the text form) to `out`.
std::string checkAndOffsets(size_t i, const std::vector<size_t>& at) {
  const std::string name = "F" + std::to_string(i) + ".FFF";
  std::string script = "edit! " + name + "\nlet r = mirzel#check()\n"
                       "let out += ['" + std::to_string(i) + " ' . r.length . ' ' . "
                       "(r.error ==# '' ? 'none' : substitute(r.error, ' ', '_', 'g')) . ' ' . "
                       "(r.line > 0 ? FormOffset(r.line, r.col) : -1)]\n";
  for (size_t x : at) {
    script += "call GotoOffset(" + std::to_string(x) + ")\n"
              "let out += ['" + std::to_string(i) + "at' . FormOffset(line('.'), "
              "col('.')) . ' ' . mirzel#offset_at(line('.'), col('.'))]\n";
  }
  return script;
}

// The check's verdict and length of each form (by checkAndOffsets) are the
// program's, the unknown form it names is where the program's reading
// stops, and the byte under the cursor is the program's decoding of the
// text before it.
void expectReadAsTheProgram(const std::vector<std::string>& forms,
                            const std::vector<std::string>& lines) {
  TempDir run;
  auto decodeKept = [&run](const std::string& text, std::string* output) {
    run.write("FORM.FFF", text);
    std::remove(run.pathOf("FORM.BIN").c_str());
    RunResult r = runWithoutTerminal({"--", "FFORM.FFF"}, run.path());
    if (output != nullptr) *output = r.transcript;
    long length = run.exists("FORM.BIN") ? static_cast<long>(run.read("FORM.BIN").size()) : -1;
    return r.exited && r.exitCode == 0 ? length : -1;
  };
  for (size_t i = 0; i < forms.size(); ++i) {
    const std::string& form = forms[i];
    std::istringstream in(resultValue(lines, std::to_string(i)));
    long length = -1, where = -1;
    std::string error;
    in >> length >> error >> where;
    std::string output;
    const long kept = decodeKept(form, &output);
    const text_form::Body body =
        text_form::readBody(reinterpret_cast<const uint8_t*>(form.data()) + 75,
                            form.size() - 75, '^', '+', form[32], false);
    if (kept >= 0) {
      EXPECT_EQ(error, "none") << "form " << i;
      EXPECT_EQ(length, kept) << "form " << i;
    } else if (output.find("unknown code") != std::string::npos) {
      EXPECT_EQ(error, "unknown_code") << "form " << i;
      EXPECT_EQ(where, static_cast<long>(75 + body.errorEnd - 2)) << "form " << i;
      EXPECT_EQ(length, static_cast<long>(body.data.size())) << "form " << i;
    } else {
      bool named = false;
      for (const char* m : {"missing @+#", "missing ^+", "missing ^#", "missing <lf>"}) {
        if (output.find(m) != std::string::npos) {
          named = true;
          std::string expected = m;
          for (char& c : expected) c = c == ' ' ? '_' : c;
          EXPECT_EQ(error, expected) << "form " << i;
        }
      }
      EXPECT_TRUE(named) << output;
    }
    // the offsets asked for before the first error
    for (const std::string& l : lines) {
      const std::string key = std::to_string(i) + "at";
      if (l.compare(0, key.size(), key) != 0) continue;
      std::istringstream at(l.substr(key.size()));
      size_t x = 0;
      long offset = 0;
      at >> x >> offset;
      if (form[x] == '\n') continue;
      if (body.error != text_form::BodyError::kNone && x + 2 > 75 + body.errorEnd) continue;
      long expected = -2;
      for (size_t q = x; q + 3 > x && q >= 75; --q) {
        expected = decodeKept(form.substr(0, q), nullptr);
        if (expected >= 0) break;
      }
      EXPECT_EQ(offset, expected) << "form " << i << " text-form offset " << x;
    }
  }
}

// The script of checkAndOffsets rows run in vim over the forms written in
// `d`, and its answers held to the program's reading of each form.
void checkedInVimAsTheProgramReadsThem(const TempDir& d, const std::string& script,
                                       const std::vector<std::string>& forms) {
  std::string log;
  const std::vector<std::string> lines =
      runVim(d, "let out = []\n" + script + "call writefile(out, 'result.txt')\n", false, &log);
  ASSERT_FALSE(lines.empty()) << log;
  expectReadAsTheProgram(forms, lines);
}

// Bodies no encoder writes, thick with the bytes the reading turns on (the
// carat, plus and hash characters, CR, LF, '2', letters, bytes that begin no
// escape, NUL), some of them cut inside an element, behind a real header
// line (or one whose plus and hash characters are the same byte): the
// check's verdict and length are the program's, the unknown form
// it names is where the program's reading stops, and the byte under the
// cursor is the program's decoding of the text before it.
TEST(VimPluginRandomBodies, ReadAsTheProgramReadsThem) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string header = defaultHeader();
  ASSERT_EQ(header.size(), 75u);
  // A header line that gives the plus and the hash character one byte (the
  // plus character's meaning wins), with its check character made again.
  std::string shared = header;
  shared[32] = '+';
  shared[72] = mirzel_test::model::checkCharacterOf(shared);

  const char alphabet[] = "^^^^^+++##\r2AzZxQ@_";
  const char refused[] = "!~ \n\x00\xDE\x1E";
  Numbers next{2026};
  TempDir d;
  std::vector<std::string> forms;
  std::string script;
  for (int i = 0; i < 48; ++i) {
    std::string body;
    if (i >= 40) {
      // many carat characters that begin no element before a byte that
      // begins no escape: the search passes over such plain ones itself
      // once it has met many, but not over one that begins an element
      // after a run of them
      const char* const plain[] = {"^+^!", "^#^~", "^^ ", "^\r^\x01"};
      const char* const begins[] = {"^+^^!", "^^^~", "^+^+^ ", "^\r^^\x01"};
      for (int k = 0; k < 100; ++k) body += plain[next(4)];
      if (i % 2 == 0) body += begins[(i - 40) / 2];
    }
    const uint32_t length = 20 + next(400);
    for (uint32_t k = 0; k < length; ++k) {
      // mostly plain runs that end in a soft line break or a line end
      if (next(9) == 0) body += "^\r\n";
      if (i % 2 == 0 && next(300) == 0) {
        body += refused[next(sizeof refused - 1)];
      } else {
        body += alphabet[next(sizeof alphabet - 1)];
      }
    }
    const char* const ends[] = {"^\r\n", "", "^", "^+", "^#", "^\r"};
    body += ends[i % 6];
    forms.push_back((i % 4 == 3 ? shared : header) + body);
    d.write("F" + std::to_string(i) + ".FFF", forms.back());
    std::vector<size_t> at;
    for (int k = 0; k < 4; ++k) at.push_back(75 + next(static_cast<uint32_t>(body.size())));
    script += checkAndOffsets(i, at);
  }
  checkedInVimAsTheProgramReadsThem(d, script, forms);
}

// Long bodies, in lines and as one line, that the plugin reads in pieces:
// dense escapes and runs of carat characters (odd and even, from one that
// begins an element or one an escape takes) cross the pieces' ends, and
// carat characters before a byte that begins no escape stand many pieces
// in, as the second byte of an escape or beginning an element after a run.
TEST(VimPluginLongBodies, ReadAsTheProgramReadsThem) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string header = defaultHeader();
  ASSERT_EQ(header.size(), 75u);
  const char alphabet[] = "^^^^^+++##\r2AzZxQ@_";
  const char* const plain[] = {"^+^!", "^#^~", "^^ ", "^\r^\x01", "^^^^!"};
  const char* const begins[] = {"^^^!", "^+^^~", "^^^^^ ", "^\r^^\x01"};
  Numbers next{2027};
  TempDir d;
  std::vector<std::string> forms;
  std::string script;
  for (size_t i = 0; i < 12; ++i) {
    const bool lines = i % 2 == 0;
    const size_t length = 40000 + next(40000);
    std::string body;
    size_t lineStart = 0;
    while (body.size() < length) {
      const uint32_t kind = next(10);
      if (kind < 4) {
        for (uint32_t k = next(12) + 1; k > 0; --k) body += alphabet[next(sizeof alphabet - 1)];
      } else if (kind < 6) {
        const char* const before[] = {"", "^+", "^#", "x"};
        body += before[next(4)];
        body += std::string(1 + next(kind == 4 ? 3000 : 40), '^');
        body += alphabet[next(sizeof alphabet - 1)];
      } else if (kind == 6) {
        for (uint32_t k = next(600); k > 0; --k) body += "^+";
        body += 'q';
      } else if (kind == 7) {
        body += plain[next(5)];
      } else {
        body += "abc";
      }
      if (lines && body.size() - lineStart > 70) {
        body += "^\r\n";
        lineStart = body.size();
      }
    }
    // far in, one that begins an element before a byte that begins no escape
    if (i % 3 == 0) body += begins[next(4)];
    body += "end";
    forms.push_back(header + body);
    d.write("F" + std::to_string(i) + ".FFF", forms.back());
    std::vector<size_t> at;
    for (int k = 0; k < 2; ++k) at.push_back(75 + next(static_cast<uint32_t>(body.size())));
    script += checkAndOffsets(i, at);
  }
  checkedInVimAsTheProgramReadsThem(d, script, forms);
}

// Bodies of one line of a megabyte and more, which the plugin reads in
// three parts (up to 64 KB in, the middle, the run of the carat, plus and
// hash characters and CR at the end) and the middle in parts of 4 MB: runs
// of carat characters and escapes stand across those places, unknown forms
// in each part and the body's last line end, the characters of bytes
// 80h-FFh (more than one byte in vim) at them; then a change typed into the
// middle of a line already read, and undone (the middle's reading is kept
// while the line stays unchanged).
TEST(VimPluginLongBodies, LinesOfAMegabyteReadInParts) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string header = defaultHeader();
  ASSERT_EQ(header.size(), 75u);
  // the elements of a body the program reads to its end
  const char* const elements[] = {"a", "x", "Q", "\xC1", "\x85", "\xDE", "\xE9", "+", "#", "2",
                                  "\r", "^A", "^z", "^@", "^_", "^2", "^^", "^+", "^#", "^\r"};
  const char after[] = "^+#\rxZ\xC1";
  Numbers next{2028};
  // a body of about `length` bytes, each of `inserted` put in between
  // elements once its number of bytes is passed
  auto body = [&](size_t length, const std::vector<std::pair<size_t, std::string>>& inserted) {
    std::string b;
    size_t k = 0;
    while (b.size() < length) {
      if (k < inserted.size() && b.size() >= inserted[k].first) b += inserted[k++].second;
      if (next(10) == 0) {
        b += std::string(2 * (1 + next(30)), '^');
        continue;
      }
      const std::string e = elements[next(sizeof elements / sizeof elements[0])];
      b += e;
      // an escape that takes one more byte, whatever it is
      if (e == "^+" || e == "^#" || e == "^\r") b += after[next(sizeof after - 1)];
    }
    return b;
  };
  // (where the line's parts begin: the body is the form's second line)
  const size_t front = 65536, part = 4194304;
  struct Row {
    size_t length;
    std::vector<std::pair<size_t, std::string>> inserted;
    std::string end;  // the body's last bytes, and what the form ends with
  };
  const std::string unknown = "^!", run(40, '^');
  const std::vector<Row> rows = {
      {1200000, {}, "end\r\n"},
      {1200000, {{30000, unknown}}, "end\r\n"},
      {1200000, {{front - 1, unknown}}, "end\r\n"},
      {1200000, {{front - 20, run}, {front + 100, unknown}}, "x^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"},
      {1200000, {{700000, unknown}}, "x^\r\n"},
      {1200000, {{front - 21, run + "x"}}, "x^^^\n"},
      {1200000, {}, "x^+"},
      {front + part + 200000, {{front + part - 20, run}}, "x^^^^^^^^^^^^^^^^\r\n"},
      {front + part + 200000, {{front + part + 150000, unknown}}, "end\r\n"},
  };
  TempDir d;
  std::vector<std::string> forms;
  std::string script;
  for (size_t i = 0; i < rows.size(); ++i) {
    forms.push_back(header + body(rows[i].length, rows[i].inserted) + rows[i].end);
    d.write("F" + std::to_string(i) + ".FFF", forms.back());
    std::vector<size_t> at = {75 + 1000, 75 + rows[i].length / 2, forms.back().size() - 3};
    script += checkAndOffsets(i, at);
  }
  // changes typed into the middle of the first line after its check, and
  // undone: two bytes put in, and a letter of a control escape made one
  // that begins none (the line as long as before)
  const size_t typed = 600000;
  std::string edited = forms[0];
  edited.insert(75 + typed, "^!");
  forms.push_back(edited);
  forms.push_back(forms[0]);
  const size_t letter = forms[0].find("x^A", 75 + typed) + 2;
  ASSERT_NE(letter, std::string::npos + 2);
  edited = forms[0];
  edited[letter] = '!';
  forms.push_back(edited);
  auto checked = [](size_t i) {
    return "let r = mirzel#check()\nlet out += ['" + std::to_string(i) + " ' . r.length . ' ' . "
           "(r.error ==# '' ? 'none' : substitute(r.error, ' ', '_', 'g')) . ' ' . "
           "(r.line > 0 ? FormOffset(r.line, r.col) : -1)]\n";
  };
  script += "edit! F0.FFF\ncall mirzel#check()\ncall GotoOffset(" + std::to_string(75 + typed) +
            ")\nexecute \"normal! i^!\\<Esc>\"\n" + checked(rows.size()) + "undo\n" +
            checked(rows.size() + 1) + "call GotoOffset(" + std::to_string(letter) +
            ")\nnormal! r!\n" + checked(rows.size() + 2);
  checkedInVimAsTheProgramReadsThem(d, script, forms);
}

// A header line whose carat, plus or hash character is LF (typed into it,
// the check character made to fit), over a body that holds NULs raw: vim
// holds a NUL as a NL too, but the program reads it as a plain byte, and so
// must the check.
TEST(VimPluginCheck, RolesOfLfLeaveRawNulsPlain) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  std::string data;
  for (int i = 0; i < 300; ++i) data += std::string("ab\0Cd\0!\0\0x ", 12);
  const std::string made = formMadeOf(data, {"^^0"});
  ASSERT_FALSE(made.empty());
  for (int role : {30, 31, 32}) {
    SCOPED_TRACE(role);
    std::string form = made;
    form[role] = '\n';
    // (the body's only escapes are its soft line breaks)
    for (size_t i = 75; role == 30 && i < form.size(); ++i) {
      if (form[i] == '^') form[i] = '\n';
    }
    unsigned sum = 0;
    for (size_t i = 0; i < 72; ++i) sum += static_cast<unsigned char>(form[i]);
    form[72] = static_cast<char>(((sum % 256) & 0x7F) | 0x20);
    TempDir d;
    d.write("DATA.FFF", form);
    std::string log;
    const std::vector<std::string> lines = runVim(
        d, "edit DATA.FFF\ncall writefile(['check ' . mirzel#check().message], 'result.txt')\n",
        false, &log);
    EXPECT_EQ(resultValue(lines, "check"), grouped(static_cast<long>(data.size())) +
                                               " bytes, the length of the original")
        << log;
  }
}

// The check after changes made in vim: unknown forms typed in, one before
// the other, taken out again, undone; each time it names the first one (the
// search is made again only from the first changed line).
TEST(VimPluginCheck, FollowsUnknownFormsTypedInVim) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string form = formMadeOf(original());
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("DATA.FFF", form);
  const std::string script =
      "edit DATA.FFF\n"
      "let out = []\n"
      "function! Note(name)\n"
      "  let r = mirzel#check()\n"
      "  call add(g:out, a:name . ' ' . (r.error ==# '' ? 'none' : r.line . ':' . r.col))\n"
      "endfunction\n"
      "call Note('read')\n"
      "call cursor(600, 1)\n"
      "execute \"normal! i^!\\<Esc>\"\n"
      "call Note('typed')\n"
      "call cursor(300, 1)\n"
      "execute \"normal! i^(\\<Esc>\"\n"
      "call Note('before')\n"
      "call cursor(800, 1)\n"
      "execute \"normal! i^{\\<Esc>\"\n"
      "call Note('after')\n"
      "call cursor(300, 1)\n"
      "normal! 2x\n"
      "call Note('removed')\n"
      "call cursor(100, 1)\n"
      "normal! 3dd\n"
      "call Note('lines')\n"
      "undo\nundo\nundo\nundo\nundo\n"
      "call Note('undone')\n"
      "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  EXPECT_EQ(resultValue(lines, "read"), "none") << log;
  EXPECT_EQ(resultValue(lines, "typed"), "600:1") << log;
  EXPECT_EQ(resultValue(lines, "before"), "300:1") << log;
  EXPECT_EQ(resultValue(lines, "after"), "300:1") << log;
  EXPECT_EQ(resultValue(lines, "removed"), "600:1") << log;
  EXPECT_EQ(resultValue(lines, "lines"), "597:1") << log;
  EXPECT_EQ(resultValue(lines, "undone"), "none") << log;
}

// What is typed into a text form goes in as typed, also when the vimrc's own
// FileType autocommand, run after the plugin, asks for spaces for tabs, a
// text width and automatic wrapping.
TEST(VimPluginTyping, TextGoesInAsTyped) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string form = formMadeOf(original());
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("DATA.FFF", form);
  const std::string typed = "\tone two three four five six seven eight nine ten eleven twelve";
  const std::string script =
      "autocmd FileType * setlocal expandtab tabstop=4 textwidth=20 formatoptions+=tca\n"
      "edit DATA.FFF\n"
      "call cursor(5, 1)\n"
      "execute \"normal! i" + typed.substr(1).insert(0, "\\t") + "\\<Esc>\"\n"
      "write\n"
      "call writefile(['done'], 'result.txt')\n";
  std::string log;
  runVim(d, script, true, &log);
  size_t line5 = 0;
  for (int l = 1; l < 5; ++l) line5 = form.find('\n', line5) + 1;
  std::string expected = form;
  expected.insert(line5, typed);
  EXPECT_TRUE(d.read("DATA.FFF") == expected) << log;
}

// A text form opened before the plugin could look at it (here: before
// :filetype plugin on, with a vimrc's 'fileencodings', which would convert
// it) is read again as binary once its file type is set, and written back
// unchanged.
TEST(VimPluginDetection, AFormReadBeforeThePluginIsReadAgainAsBinary) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string form = formMadeOf(original());
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("DATA.FFF", form);
  // runVim turns the plugin on first: this script reads the file without it.
  const std::string script =
      "filetype off\n"
      "set fileencodings=utf-8,latin1\n"
      "edit DATA.FFF\n"
      "let out = ['before ' . &binary . &fileencoding]\n"
      "filetype plugin on\n"
      "setfiletype mirzel\n"
      "let out += ['after ' . &binary, 'check ' . mirzel#check().message]\n"
      "call writefile(out, 'result.txt')\n"
      "write\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  EXPECT_EQ(resultValue(lines, "before"), "0latin1") << log;
  EXPECT_EQ(resultValue(lines, "after"), "1") << log;
  EXPECT_EQ(resultValue(lines, "check"),
            grouped(static_cast<long>(original().size())) + " bytes, the length of the original");
  EXPECT_TRUE(d.read("DATA.FFF") == form) << log;
}

// A form is named a form before vim's detection by a file's contents runs
// (which reads a form's first lines, with L0 its whole body): read once, in
// binary, FileType once; a script with a #! line is still named by vim.
TEST(VimPluginDetection, AFormIsNamedBeforeVimLooksAtItsContents) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string form = formMadeOf(original(), {"L0"});
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("DATA.FFF", form);
  d.write("run", "#!/bin/sh\necho hello\n");
  const std::string script =
      "let g:reads = 0\nlet g:types = 0\n"
      "autocmd BufReadPost * let g:reads += 1\n"
      "autocmd FileType * let g:types += 1\n"
      "edit DATA.FFF\n"
      "let out = ['form ' . &filetype . ' ' . &binary . ' ' . g:reads . ' ' . g:types,\n"
      "  \\ 'contents ' . (execute('scriptnames') =~# 'dist[/\\\\]script\\.vim'),\n"
      "  \\ 'check ' . mirzel#check().message]\n"
      "edit run\n"
      "let out += ['script ' . &filetype]\n"
      "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  EXPECT_EQ(resultValue(lines, "form"), "mirzel 1 1 1") << log;
  EXPECT_EQ(resultValue(lines, "contents"), "0") << log;
  EXPECT_EQ(resultValue(lines, "check"),
            grouped(static_cast<long>(original().size())) + " bytes, the length of the original");
  EXPECT_EQ(resultValue(lines, "script"), "sh") << log;
}

}  // namespace
