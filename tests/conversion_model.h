// A small model of the text form, written for the tests and kept apart from
// the program: the element of each byte, the body with its soft line breaks
// and the 16,384-byte pending rule, the header line with its nibble pairs and
// check character.  Also the options that give a set of settings, and a
// fixture whose runs see the local time as UTC.  All in namespace `model`.
#ifndef MIRZEL_TESTS_CONVERSION_MODEL_H
#define MIRZEL_TESTS_CONVERSION_MODEL_H

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"

namespace mirzel_test {
namespace model {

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

inline std::string nibblePairs(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) {
    const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
    out += static_cast<char>(0x20 + (b >> 4));
    out += static_cast<char>(0x20 + (b & 15));
  }
  return out;
}

inline char checkCharacterOf(const std::string& header) {
  unsigned sum = 0;
  for (size_t i = 0; i < 72; ++i) sum += static_cast<uint8_t>(header[i]);
  return static_cast<char>(((sum & 0xFF) & 0x7F) | 0x20);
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
  f.textLength = static_cast<uint32_t>(75 + body.size());
  return headerOf(f) + body;
}

// The DOS date and time words of a moment, in UTC (the runs' local time).
inline uint16_t dosDateOf(time_t t) {
  tm u{};
  gmtime_r(&t, &u);
  return static_cast<uint16_t>((u.tm_year + 1900 - 1980) * 512 + (u.tm_mon + 1) * 32 + u.tm_mday);
}
inline uint16_t dosTimeOf(time_t t) {
  tm u{};
  gmtime_r(&t, &u);
  return static_cast<uint16_t>(u.tm_hour * 2048 + u.tm_min * 32 + u.tm_sec / 2);
}

inline time_t utc(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

// The whole text form that the encoder makes of `data`, last written at
// `modified`, with `extension` (3 bytes, NUL-filled) from the typed name.
inline std::string textFormOf(const std::string& data, const Settings& s,
                              const std::string& extension, time_t modified) {
  const std::string body = bodyOf(data, s);
  HeaderFields f;
  f.binaryLength = static_cast<uint32_t>(data.size());
  f.textLength = static_cast<uint32_t>(75 + body.size());
  f.date = dosDateOf(modified);
  f.time = dosTimeOf(modified);
  f.carat = s.carat;
  f.plus = s.plus;
  f.hash = s.hash;
  f.lineLength = static_cast<uint8_t>(s.lineLength == 0 ? ' ' : s.lineLength);
  f.extension = extension;
  return headerOf(f) + body;
}

inline std::string randomBytes(std::mt19937& rng, size_t n, int lo = 0, int hi = 255) {
  std::uniform_int_distribution<int> d(lo, hi);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(d(rng));
  return out;
}

// Runs in a terminal with TZ=UTC0, so that the DOS words of a file's time
// are those of its UTC time.
class ConversionTest : public MirzelTest {
 protected:
  RunResult runUtc(const std::vector<std::string>& args, const std::vector<Step>& script = {},
                   RunOptions options = {}) {
    options.env.push_back("TZ=UTC0");
    return run(args, script, options);
  }
  void writeDated(const std::string& name, const std::string& bytes, time_t modified) {
    dir.write(name, bytes);
    dir.setModified(name, modified);
  }
};

}  // namespace model
}  // namespace mirzel_test

#endif
