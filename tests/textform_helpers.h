// The text form's small pieces, for building expected files and fixtures:
// nibble pairs, DOS date and time words, the header line and its check
// character, soft line breaks.
#ifndef MIRZEL_TESTS_TEXTFORM_HELPERS_H
#define MIRZEL_TESTS_TEXTFORM_HELPERS_H

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace mirzel_test {

// `pairs` nibble pairs of value, most significant byte first.
inline std::string nibblePairs(uint32_t value, int pairs) {
  std::string out;
  for (int k = pairs - 1; k >= 0; --k) {
    uint8_t b = static_cast<uint8_t>(value >> (8 * k));
    out += static_cast<char>(0x20 + (b >> 4));
    out += static_cast<char>(0x20 + (b & 0x0F));
  }
  return out;
}

// The DOS date and time words of a local time.
inline uint16_t dosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}
inline uint16_t dosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

inline char headerCheck(const std::string& header) {
  unsigned sum = 0;
  for (size_t i = 0; i < 72; ++i) sum += static_cast<uint8_t>(header[i]);
  return static_cast<char>(((sum & 0xFF) & 0x7F) | 0x20);
}

struct HeaderFields {
  uint32_t length = 0;
  uint32_t textLength = 0;
  uint16_t date = 0, time = 0;
  std::string settings = "^+#H";       // offsets 30 to 33
  std::string extension = std::string(3, '\0');  // offsets 36 to 38
};

// A header line with its check character (or `check` when it is given).
inline std::string headerLine(const HeaderFields& f, int check = -1) {
  std::string h = "mirzel0000";
  h += nibblePairs(f.length & 0xFFFFFF, 3);
  h += nibblePairs(f.textLength & 0xFFFFFF, 3);
  h += nibblePairs(f.date, 2);
  h += nibblePairs(f.time, 2);
  h += f.settings;
  h += "  ";
  h += f.extension;
  h += std::string(33, ' ');
  h += ' ';
  h += "\r\n";
  h[72] = check < 0 ? headerCheck(h) : static_cast<char>(check);
  return h;
}

// The elements laid out into lines: a soft line break (carat, CR, LF) after
// each element that ends with LF or brings the line to `lineLength` bytes or
// more; with line length 0 none. Then the closing soft line break.
inline std::string layOut(const std::vector<std::string>& elements, int lineLength,
                          char carat = '^') {
  const std::string soft = std::string(1, carat) + "\r\n";
  std::string body;
  int column = 0;
  for (const std::string& e : elements) {
    body += e;
    column += static_cast<int>(e.size());
    if (lineLength != 0 && (e.back() == '\n' || column >= lineLength)) {
      body += soft;
      column = 0;
    }
  }
  return body + soft;
}

inline std::string byteString(int b) { return std::string(1, static_cast<char>(b)); }

inline std::string allBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

}  // namespace mirzel_test

#endif
