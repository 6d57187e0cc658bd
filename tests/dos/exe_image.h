// MIRZEL.EXE as shipped, for the tests that look at its code: where DOS
// starts it (the entry that its MZ header gives) and where the linker put a
// label of the start code (from the linker's map, MIRZEL.MAP of the build).
#ifndef MIRZEL_TESTS_DOS_EXE_IMAGE_H
#define MIRZEL_TESTS_DOS_EXE_IMAGE_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>

namespace mirzel_dos_test {

inline std::string readBinary(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline uint16_t wordAt(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) |
                               static_cast<uint8_t>(bytes.at(at + 1)) << 8);
}

// The file offset of the first instruction that DOS runs: the load module
// begins after the header's paragraphs, and CS:IP is relative to it (CS is
// added to the load segment modulo 10000h, so FFF0h stands for -10h).
inline size_t entryOffset(const std::string& exe) {
  if (exe.size() < 0x1C || exe[0] != 'M' || exe[1] != 'Z') throw std::runtime_error("not an MZ file");
  const uint32_t header = wordAt(exe, 0x08) * 16u;
  const uint16_t ip = wordAt(exe, 0x14), cs = wordAt(exe, 0x16);
  const int32_t inModule = static_cast<int16_t>(cs) * 16 + ip;
  if (inModule < 0 || header + static_cast<uint32_t>(inModule) >= exe.size())
    throw std::runtime_error("the entry lies outside the file");
  return header + static_cast<uint32_t>(inModule);
}

// The address of a global symbol in a map file of GNU ld.
inline uint32_t mapSymbol(const std::string& mapPath, const std::string& symbol) {
  std::ifstream map(mapPath);
  if (!map) throw std::runtime_error("cannot read " + mapPath);
  const std::regex line("^\\s+0x([0-9a-fA-F]+)\\s+" + symbol + "\\s*$");
  for (std::string text; std::getline(map, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) return static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
  }
  throw std::runtime_error(symbol + " is not in " + mapPath);
}

// The file offset of a label of the start code: the entry is _start.
inline size_t labelOffset(const std::string& exe, const std::string& mapPath,
                          const std::string& label) {
  const uint32_t start = mapSymbol(mapPath, "_start"), at = mapSymbol(mapPath, label);
  if (at < start) throw std::runtime_error(label + " lies before the entry");
  return entryOffset(exe) + (at - start);
}

}  // namespace mirzel_dos_test

#endif
