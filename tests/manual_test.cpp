// The user's manual doc/MIRZELDC.TXT: a DOS text file (code page 437, CR LF,
// at most 79 columns) that quotes every message of the program and the help
// screen as the program shows them, and agrees with the README and the manual
// page on what a user runs into.
//
// The file is code page 437: edit it with `vim -c 'e ++enc=cp437 ++ff=dos'`,
// or through `iconv -f CP437 -t UTF-8` and back with `iconv -t CP437`.
#include <cstdint>
#include <cstdio>
#include <fstream>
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

TEST_F(Manual, QuotesEveryMessage) {
  struct Message {
    const char* name;
    std::string text;
  };
  std::vector<Message> messages = {
      {"IllegallyModified", ::kIllegallyModifiedMessage},
      {"DosVersion", ::kDosVersionMessage},
      {"NotEnoughMemory", ::kNotEnoughMemoryMessage},
      {"NoFileName", ::kNoFileNameMessage},
      {"PlusEqualsHash", ::kPlusEqualsHashMessage},
      {"PlusEqualsCarat", ::kPlusEqualsCaratMessage},
      {"CaratEqualsHash", ::kCaratEqualsHashMessage},
      {"ZeroLength", ::kZeroLengthMessage},
      {"R", ::kRMessage},
      {"NameTwice", ::kNameTwiceMessage},
      {"F", ::kFMessage},
      {"Carat", ::kCaratMessage},
      {"CaratRange", ::kCaratRangeMessage},
      {"CaratRangeLastLine", ::kCaratRangeMessageLastLine},
      {"E", ::kEMessage},
      {"EPath", ::kEPathMessage},
      {"PlusRange", ::kPlusRangeMessage},
      {"PlusRangeLastLine", ::kPlusRangeMessageLastLine},
      {"Hash", ::kHashMessage},
      {"L", ::kLMessage},
      {"LLastLine", ::kLMessageLastLine},
      {"UnknownOption", ::kUnknownOptionMessage},
      {"TooBig", ::kTooBigMessage},
      {"Exists", ::kExistsQuestion},
      {"NotDeleted", ::kNotDeletedMessage},
      {"Deleting", ::kDeletingMessage},
      {"TextFormMade", ::kTextFormMadeBox},
      {"SameFile", ::kSameFileMessage},
      {"AmbiguousPlus", ::kAmbiguousPlusMessage},
      {"AmbiguousHash", ::kAmbiguousHashMessage},
      {"AmbiguousMarkAdvice", ::kAmbiguousMarkAdvice},
      {"ShortFile", ::kShortFileMessage},
      {"Version", ::kVersionMessage},
      {"HeaderWarning", ::kHeaderWarning},
      {"OptionsWarning", ::kOptionsWarning},
      {"Refusal", ::kRefusalMessage},
      {"Length", ::kLengthMessage},
      {"YesConverting", ::kYesConvertingLine},
      {"NoAborting", ::kNoAbortingLine},
      {"MissingAfterCarat", ::kMissingAfterCaratMessage},
      {"MissingAfterPlus", ::kMissingAfterPlusMessage},
      {"MissingAfterHash", ::kMissingAfterHashMessage},
      {"MissingLineFeed", ::kMissingLineFeedMessage},
      {"UnknownCode", ::kUnknownCodeMessage},
      {"BadExtension", ::kBadExtensionMessage},
      {"ControlCodeName", ::kControlCodeNameMessage},
      {"ResultReplaced", ::kResultReplacedMessage},
      {"SoftwareMade", ::kSoftwareMadeBox},
      // The hosts' own messages.
      {"NoKey", "No key can be read: the keyboard input has ended.\r\n"},
      {"TailTooLong", "The command line is longer than 126 characters.\r\n"},
      {"TailWithCarriageReturn",
       "The command line holds a carriage return, which would end it early.\r\n"},
      {"Needs386", "386 or above needed.\r\n"},
      {"ScreenFile", "  is where this run's screen goes (standard output or\r\n"},
  };
  for (uint16_t code = 0; code <= 18; ++code)
    messages.push_back({"DosError", ::dosErrorMessage(code)});
  for (const Message& m : messages) {
    for (const std::string& line : quotedLines(m.text))
      EXPECT_NE(manual.find(line), std::string::npos)
          << m.name << ": the manual does not quote \"" << cp437ToUtf8(line) << "\"";
  }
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
  };
  for (const char* fact : facts) {
    EXPECT_NE(manual.find(fact), std::string::npos) << "MIRZELDC.TXT lacks: " << fact;
    EXPECT_NE(readme.find(fact), std::string::npos) << "README.md lacks: " << fact;
    EXPECT_NE(manPage.find(fact), std::string::npos) << "doc/mirzel.1 lacks: " << fact;
  }
}

}  // namespace
}  // namespace mirzel_test
