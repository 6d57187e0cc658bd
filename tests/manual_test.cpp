// The user's manual doc/MIRZELDC.TXT: a DOS text file (code page 437, CR LF,
// at most 79 columns) that quotes every message of the program and the help
// screen as the program shows them, and agrees with the README and the manual
// page on what a user runs into.
//
// The file is code page 437: edit it with `vim -c 'e ++enc=cp437 ++ff=dos'`,
// or through `iconv -f CP437 -t UTF-8` and back with `iconv -t CP437`.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"

#include "cmdline/option_messages.h"
#include "frame/exits.h"
#include "frame/frame_messages.h"
#include "textform/textform_messages.h"

namespace mirzel_test {
namespace {

const std::string kSource = MIRZEL_SOURCE_DIR;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `text` with each run of blanks and line ends as one blank, none in front:
// a message as it stands in the manual, wherever its lines break.
std::string blanksFolded(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\r' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

bool isContinuation(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// What makes `text` no DOS text file, one entry per fault (line numbers from
// 1): a line end other than CR LF, a line of more than 79 columns, a byte
// that means nothing as text (a control byte, DEL, the blank FFh), or a
// UTF-8 sequence, which in code page 437 reads as nonsense such as "├⌐" for
// "é".  A code page 437 box character followed by another (as "═╗", CDh
// BBh) is a well-formed UTF-8 pair too, so two-byte sequences count only
// when the second byte is no box character (80h-AFh).
std::vector<std::string> dosTextFaults(const std::string& text) {
  std::vector<std::string> faults;
  size_t line = 1, column = 0;
  auto fault = [&](const std::string& what) {
    faults.push_back("line " + std::to_string(line) + ": " + what);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      ++line;
      column = 0;
      continue;
    }
    if (b == '\r' || b == '\n') {
      fault("a lone " + std::string(b == '\r' ? "CR" : "LF"));
      ++line;
      column = 0;
      continue;
    }
    ++column;
    if (column == 80) fault("more than 79 columns");
    if (b < 0x20 || b == 0x7F || b == 0xFF) {
      char hex[8];
      snprintf(hex, sizeof hex, "%02Xh", b);
      fault("the byte " + std::string(hex) + " at column " + std::to_string(column));
      continue;
    }
    size_t follow = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b <= 0xEF ? 2 : 0;
    bool sequence = follow > 0 && i + follow < text.size();
    for (size_t k = 1; sequence && k <= follow; ++k)
      sequence = isContinuation(static_cast<uint8_t>(text[i + k]));
    if (!sequence && b >= 0xC2 && b <= 0xDF && i + 1 < text.size()) {
      const uint8_t next = static_cast<uint8_t>(text[i + 1]);
      sequence = next >= 0x80 && next <= 0xAF;
    }
    if (sequence) fault("UTF-8 at column " + std::to_string(column));
  }
  if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0))
    fault("no CR LF at the end");
  return faults;
}

std::string joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += f + "\n";
  return out;
}

TEST(DosTextCheck, TellsDosTextFromOtherText) {
  struct Case {
    const char* name;
    std::string text;
    bool dosText;
  };
  const std::string col79(79, 'x');
  const std::vector<Case> cases = {
      {"PlainLines", "one\r\ntwo\r\n", true},
      {"EmptyLines", "\r\n\r\nx\r\n", true},
      {"SeventyNineColumns", col79 + "\r\n", true},
      {"BoxCharacters", cp("╔═╗ ║é║ ╚═╝ ░▒▓ ┤╡") + "\r\n", true},
      {"EightyColumns", col79 + "x\r\n", false},
      {"LineFeedOnly", "one\ntwo\r\n", false},
      {"CarriageReturnOnly", "one\rtwo\r\n", false},
      {"NoLineEndAtTheEnd", "one\r\ntwo", false},
      {"Tab", "a\tb\r\n", false},
      {"EndOfFileMark", "a\r\n\x1a", false},
      {"Delete", "a\x7f\r\n", false},
      {"Utf8Letter", "caf\xc3\xa9\r\n", false},           // é
      {"Utf8Dash", "a \xe2\x80\x94 b\r\n", false},        // —
      {"Utf8BoxCharacter", "\xe2\x95\x90\xe2\x95\x97\r\n", false},  // ═╗
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = dosTextFaults(c.text);
    EXPECT_EQ(faults.empty(), c.dosText) << c.name << ":\n" << joined(faults);
  }
}

class Manual : public MirzelTest {
 protected:
  const std::string manual = readFile(kSource + "/doc/MIRZELDC.TXT");

  // The manual's lines, without their CR LF.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = manual.find("\r\n", start)) != std::string::npos; start = end + 2)
      out.push_back(manual.substr(start, end - start));
    return out;
  }
};

TEST_F(Manual, IsADosTextFile) {
  ASSERT_FALSE(manual.empty());
  EXPECT_EQ(joined(dosTextFaults(manual)), "");
}

// A message as the manual quotes it: its first line without the blanks around
// it and the bells in it, and further lines while that is shorter than ten
// characters ("Warning!" says little alone).
std::vector<std::string> quotedLines(const std::string& message) {
  std::vector<std::string> out;
  size_t taken = 0, start = 0;
  while (taken < 10 && start < message.size()) {
    size_t end = message.find("\r\n", start);
    if (end == std::string::npos) end = message.size();
    std::string line;
    for (char c : message.substr(start, end - start))
      if (c != '\a') line += c;
    const size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') - first + 1);
    if (line.size() > 1) {
      out.push_back(line);
      taken += line.size();
    }
    start = end + 2;
  }
  return out;
}

// The names that the core's messages files declare (`extern const char
// kName[];`), so that a message added there without a row below fails.
std::vector<std::string> declaredMessageNames() {
  std::vector<std::string> names;
  for (const char* header : {"src/frame/frame_messages.h", "src/cmdline/option_messages.h",
                             "src/textform/textform_messages.h"}) {
    const std::string text = readFile(kSource + "/" + header);
    const std::string lead = "extern const char ";
    for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
      const size_t start = at + lead.size();
      names.push_back(text.substr(start, text.find('[', start) - start));
    }
  }
  return names;
}

struct HostText {
  std::string where;  // file and name
  std::string text;
};

// Decodes the C string literals from `at` up to the ';' that ends the
// definition; false when something else (a macro) stands between them.
bool stringLiterals(const std::string& source, size_t at, std::string& out) {
  for (; at < source.size() && source[at] != ';'; ++at) {
    const char c = source[at];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c != '"') return false;
    for (++at; at < source.size() && source[at] != '"'; ++at) {
      if (source[at] != '\\') {
        out += source[at];
        continue;
      }
      const char e = source[++at];
      switch (e) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case '0': out += '\0'; break;
        case 'x': {
          out += static_cast<char>(std::stoi(source.substr(at + 1, 2), nullptr, 16));
          at += 2;
          break;
        }
        default: out += e;
      }
    }
  }
  return true;
}

// Every text that a host shows of its own: each `const char kName[] = "...";`
// in the hosts' sources (all but the in-memory host's) and each `.asciz` of
// their start code.
std::vector<HostText> hostTexts() {
  std::vector<HostText> texts;
  FILE* list = popen(("find '" + kSource + "/src/platform' -name '*.cpp' ! -path '*/memory/*' | sort").c_str(), "r");
  EXPECT_NE(list, nullptr);
  if (list == nullptr) return texts;
  char line[4096];
  while (fgets(line, sizeof line, list) != nullptr) {
    std::string path(line);
    while (!path.empty() && path.back() == '\n') path.pop_back();
    const std::string source = readFile(path);
    const std::string file = path.substr(kSource.size() + 1);
    for (const std::string& lead : {std::string("const char k"), std::string(".asciz ")}) {
      for (size_t at = source.find(lead); at != std::string::npos; at = source.find(lead, at + 1)) {
        size_t from = at + lead.size();
        std::string name = lead;
        if (lead[0] == 'c') {
          const size_t bracket = source.find("[] =", from);
          if (bracket == std::string::npos || source.find_first_of(";\n", from) < bracket) continue;
          name = "k" + source.substr(from, bracket - from);
          from = bracket + 4;
        }
        std::string text;
        if (lead[0] == '.') {
          const size_t end = source.find('\n', from);
          text.clear();
          std::string literal = source.substr(from, end - from) + ";";
          EXPECT_TRUE(stringLiterals(literal, 0, text)) << file << ": " << literal;
        } else {
          EXPECT_TRUE(stringLiterals(source, from, text)) << file << ": " << name << " is no plain text";
        }
        texts.push_back({file + ": " + name, text});
      }
    }
  }
  pclose(list);
  return texts;
}

TEST_F(Manual, QuotesEveryMessage) {
  struct Message {
    const char* name;
    std::string text;
  };
  std::vector<Message> messages = {
      {"kIllegallyModifiedMessage", ::kIllegallyModifiedMessage},
      {"kDosVersionMessage", ::kDosVersionMessage},
      {"kNotEnoughMemoryMessage", ::kNotEnoughMemoryMessage},
      {"kNoFileNameMessage", ::kNoFileNameMessage},
      {"kPlusEqualsHashMessage", ::kPlusEqualsHashMessage},
      {"kPlusEqualsCaratMessage", ::kPlusEqualsCaratMessage},
      {"kCaratEqualsHashMessage", ::kCaratEqualsHashMessage},
      {"kZeroLengthMessage", ::kZeroLengthMessage},
      {"kRMessage", ::kRMessage},
      {"kNameTwiceMessage", ::kNameTwiceMessage},
      {"kFMessage", ::kFMessage},
      {"kCaratMessage", ::kCaratMessage},
      {"kCaratRangeMessage", ::kCaratRangeMessage},
      {"kCaratRangeMessageLastLine", ::kCaratRangeMessageLastLine},
      {"kEMessage", ::kEMessage},
      {"kEPathMessage", ::kEPathMessage},
      {"kPlusRangeMessage", ::kPlusRangeMessage},
      {"kPlusRangeMessageLastLine", ::kPlusRangeMessageLastLine},
      {"kHashMessage", ::kHashMessage},
      {"kLMessage", ::kLMessage},
      {"kLMessageLastLine", ::kLMessageLastLine},
      {"kUnknownOptionMessage", ::kUnknownOptionMessage},
      {"kTooBigMessage", ::kTooBigMessage},
      {"kExistsQuestion", ::kExistsQuestion},
      {"kNotDeletedMessage", ::kNotDeletedMessage},
      {"kDeletingMessage", ::kDeletingMessage},
      {"kTextFormMadeBox", ::kTextFormMadeBox},
      {"kSameFileMessage", ::kSameFileMessage},
      {"kAmbiguousPlusMessage", ::kAmbiguousPlusMessage},
      {"kAmbiguousHashMessage", ::kAmbiguousHashMessage},
      {"kAmbiguousMarkAdvice", ::kAmbiguousMarkAdvice},
      {"kShortFileMessage", ::kShortFileMessage},
      {"kVersionMessage", ::kVersionMessage},
      {"kHeaderWarning", ::kHeaderWarning},
      {"kOptionsWarning", ::kOptionsWarning},
      {"kRefusalMessage", ::kRefusalMessage},
      {"kLengthMessage", ::kLengthMessage},
      {"kYesConvertingLine", ::kYesConvertingLine},
      {"kNoAbortingLine", ::kNoAbortingLine},
      {"kMissingAfterCaratMessage", ::kMissingAfterCaratMessage},
      {"kMissingAfterPlusMessage", ::kMissingAfterPlusMessage},
      {"kMissingAfterHashMessage", ::kMissingAfterHashMessage},
      {"kMissingLineFeedMessage", ::kMissingLineFeedMessage},
      {"kUnknownCodeMessage", ::kUnknownCodeMessage},
      {"kBadExtensionMessage", ::kBadExtensionMessage},
      {"kControlCodeNameMessage", ::kControlCodeNameMessage},
      {"kResultReplacedMessage", ::kResultReplacedMessage},
      {"kSoftwareMadeBox", ::kSoftwareMadeBox},
      {"kTakenMeanwhileMessage", ::kTakenMeanwhileMessage},
      {"kChangedWhileAskingMessage", ::kChangedWhileAskingMessage},
      {"kKeptResultLine", ::kKeptResultLine},
      {"kKeptPartLine", ::kKeptPartLine},
  };
  for (const std::string& name : declaredMessageNames()) {
    bool listed = false;
    for (const Message& m : messages) listed = listed || name == m.name;
    EXPECT_TRUE(listed) << name << " is declared in a messages file but not checked here: add it";
  }
  for (uint16_t code = 0; code <= 18; ++code)
    messages.push_back({"dosErrorMessage", ::dosErrorMessage(code)});
  for (const HostText& t : hostTexts()) messages.push_back({"host", t.text});
  for (const Message& m : messages) {
    for (const std::string& line : quotedLines(m.text))
      EXPECT_NE(manual.find(line), std::string::npos)
          << m.name << ": the manual does not quote \"" << cp437ToUtf8(line) << "\"";
  }
}

// The commands beside the conversion: each of their messages (the fixed
// pieces between its %s and %u) and each of their lines in --help stands in
// the manual, whose lines may break a message anywhere between words.
TEST_F(Manual, QuotesEveryMessageOfTheCommands) {
  const std::string manualText = blanksFolded(manual);
  int pieces = 0;
  for (const char* file : {"src/commands/command_messages.cpp", "src/commands/command_table.cpp"}) {
    const std::string source = readFile(kSource + "/" + file);
    for (size_t at = source.find(" = "); at != std::string::npos; at = source.find(" = ", at + 1)) {
      if (source.compare(at + 3, 1, "\"") != 0 && source.compare(at + 3, 5, "\n    ") != 0) continue;
      std::string text;
      if (!stringLiterals(source, at + 3, text)) continue;
      // the pieces between the conversions of the format
      for (size_t from = 0; from <= text.size();) {
        size_t percent = text.find('%', from);
        if (percent == std::string::npos) percent = text.size();
        std::string piece = blanksFolded(text.substr(from, percent - from));
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        while (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
        if (piece.size() >= 8) {
          ++pieces;
          EXPECT_NE(manualText.find(piece), std::string::npos)
              << file << ": the manual does not quote \"" << piece << "\"";
        }
        if (percent == text.size()) break;
        from = text.find_first_of("suX", percent + 1) + 1;
      }
    }
    // the lines of --help: the table's literals that begin "mirzel --"
    for (size_t at = source.find("\"mirzel --"); at != std::string::npos;
         at = source.find("\"mirzel --", at + 1)) {
      std::string text;
      stringLiterals(source, at, text);
      text = text.substr(0, text.find("\r\n"));
      ++pieces;
      EXPECT_NE(manual.find("  " + text + "\r\n"), std::string::npos) << "the manual does not list " << text;
    }
  }
  EXPECT_GT(pieces, 50) << "the messages were not found in their files";
}

// The hosts' texts are found, the start code's among them.
TEST(HostTexts, AreFoundInTheHostsSources) {
  std::string all;
  for (const HostText& t : hostTexts()) all += t.where + " = " + t.text + "\n";
  for (const char* text : {"No key can be read: the keyboard input has ended.\r\n",
                           "The command line is longer than 126 characters.\r\n",
                           "386 or above needed.\r\n", "mirzel: to convert "})
    EXPECT_NE(all.find(text), std::string::npos) << text << " not among:\n" << all;
}

TEST_F(Manual, ShowsTheHelpScreenAsTheProgramDoes) {
  RunResult r = run({});
  ASSERT_TRUE(exitedWith(r, 0));
  const std::string box = afterBanner(r) + "\r\n";
  const std::vector<std::string> manualLines = lines();
  size_t shown = 0;
  for (size_t start = 0, end; (end = box.find("\r\n", start)) != std::string::npos;
       start = end + 2, ++shown) {
    const std::string line = box.substr(start, end - start);
    bool found = false;
    for (const std::string& m : manualLines) found = found || m == line;
    EXPECT_TRUE(found) << "the manual lacks the help screen's line " << shown + 1 << ": "
                       << cp437ToUtf8(line);
  }
  EXPECT_EQ(shown, 20u);
}

// The examples of chapter 4 that convert PROG.EXE or PROG.FFF, each run as
// printed: every one makes its file.
TEST_F(Manual, OptionExamplesRunAsPrinted) {
  const std::string program = "\xb4\x09\xba\x0c\x01\xcd\x21\xcd\x20Hello, world!\r\n$\x00\x00\x00\x80\xc1\xff";
  size_t examples = 0;
  for (const std::string& line : lines()) {
    const std::string lead = "              MIRZEL Fprog.";
    if (line.compare(0, lead.size(), lead) != 0) continue;
    // The command ends where two blanks begin its explanation.
    std::string command = line.substr(lead.size() - 12);
    command = command.substr(0, command.find("  "));
    std::vector<std::string> args;
    for (size_t at = 0; at < command.size();) {
      const size_t end = std::min(command.find(' ', at), command.size());
      args.push_back(command.substr(at, end - at));
      at = end + 1;
    }
    args.erase(args.begin());  // MIRZEL
    SCOPED_TRACE(command);
    ++examples;
    for (const std::string& name : dir.list()) std::remove(dir.pathOf(name).c_str());
    dir.write("PROG.EXE", program);
    if (args[0] == "Fprog.fff") {
      ASSERT_TRUE(exitedWith(runNoTty({"Fprog.exe"}), 0));
      std::remove(dir.pathOf("PROG.EXE").c_str());
    }
    RunResult r = runNoTty(args);
    EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
    EXPECT_NE(afterBanner(r).find("properly made"), std::string::npos) << r.describe();
  }
  EXPECT_GE(examples, 10u) << "the examples of chapter 4 were not found";
}

// Runs of whitespace as one blank, so that a phrase is found across lines.
std::string flowed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}

// Each way a run ends with a given exit code, run for real, and how the
// README, the manual and the manual page say it.
TEST_F(Manual, ExitCodesAreAsTheDocumentsSay) {
  struct Ending {
    const char* what;
    std::function<RunResult()> run;
    int exitCode;
    std::string readme, manual, manPage;
  };
  auto makeForm = [this] {
    dir.write("X.BIN", "some bytes\r\n");
    EXPECT_TRUE(exitedWith(runNoTty({"Fx.bin"}), 0));
    std::remove(dir.pathOf("X.BIN").c_str());
  };
  const std::vector<Ending> endings = {
      {"help screen", [this] { return runNoTty({}); }, 0,
       "the help screen, the chart or (on Linux) the version line was shown",
       "after the help screen and the chart (and on Linux after --help and --version)",
       "the help screen, the chart or the version line was shown"},
      {"version line", [this] { return runNoTty({"--version"}); }, 0,
       "the help screen, the chart or (on Linux) the version line was shown",
       "(and on Linux after --help and --version)",
       "the help screen, the chart or the version line was shown"},
      {"N to the typed options",
       [&] {
         makeForm();
         return runNoTty({"Fx.fff", "L80"}, "n\n");
       },
       0, "you answered N to the warning about typed options",
       "when you answer N to the question about typed options",
       "the warning about typed options was declined"},
      {"N to the changed header line",
       [&] {
         makeForm();
         std::string form = dir.read("X.FFF");
         form[50] = 'x';
         dir.write("X.FFF", form);
         return runNoTty({"Fx.fff"}, "n\n");
       },
       1, "an N to the warning about a changed header line",
       "and so does an N to the other two questions",
       "N to the warning about a changed header line"},
      {"N to the deletion",
       [&] {
         dir.write("X.BIN", "some bytes\r\n");
         dir.write("X.FFF", "an old text file\r\n");
         return runNoTty({"Fx.bin"}, "n\n");
       },
       1, "or to \"Can I delete it?\"", "and so does an N to the other two questions",
       "or to the deletion of an existing text file"},
      {"the hint",
       [&] {
         dir.write("greet", "x");
         return runNoTty({"greet"});
       },
       1, "and on Linux the hint for a name typed without F",
       "and on Linux the hint for a name typed without F", "the hint for a name typed without"},
  };
  const std::string readme = flowed(readFile(kSource + "/README.md"));
  const std::string manualText = flowed(manual);
  const std::string manPage = flowed(readFile(kSource + "/doc/mirzel.1"));
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    for (const std::string& name : dir.list()) std::remove(dir.pathOf(name).c_str());
    RunResult r = e.run();
    EXPECT_TRUE(exitedWith(r, e.exitCode)) << r.describe();
    const std::string code = "Exit code " + std::to_string(e.exitCode) + ":";
    const size_t at = readme.find(code);
    ASSERT_NE(at, std::string::npos) << "README.md lacks " << code;
    const size_t end = readme.find("Exit code", at + code.size());
    EXPECT_NE(readme.substr(at, end == std::string::npos ? std::string::npos : end - at).find(e.readme),
              std::string::npos)
        << "README.md's " << code << " lacks: " << e.readme;
    EXPECT_NE(manualText.find(e.manual), std::string::npos) << "MIRZELDC.TXT lacks: " << e.manual;
    EXPECT_NE(manPage.find(e.manPage), std::string::npos) << "doc/mirzel.1 lacks: " << e.manPage;
  }
}

// What a user runs into, said the same way by all three documents.
TEST_F(Manual, ReadmeAndManPageSayWhatTheManualSays) {
  const std::string readme = readFile(kSource + "/README.md");
  const std::string manPage = readFile(kSource + "/doc/mirzel.1");
  const std::vector<const char*> facts = {
      "16,777,215",
      "126 characters",
      "MIRZELDC.TXT",
      "X.JPE",
      "chmod +x",
      ".gitattributes",
      "No key can be read: the keyboard input has ended.",
      "No access allowed.",
      "This device is not the same as before.",
      "386 or above needed.",
      "/dev/null",
      ":help mirzel",
      "~/.vim/pack/mirzel/start/mirzel",
      "/usr/share/vim/vimfiles/pack/mirzel/start/mirzel",
  };
  for (const char* fact : facts) {
    EXPECT_NE(manual.find(fact), std::string::npos) << "MIRZELDC.TXT lacks: " << fact;
    EXPECT_NE(readme.find(fact), std::string::npos) << "README.md lacks: " << fact;
    EXPECT_NE(manPage.find(fact), std::string::npos) << "doc/mirzel.1 lacks: " << fact;
  }
  // The Linux program's own, which the manual page spells with troff's
  // escapes.
  const std::vector<const char*> linuxFacts = {
      "--version",
      "mirzel 1.0 (text form 0000)",
      "mirzel: to convert greet, give its name after F: mirzel Fgreet",
      "nano -N",
      "MIRZELDC.utf8.txt",
      "editorconfig",
      "gitattributes",
  };
  for (const char* fact : linuxFacts) {
    EXPECT_NE(manual.find(fact), std::string::npos) << "MIRZELDC.TXT lacks: " << fact;
    EXPECT_NE(readme.find(fact), std::string::npos) << "README.md lacks: " << fact;
  }
}

// The messages of --patch, --apply and --show: every fixed piece of each
// (between its %s and %u), wherever the manual's lines break it.
TEST_F(Manual, QuotesEveryMessageOfThePatchCommands) {
  const std::string text = blanksFolded(manual);
  const std::string source = readFile(kSource + "/src/commands/patch_messages.cpp");
  std::vector<std::string> messages;
  for (size_t at = source.find("const char k"); at != std::string::npos; at = source.find("const char k", at + 1)) {
    const size_t equals = source.find("= ", at);
    if (source.compare(equals + 2, 1, "{") == 0) {
      // a table of texts
      for (size_t q = source.find('"', equals); q < source.find("};", equals); q = source.find('"', q + 1)) {
        const size_t end = source.find('"', q + 1);
        messages.push_back(source.substr(q + 1, end - q - 1));
        q = end;
      }
      continue;
    }
    std::string message;
    EXPECT_TRUE(stringLiterals(source, equals + 2, message)) << source.substr(at, 40);
    messages.push_back(message);
  }
  EXPECT_GT(messages.size(), 30u);
  for (const std::string& message : messages) {
    std::string piece;
    for (size_t i = 0; i <= message.size(); ++i) {
      if (i == message.size() || message[i] == '%') {
        const std::string p = blanksFolded(piece);
        const size_t first = p.find_first_not_of(" ,.:;()-");
        const std::string trimmed = first == std::string::npos ? "" : p.substr(first);
        if (trimmed.size() >= 8) {
          EXPECT_NE(text.find(trimmed), std::string::npos) << "the manual does not quote \"" << trimmed << "\"";
        }
        piece.clear();
        if (i < message.size()) {
          while (i + 1 < message.size() && !isalpha(static_cast<unsigned char>(message[i + 1]))) ++i;
          ++i;  // the conversion's letter
        }
        continue;
      }
      piece += message[i];
    }
  }
}

// The three patch commands in the README, the manual and the manual page,
// with the metadata line that a patch carries.
TEST_F(Manual, ReadmeAndManPageDescribeThePatchCommands) {
  const std::string readme = readFile(kSource + "/README.md");
  const std::string manPage = readFile(kSource + "/doc/mirzel.1");
  EXPECT_NE(readme.find("## Sharing a change"), std::string::npos);
  for (const char* command : {"--patch", "--apply", "--show"}) {
    EXPECT_NE(manual.find(std::string("mirzel ") + command), std::string::npos) << command;
    EXPECT_NE(readme.find(std::string("mirzel ") + command), std::string::npos) << command;
    EXPECT_NE(manPage.find(std::string(".B mirzel \\-\\-") + (command + 2)), std::string::npos) << command;
  }
  for (const char* fact : {"mirzel 1.0 GAME.EXE 28672 1994-03-11T12:00:00", "GAME.EXE.BAK", "IPS"}) {
    EXPECT_NE(manual.find(fact), std::string::npos) << "MIRZELDC.TXT lacks: " << fact;
    EXPECT_NE(readme.find(fact), std::string::npos) << "README.md lacks: " << fact;
  }
}

}  // namespace
}  // namespace mirzel_test
