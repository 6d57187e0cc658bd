// The tests' model of the text form, written for them and kept apart from the
// program: the element of each byte, the body with its soft line breaks and
// the 16,384-byte pending rule, the header line with its nibble pairs and
// check character, the DOS date and time words, the options that give a set
// of settings, and the worked example.  Plain C++ and the C library only, so
// that the fuzz targets and the DOS lane use it as well as the tests.  All in
// namespace `mirzel_test::model`.
#ifndef MIRZEL_TESTS_SUPPORT_TEXT_FORM_MODEL_H
#define MIRZEL_TESTS_SUPPORT_TEXT_FORM_MODEL_H

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace mirzel_test {
namespace model {

const size_t kHeaderSize = 75;

struct Settings {
  uint8_t carat = '^', plus = '+', hash = '#';
  int lineLength = 72;      // 0, or 35 to 125
  int controlLimit = 13;    // 0 to 31
  int extendedLimit = 128;  // 128 to 255
  bool controlConversion = true;
  bool extendedConversion = false;
  std::string textExtension = "FFF";
};

// Options that give exactly these settings.  The plus character can only be
// typed with `+`, which turns extended conversion on; with it off the plus
// character must be the default.
inline std::vector<std::string> optionsFor(const Settings& s) {
  std::vector<std::string> o;
  const std::string carat(1, static_cast<char>(s.carat));
  o.push_back("^" + carat + std::to_string(s.controlLimit));
  if (!s.controlConversion) o.push_back("^" + carat + "100");
  if (s.extendedConversion)
    o.push_back("+" + std::string(1, static_cast<char>(s.plus)) + std::to_string(s.extendedLimit));
  o.push_back("#" + std::string(1, static_cast<char>(s.hash)));
  o.push_back("L" + std::to_string(s.lineLength));
  if (s.textExtension != "FFF") o.push_back("E" + s.textExtension);
  return o;
}

inline std::string softBreak(uint8_t carat) { return std::string(1, static_cast<char>(carat)) + "\r\n"; }

// The element that stands for one byte.
inline std::string elementOf(uint8_t b, const Settings& s) {
  const std::string c(1, static_cast<char>(s.carat));
  auto ch = [](int v) { return std::string(1, static_cast<char>(v)); };
  if (b == 0x1A) return c + "Z";
  if (b == 0x1B) return c + "[";
  if (b == s.carat) return c + "2";
  if (b <= s.controlLimit) return s.controlConversion ? c + ch(b + 0x40) : ch(b);
  if (b < s.extendedLimit || !s.extendedConversion) return ch(b);
  const int low = b & 0x7F;
  if (s.controlConversion && low <= s.controlLimit) return c + ch(s.hash) + ch(low + 0x40);
  return c + ch(s.plus) + ch(low);
}

// The body as the encoder writes it.  Where the blocks are written does not
// change the bytes; it only decides, through `pending`, whether the closing
// soft line break is needed.
inline std::string bodyOf(const std::string& data, const Settings& s) {
  const std::string soft = softBreak(s.carat);
  std::string out;
  size_t pending = 0, column = 0;
  for (unsigned char b : data) {
    const std::string e = elementOf(b, s);
    out += e;
    pending += e.size();
    column += e.size();
    if (s.lineLength != 0) {
      if (e.back() != '\n' && column < static_cast<size_t>(s.lineLength)) continue;
      out += soft;
      pending += 3;
      column = 0;
    }
    if (pending >= 16384) pending = 0;  // a check point writes them
  }
  if (pending != 0) out += soft;
  return out;
}

// `bytes` nibble pairs of value, most significant byte first.
inline std::string nibblePairs(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) {
    const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
    out += static_cast<char>(0x20 + (b >> 4));
    out += static_cast<char>(0x20 + (b & 15));
  }
  return out;
}

// The sum of the first 72 bytes, modulo 256, AND 7Fh, OR 20h.
inline char checkCharacterOf(const uint8_t* header) {
  unsigned sum = 0;
  for (size_t i = 0; i < 72; ++i) sum += header[i];
  return static_cast<char>(((sum & 0xFF) & 0x7F) | 0x20);
}
inline char checkCharacterOf(const std::string& header) {
  return checkCharacterOf(reinterpret_cast<const uint8_t*>(header.data()));
}

// The DOS date and time words of a date and a time of day.
inline uint16_t dosDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
inline uint16_t dosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// The same of a moment, in UTC (the local time of the tests' runs).
inline uint16_t dosDateOf(time_t t) {
  tm u{};
  gmtime_r(&t, &u);
  return dosDate(u.tm_year + 1900, u.tm_mon + 1, u.tm_mday);
}
inline uint16_t dosTimeOf(time_t t) {
  tm u{};
  gmtime_r(&t, &u);
  return dosTime(u.tm_hour, u.tm_min, u.tm_sec);
}

// The fields of a header line, for text forms that a test builds itself.
struct HeaderFields {
  std::string version = "0000";
  uint32_t binaryLength = 0;
  uint32_t textLength = 0;
  uint16_t date = 0x18CF, time = 0x63C0;  // 15 June 1992, 12:30:00
  uint8_t carat = '^', plus = '+', hash = '#';
  uint8_t lineLength = 'H';                // the byte as it stands
  std::string extension = std::string("BIN");  // exactly 3 bytes
  std::string lengthField;                 // when set: offsets 10 to 15 as they stand
};

// The 75 bytes, with the check character computed (or, with `check` set,
// that character).
inline std::string headerOf(const HeaderFields& f, int check = -1) {
  std::string h = "mirzel" + f.version;
  h += f.lengthField.empty() ? nibblePairs(f.binaryLength & 0xFFFFFF, 3) : f.lengthField;
  h += nibblePairs(f.textLength & 0xFFFFFF, 3);
  h += nibblePairs(f.date, 2) + nibblePairs(f.time, 2);
  h += static_cast<char>(f.carat);
  h += static_cast<char>(f.plus);
  h += static_cast<char>(f.hash);
  h += static_cast<char>(f.lineLength);
  h += "  " + f.extension + std::string(33, ' ');
  h += check < 0 ? checkCharacterOf(h) : static_cast<char>(check);
  h += "\r\n";
  return h;
}

// A text form holding `body`, recording `binaryLength` (and the true text
// length).
inline std::string textFormWith(const std::string& body, HeaderFields f) {
  f.textLength = static_cast<uint32_t>(kHeaderSize + body.size());
  return headerOf(f) + body;
}

// The whole text form that the encoder makes of `data`, last written at
// `modified`, with `extension` (3 bytes, NUL-filled) from the typed name.
inline std::string textFormOf(const std::string& data, const Settings& s,
                              const std::string& extension, time_t modified) {
  HeaderFields f;
  f.binaryLength = static_cast<uint32_t>(data.size());
  f.date = dosDateOf(modified);
  f.time = dosTimeOf(modified);
  f.carat = s.carat;
  f.plus = s.plus;
  f.hash = s.hash;
  f.lineLength = static_cast<uint8_t>(s.lineLength == 0 ? ' ' : s.lineLength);
  f.extension = extension;
  return textFormWith(bodyOf(data, s), f);
}

// The worked example: DEMO.BIN, last written on 15 June 1992 at 12:30:00,
// and the 95 bytes of the text form that `+` makes of it, field by field.
inline const std::string kDemoBinary("A\0\r\n\x1a^\x85\xc1", 8);
inline const std::string kDemoTextForm = std::string("mirzel0000") + "     (" + "    %/" +
                                         "!(,/" + "&#, " + "^+#H" + "  " + "BIN" +
                                         std::string(33, ' ') + "u\r\n" + "A^@^M^J^Z^2^#E^+A" +
                                         "^\r\n";

inline std::string randomBytes(std::mt19937& rng, size_t n, int lo = 0, int hi = 255) {
  std::uniform_int_distribution<int> d(lo, hi);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(d(rng));
  return out;
}

// Every byte once, 00h to FFh.
inline std::string allBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

}  // namespace model
}  // namespace mirzel_test

#endif
