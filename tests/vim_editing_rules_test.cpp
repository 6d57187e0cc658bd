// Two readers of the same rules: the vim plugin (in a real vim) and the
// program's commands (src/editing) must give the same answers on the same
// forms: the first place of every string of six or more characters of a
// compiled program and a DOS program, the spare bytes after each string,
// the form a replacement leaves, the repair of the real tools' damage, and
// what the check says of the length.
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "harness/vim_session.h"
#include "support/sample_forms.h"
#include "support/shell_run.h"

using namespace mirzel_test;
using sample_forms::textFor;

namespace {

using shell_run::shellIn;

// n with a comma before each group of three digits, as the program says it.
std::string grouped(unsigned long n) {
  std::string s = std::to_string(n);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
  return s;
}

std::string sampleData() {
  return sample_forms::fileBytes(MIRZEL_COMPILED_PROGRAM) + sample_forms::dosProgram();
}

// A string for a vim script in single quotes.
std::string vimQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

struct Setting {
  const char* name;
  std::vector<std::string> options;
};

class VimAndCommands : public ::testing::TestWithParam<Setting> {};

// The first place of each string, by the plugin from the start of the body
// and by --find; and the spare bytes after each string that --strings
// lists, by :MirzelRoom on its last byte.
TEST_P(VimAndCommands, FindAndRoomGiveTheSameAnswers) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string data = sampleData();
  const std::string form = formMadeOf(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  TempDir d;
  d.write("DATA.FFF", form);
  const std::vector<std::string> strings = sample_forms::printableStrings(data);
  std::string texts;
  for (const std::string& s : strings) texts += textFor(s) + "\n";
  // the strings that --strings lists: last byte, spare
  RunResult listed = runWithoutTerminal({"--strings", "DATA.FFF"}, d.path());
  ASSERT_TRUE(exitedWith(listed, 0)) << listed.describe();
  std::vector<std::pair<long, long>> rooms;
  for (size_t at = 0; at < listed.stdoutBytes.size();) {
    const size_t end = listed.stdoutBytes.find('\n', at);
    const std::string line = listed.stdoutBytes.substr(at, end - at);
    const long offset = std::stol(line.substr(0, 8), nullptr, 16);
    const long length = std::stol(line.substr(10, 6));
    const long spare = std::stol(line.substr(17, 6));
    rooms.push_back({offset + length - 1, spare});
    at = end + 1;
  }
  std::string offsets;
  for (const auto& r : rooms) offsets += std::to_string(r.first) + "\n";
  d.write("texts.txt", texts);
  d.write("offsets.txt", offsets);
  const std::string script =
      "edit DATA.FFF\n"
      "let out = []\n"
      "for t in readfile('texts.txt')\n"
      "  call cursor(2, 1)\n"
      "  let p = mirzel#find(t)\n"
      "  call add(out, p[0] ? mirzel#offset_at(line('.'), col('.')) : -1)\n"
      "endfor\n"
      "for o in readfile('offsets.txt')\n"
      "  call mirzel#goto(o)\n"
      "  let r = mirzel#room()\n"
      "  call add(out, r.ok ? r.spare : -1)\n"
      "endfor\n"
      "call writefile(out, 'result.txt')\n";
  std::string log;
  const std::vector<std::string> lines = runVim(d, script, false, &log);
  ASSERT_EQ(lines.size(), strings.size() + rooms.size()) << log;
  for (size_t i = 0; i < strings.size(); ++i) {
    RunResult f = runWithoutTerminal({"--find", "DATA.FFF", textFor(strings[i])}, d.path());
    const std::string first = f.stdoutBytes.substr(5, f.stdoutBytes.find(' ', 5) - 5);
    std::string plain;
    for (char c : first) {
      if (c != ',') plain += c;
    }
    EXPECT_EQ(plain, lines[i]) << "find " << textFor(strings[i]);
  }
  for (size_t i = 0; i < rooms.size(); ++i) {
    EXPECT_EQ(std::to_string(rooms[i].second), lines[strings.size() + i])
        << "room of the string ending at byte " << rooms[i].first;
  }
}

// A replacement by the plugin and by --replace leaves the same form.
TEST_P(VimAndCommands, ReplaceLeavesTheSameForm) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  const std::string data = sampleData();
  const std::string form = formMadeOf(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  struct Row {
    std::string old, now;
    bool nuls;
  };
  const std::vector<Row> rows = {
      {"Appuyez sur une touche", "Une touche", false},
      {"Appuyez sur une touche", "Une touche", true},
      {"Appuyez sur une touche pour continuer...", "Appuyez sur une touche pour continuer, svp", false},
      {"Men\\xA3", "M\\x82nu", false},
      {"Disque plein", "Disk full", false},
      {"nom.\\x0D\\x0A$", "nom!\\x0D\\x0A$", false},
      {"Press any key", "Eine Taste dr\\x81cken", false},  // no room: both refuse
      {"Press any key", "Hit any key", true},
  };
  TempDir d;
  std::string script;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string vimName = "VIM" + std::to_string(i) + ".FFF";
    d.write(vimName, form);
    d.write("CMD" + std::to_string(i) + ".FFF", form);
    script += "edit " + vimName + "\ncall cursor(2, 1)\nlet r = mirzel#replace(" + vimQuoted(rows[i].old) +
              ", " + vimQuoted(rows[i].now) + ", " + (rows[i].nuls ? "1" : "0") +
              ")\ncall add(out, r.ok . ' ' . r.message)\nwrite\n";
  }
  std::string log;
  const std::vector<std::string> lines =
      runVim(d, "let out = []\n" + script + "call writefile(out, 'result.txt')\n", false, &log);
  ASSERT_EQ(lines.size(), rows.size()) << log;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].old + " -> " + rows[i].now);
    const std::string name = "CMD" + std::to_string(i) + ".FFF";
    // the first place, as the plugin takes the next one from the start
    RunResult found = runWithoutTerminal({"--find", name, rows[i].old}, d.path());
    ASSERT_TRUE(exitedWith(found, 0)) << found.describe();
    std::string first = found.stdoutBytes.substr(5, found.stdoutBytes.find(' ', 5) - 5);
    first.erase(std::remove(first.begin(), first.end(), ','), first.end());
    std::vector<std::string> args = {"--replace", name, rows[i].old, rows[i].now, "--at", first};
    if (rows[i].nuls) args.push_back("--nul");
    RunResult r = runWithoutTerminal(args, d.path());
    EXPECT_EQ(r.exitCode == 0, lines[i].substr(0, 2) == "1 ") << lines[i] << r.stderrBytes;
    EXPECT_TRUE(d.read(name) == d.read("VIM" + std::to_string(i) + ".FFF")) << "the forms differ: " << lines[i];
  }
}

// The damage of the real tools: the plugin's repair and --repair write the
// same form, and the check of the damaged form gives the same length; also
// for random bytes of 300 KB re-encoded as UTF-8 (many chunks of lines,
// whose counts the repair's trial tells the check on opening), and with an
// unknown form put in.
TEST_P(VimAndCommands, RepairAndCheckGiveTheSameAnswers) {
  if (vimPath().empty()) GTEST_SKIP() << "vim is not installed: the vim plugin is not tested";
  if (shellIn("/", "command -v dos2unix").empty()) GTEST_SKIP() << "dos2unix is not installed";
  std::string noise;
  uint32_t seed = 437;
  for (int i = 0; i < 300000; ++i) noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  const char* const reencodings[] = {
      "iconv -f cp437 -t utf-8 F.FFF > B && mv B F.FFF",
      "iconv -f cp437 -t utf-8 F.FFF > B && sed '4000s/^./^\xc3\xa9/' B > F.FFF",
  };
  for (const char* damage : reencodings) {
    SCOPED_TRACE(damage);
    TempDir d;
    d.write("F.FFF", formMadeOf(noise, GetParam().options));
    shellIn(d.path(), damage);
    d.write("V.FFF", d.read("F.FFF"));
    std::string log;
    const std::vector<std::string> lines = runVim(
        d, "edit V.FFF\nlet c = mirzel#check()\ncall writefile([c.length], 'result.txt')\n", false,
        &log);
    ASSERT_EQ(lines.size(), 1u) << log;
    RunResult check = runWithoutTerminal({"--check", "F.FFF"}, d.path());
    // (the length the body stands for, or up to the unknown form)
    const size_t body = check.stdoutBytes.find("body: ");
    ASSERT_NE(body, std::string::npos) << check.stdoutBytes;
    const std::string said = check.stdoutBytes.substr(body, check.stdoutBytes.find('\n', body) - body);
    EXPECT_NE(said.find(" " + grouped(std::stoul(lines[0])) + " bytes"), std::string::npos)
        << lines[0] << "\n" << check.stdoutBytes;
  }
  const std::string data = sampleData();
  const std::string form = formMadeOf(data, GetParam().options);
  ASSERT_FALSE(form.empty());
  const char* const damages[] = {
      "dos2unix -q -f F.FFF",
      "printf '\\357\\273\\277' > B && cat F.FFF >> B && mv B F.FFF",
      "iconv -f latin1 -t utf-8 F.FFF > B && mv B F.FFF",
      "iconv -f cp437 -t utf-8 F.FFF > B && mv B F.FFF",
      "dos2unix -q -f F.FFF && truncate -s -1 F.FFF",
      "sed -i 's/Appuyez/Appuyez donc/' F.FFF",
      "sed -i 's/Appuyez/Appuyez donc/' F.FFF && dos2unix -q -f F.FFF",
  };
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    TempDir d;
    d.write("F.FFF", form);
    shellIn(d.path(), damage);
    const std::string damaged = d.read("F.FFF");
    d.write("V.FFF", damaged);
    const std::string script =
        "edit V.FFF\n"
        "let c = mirzel#check()\n"
        "let out = [c.ok . ' ' . c.length . ' ' . c.difference]\n"
        "let r = mirzel#repair()\n"
        "call add(out, r.ok)\n"
        "write\n"
        "call writefile(out, 'result.txt')\n";
    std::string log;
    const std::vector<std::string> lines = runVim(d, script, false, &log);
    ASSERT_EQ(lines.size(), 2u) << log;
    RunResult check = runWithoutTerminal({"--check", "F.FFF"}, d.path());
    RunResult repair = runWithoutTerminal({"--repair", "F.FFF"}, d.path());
    // the check: ok or not, and the length the body stands for
    const bool ok = lines[0][0] == '1';
    EXPECT_EQ(check.exitCode, ok ? 0 : 1) << check.stdoutBytes;
    const std::string length = lines[0].substr(2, lines[0].find(' ', 2) - 2);
    std::string shown;
    const size_t body = check.stdoutBytes.find("body: ");
    if (body != std::string::npos) {
      for (size_t k = body; k < check.stdoutBytes.size() && check.stdoutBytes[k] != '\n'; ++k) {
        if (check.stdoutBytes[k] >= '0' && check.stdoutBytes[k] <= '9') {
          shown += check.stdoutBytes[k];
        } else if (check.stdoutBytes[k] != ',' && !shown.empty()) {
          break;
        }
      }
    }
    if (body != std::string::npos && check.stdoutBytes.find("decoder stops", body) == std::string::npos) {
      EXPECT_EQ(shown, length) << check.stdoutBytes;
    }
    // the repair: both or neither, and the same form
    EXPECT_EQ(repair.exitCode == 0 && repair.stdoutBytes.find("repaired") != std::string::npos,
              lines[1] == "1")
        << repair.stdoutBytes << repair.stderrBytes;
    EXPECT_TRUE(d.read("F.FFF") == d.read("V.FFF")) << "the repaired forms differ";
  }
}

const Setting kSettings[] = {
    {"default", {}},
    {"extended_control_31", {"+", "^^31"}},
    {"no_line_breaks", {"L0"}},
    {"other_characters", {"^~", "+!", "#%"}},
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

INSTANTIATE_TEST_SUITE_P(Forms, VimAndCommands, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return info.param.name; });

}  // namespace
