// Originals the commands' tests share: a compiled program, a small DOS
// program made here, and the strings a test looks for in them.
#ifndef MIRZEL_TESTS_SUPPORT_SAMPLE_FORMS_H
#define MIRZEL_TESTS_SUPPORT_SAMPLE_FORMS_H

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace sample_forms {

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A small DOS program: an MZ header, code that prints with int 21h, and
// messages in code page 437 ended by '$'.
inline std::string dosProgramWithoutSpareBytes() {
  std::string p("MZ", 2);
  const unsigned char header[] = {0x80, 0x01, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                  0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x1C, 0x00, 0x00, 0x00};
  p.append(reinterpret_cast<const char*>(header), sizeof header);
  p.append(32 - p.size(), '\0');
  const unsigned char code[] = {0xB4, 0x09, 0xBA, 0x20, 0x00, 0xCD, 0x21, 0xB4, 0x09, 0xBA,
                                0x48, 0x00, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21, 0x90};
  p.append(reinterpret_cast<const char*>(code), sizeof code);
  p += "Fichier introuvable: v\x82rifiez le nom.\r\n$";
  p += "\xC9\xCD\xCD\xCD\xCD\xBB\r\n\xBA Men\xA3 principal \xBA\r\n\xC8\xCD\xCD\xCD\xCD\xBC$";
  p += "Appuyez sur une touche pour continuer...$";
  p += std::string("\x00\x00\x00\x00", 4);
  p += "Erreur grave \x1E^ pr\x82vue\x01$";
  return p;
}

// The same with spare NULs after some messages.
inline std::string dosProgram() {
  return dosProgramWithoutSpareBytes() + std::string("Disque plein\0\0\0\0\0\0  Fin\0", 22);
}

// Every run of 6 or more printable bytes of `data`, once each.
inline std::vector<std::string> printableStrings(const std::string& data, size_t least = 6) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  size_t i = 0;
  while (i < data.size()) {
    size_t j = i;
    while (j < data.size() && static_cast<unsigned char>(data[j]) >= 0x20 &&
           static_cast<unsigned char>(data[j]) < 0x7F) {
      ++j;
    }
    if (j - i >= least && seen.insert(data.substr(i, j - i)).second) out.push_back(data.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Bytes as the commands take them: printable ASCII as itself, a backslash
// as "\\", any other byte as \xHH, and (with `glyphs`) the bytes 82h and 8Ah
// as their code page 437 characters é and è.
inline std::string textFor(const std::string& bytes, bool glyphs = false) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == '\\') {
      out += "\\\\";
    } else if (glyphs && b == 0x82) {
      out += "\xC3\xA9";
    } else if (glyphs && b == 0x8A) {
      out += "\xC3\xA8";
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// Every offset where `text` stands in `data`, overlapping ones too.
inline std::vector<size_t> placesOf(const std::string& data, const std::string& text) {
  std::vector<size_t> out;
  for (size_t at = data.find(text); at != std::string::npos; at = data.find(text, at + 1)) out.push_back(at);
  return out;
}

// "4,711 (1267h)"
inline std::string byteText(size_t offset) {
  std::string n = std::to_string(offset);
  for (size_t at = n.size(); at > 3; at -= 3) n.insert(at - 3, ",");
  char hex[32];
  snprintf(hex, sizeof hex, " (%zXh)", offset);
  return n + hex;
}

}  // namespace sample_forms

#endif
