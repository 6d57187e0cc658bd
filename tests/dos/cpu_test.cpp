// The first instructions of MIRZEL.EXE run on any PC: from the entry that
// its MZ header gives to the end of the processor test (the label
// __cpu_checked of src/platform/dos/crt0.cpp, found in the linker's map), the
// shipped file holds 8086 instructions only, and none of them jumps past
// that end.  An 8088 or a 286 that met a 386 instruction there would hang
// or run away instead of saying "386 or above needed.".
//
// The bytes are read by objdump (binutils) as 8086 code; each instruction is
// then judged by its own bytes, so a mnemonic that objdump spells alike for
// 16- and 32-bit forms cannot hide an operand-size prefix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dos/exe_image.h"

namespace mirzel_dos_test {
namespace {

struct Instruction {
  size_t address = 0;  // file offset
  std::vector<uint8_t> bytes;
  std::string text;    // objdump's mnemonic and operands
  std::string line() const {
    std::ostringstream s;
    s << std::hex << "0x" << address << ":";
    for (uint8_t b : bytes) s << " " << (b < 16 ? "0" : "") << static_cast<int>(b);
    return s.str() + "  " + text;
  }
};

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  if (pclose(p) != 0) throw std::runtime_error(command + " failed");
  return out;
}

// objdump's 8086 reading of [from, to) of a file.
std::vector<Instruction> disassemble(const std::string& path, size_t from, size_t to) {
  std::ostringstream command;
  command << "'" << MIRZEL_OBJDUMP << "' -D -b binary -m i8086 --insn-width=16"
          << " --start-address=" << from << " --stop-address=" << to << " '" << path << "'";
  std::vector<Instruction> code;
  const std::regex line("^\\s*([0-9a-f]+):\\t([0-9a-f ]+?)\\s*\\t(.*)$");
  std::istringstream out(run(command.str()));
  for (std::string text; std::getline(out, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    Instruction i;
    i.address = std::stoul(m[1], nullptr, 16);
    std::istringstream hex(m[2]);
    for (std::string b; hex >> b;) i.bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    i.text = m[3];
    code.push_back(i);
  }
  return code;
}

// Why an instruction is no 8086 instruction; empty when it is one.
std::string not8086(const Instruction& i) {
  if (i.text.find("(bad)") != std::string::npos) return "not an instruction";
  size_t at = 0;
  for (; at < i.bytes.size(); ++at) {
    const uint8_t b = i.bytes[at];
    if (b == 0x66) return "operand-size prefix (386)";
    if (b == 0x67) return "address-size prefix (386)";
    if (b == 0x64 || b == 0x65) return "FS or GS segment prefix (386)";
    // ES, CS, SS, DS overrides, LOCK, REPNE, REP
    if (b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E && b != 0xF0 && b != 0xF2 && b != 0xF3) break;
  }
  if (at == i.bytes.size()) return "prefixes only";
  const uint8_t op = i.bytes[at];
  const int reg = at + 1 < i.bytes.size() ? (i.bytes[at + 1] >> 3) & 7 : -1;
  if (op == 0x0F) return "two-byte opcode (286 or 386: jcc near, movzx, push fs...)";
  if (op == 0x60 || op == 0x61) return "pusha or popa (80186)";
  if (op == 0x62) return "bound (80186)";
  if (op == 0x63) return "arpl (286)";
  if (op == 0x68 || op == 0x6A) return "push of an immediate (80186)";
  if (op == 0x69 || op == 0x6B) return "imul by an immediate (80186)";
  if (op >= 0x6C && op <= 0x6F) return "ins or outs (80186)";
  if (op == 0xC0 || op == 0xC1) return "shift or rotate by an immediate (80186)";
  if (op == 0xC8 || op == 0xC9) return "enter or leave (80186)";
  if (op == 0xD6 || op == 0xF1) return "undocumented opcode";
  if (op == 0x8F && reg != 0) return "no 8086 instruction (8F /r)";
  if (op == 0xFE && reg > 1) return "no 8086 instruction (FE /r)";
  if (op == 0xFF && reg == 7) return "no 8086 instruction (FF /7)";
  return "";
}

bool isTransfer(const Instruction& i) {
  const std::string mnemonic = i.text.substr(0, i.text.find(' '));
  return mnemonic[0] == 'j' || mnemonic.rfind("call", 0) == 0 || mnemonic.rfind("loop", 0) == 0;
}

// Everything wrong with [entry, end) of a file as the start of a program
// that must run on an 8086: each problem as a line.
std::vector<std::string> check8086Start(const std::string& path, size_t entry, size_t end) {
  std::vector<std::string> problems;
  const std::string file = readBinary(path);
  if (end <= entry + 2 || end > file.size()) return {"the block is empty or lies outside the file"};
  // The entry jumps over the layout record, which is data; the test runs from
  // the jump's target on.
  if (static_cast<uint8_t>(file[entry]) != 0xEB) return {"the entry is not a short jump over the layout record"};
  const size_t from = entry + 2 + static_cast<size_t>(static_cast<int8_t>(file[entry + 1]));
  if (from <= entry + 2 || from >= end) return {"the entry's jump leaves the block"};

  // A little past the end, to see that an instruction begins exactly there.
  std::vector<Instruction> code = disassemble(path, from, std::min(end + 16, file.size()));
  bool endsOnBoundary = false, pushf = false, popf = false;
  size_t expected = from;
  for (const Instruction& i : code) {
    if (i.address >= end) {
      endsOnBoundary = i.address == end;
      break;
    }
    if (i.address != expected) problems.push_back(i.line() + ": not where the previous one ended");
    expected = i.address + i.bytes.size();
    const std::string why = not8086(i);
    if (!why.empty()) problems.push_back(i.line() + ": " + why);
    if (i.bytes == std::vector<uint8_t>{0x9C}) pushf = true;
    if (i.bytes == std::vector<uint8_t>{0x9D}) popf = true;
    if (isTransfer(i)) {
      // Only direct jumps to a place in the block (or to its end).
      std::smatch m;
      static const std::regex direct("^\\S+\\s+0x([0-9a-f]+)$");
      if (!std::regex_match(i.text, m, direct)) {
        problems.push_back(i.line() + ": not a direct jump within the block");
      } else {
        const size_t target = std::stoul(m[1], nullptr, 16);
        if (target < from || target > end) problems.push_back(i.line() + ": jumps out of the block");
      }
    }
  }
  if (!endsOnBoundary) problems.push_back("no instruction begins at the end of the block");
  if (!pushf || !popf) problems.push_back("the block does not test FLAGS (no pushf and popf)");
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

struct Shipped {
  std::string path = MIRZEL_DOS_EXE;
  std::string map = MIRZEL_DOS_MAP;
  std::string bytes = readBinary(path);
  size_t entry = entryOffset(bytes);
  size_t end = labelOffset(bytes, map, "__cpu_checked");
};

TEST(ProcessorTest, ShippedFileRunsOnly8086CodeUntilTheProcessorIsKnown) {
  Shipped exe;
  EXPECT_EQ(exe.bytes.substr(exe.entry, 4), std::string("\xEB\x06TM", 4)) << "layout record";
  EXPECT_LT(exe.end - exe.entry, 256u) << "the block reaches far";
  const std::vector<std::string> problems = check8086Start(exe.path, exe.entry, exe.end);
  EXPECT_TRUE(problems.empty()) << joined(problems);
  // The message is printed from the block's data, outside the block.
  EXPECT_NE(exe.bytes.find("386 or above needed.\r\n"), std::string::npos);
}

// The check itself: the shipped block with one of its instructions replaced
// by a later processor's (same length, padded with NOPs) is caught, for
// each kind of instruction that an 8086 does not have.
TEST(ProcessorTest, LaterProcessorsInstructionsInTheBlockAreCaught) {
  Shipped exe;
  // The block's first instructions: cld, pushf, pop %ax (3 bytes), then
  // mov %ax,%cx (5), then and $0xfff,%ax (8): replacements end on one of
  // these boundaries.
  const size_t from = exe.entry + 8;
  ASSERT_EQ(exe.bytes.substr(from, 8), std::string("\xFC\x9C\x58\x89\xC1\x25\xFF\x0F", 8))
      << "the block begins otherwise: update this test's replacements";
  struct Case {
    const char* what;
    std::string bytes;
    const char* found;  // part of the problem's text
  };
  const std::vector<Case> cases = {
      {"32-bit push", std::string("\x66\x50\x90", 3), "operand-size"},
      {"32-bit address", std::string("\x67\x8A\x00", 3), "address-size"},
      {"FS override", std::string("\x64\x8A\x07", 3), "FS or GS"},
      {"jcc near", std::string("\x0F\x84\x00\x00\x90", 5), "two-byte"},
      {"movzx", std::string("\x0F\xB6\xC0", 3), "two-byte"},
      {"push imm8", std::string("\x6A\x01\x90", 3), "immediate"},
      {"push imm16", std::string("\x68\x01\x00", 3), "immediate"},
      {"pusha", std::string("\x60\x90\x90", 3), "pusha"},
      {"shl by 2", std::string("\xC1\xE0\x02", 3), "shift"},
      {"enter", std::string("\xC8\x00\x00\x00\x90", 5), "enter"},
      {"leave", std::string("\xC9\x90\x90", 3), "enter or leave"},
      {"bound", std::string("\x62\x07\x90", 3), "bound"},
      {"imul imm", std::string("\x6B\xC0\x03", 3), "imul"},
      {"insb", std::string("\x6C\x90\x90", 3), "ins or outs"},
      {"jump past the end", std::string("\xE9\x00\x10", 3), "out of the block"},
      {"indirect jump", std::string("\xFF\xE0\x90", 3), "direct jump"},
  };
  const std::string mutated = std::filesystem::temp_directory_path() /
                              ("mirzel-cpu-test-" + std::to_string(getpid()) + ".exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = exe.bytes;
    bytes.replace(from, c.bytes.size(), c.bytes);
    std::ofstream(mutated, std::ios::binary | std::ios::trunc) << bytes;
    const std::string problems = joined(check8086Start(mutated, exe.entry, exe.end));
    EXPECT_NE(problems.find(c.found), std::string::npos) << problems;
  }
  // The unchanged bytes pass through the same file.
  std::ofstream(mutated, std::ios::binary | std::ios::trunc) << exe.bytes;
  EXPECT_EQ(joined(check8086Start(mutated, exe.entry, exe.end)), "");
  std::filesystem::remove(mutated);
}

}  // namespace
}  // namespace mirzel_dos_test
