// Bodies thick with escapes, as `+` and a high control limit make them: the
// decoder takes such blocks in runs of whole elements rather than one state
// at a time, and must give exactly what the reading rules give.  Seeded
// bodies of two to four input blocks mix every form (both cases of control
// letters, the carat character twice, any byte after the plus and hash
// characters and after a soft line break's CR, long runs of one control
// escape), under settings where roles overlap; the reader below, written
// from the rules alone (the fuzz targets' text_form::readBody), says what
// each must decode to, or which error it shows where.
#include <random>
#include <string>
#include <vector>

#include "support/text_form_reader.h"

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;
namespace msg = conversion_text;
using text_form::Body;
using text_form::BodyError;

const size_t kBlock = 32768;

Body readBody(const std::string& body, uint8_t carat, uint8_t plus, uint8_t hash) {
  return text_form::readBody(reinterpret_cast<const uint8_t*>(body.data()), body.size(), carat,
                             plus, hash, false);
}

// What follows the banner after a body error.
std::string errorScreen(const std::string& body, const Body& r) {
  static const text_form::BodyErrorTexts texts = {
      text(msg::kMissingAfterCarat), text(msg::kMissingAfterPlus), text(msg::kMissingAfterHash),
      text(msg::kMissingLineFeed), text(msg::kUnknownCode)};
  return text_form::bodyErrorScreen(reinterpret_cast<const uint8_t*>(body.data()), r, texts);
}

// A body of at least `size` bytes of which about three elements in four are
// escapes, and which reads without an error.  Where roles share a byte, an
// escape can take a byte meant for the next one, so that a carat character
// meant as data begins an element; a byte after such a carat character that
// no rule takes becomes 'A'.
std::string thickBody(std::mt19937& rng, size_t size, uint8_t carat, uint8_t plus, uint8_t hash) {
  const std::string c(1, static_cast<char>(carat));
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto ch = [](int v) { return std::string(1, static_cast<char>(v)); };
  auto raw = [&] {
    int v;
    do v = pick(0, 255); while (v == carat);
    return ch(v);
  };
  std::string body;
  while (body.size() < size) {
    const int form = pick(0, 99);
    if (form < 25) {
      body += raw();
    } else if (form < 40) {
      body += c + ch(plus) + ch(pick(0, 255));  // any byte, the carat character and CR included
    } else if (form < 50) {
      body += c + ch(hash) + ch(pick(0, 255));
    } else if (form < 62) {
      body += c + ch(pick('@', '_'));  // may be the plus or hash character: the rule order decides
    } else if (form < 67) {
      body += c + ch(pick('a', 'z'));
    } else if (form < 71) {
      body += c + "2";
    } else if (form < 74) {
      // The carat character twice is a control letter when it is a letter.
      const bool letter = (carat >= '@' && carat <= '_') || (carat >= 'a' && carat <= 'z');
      body += letter ? c + c : c + "2";
    } else if (form < 80) {
      body += c + "\r" + (pick(0, 3) == 0 ? ch(pick(0, 255)) : "\n");
    } else if (form < 86) {
      // A run of one control escape, such as a program's zero-filled areas.
      const std::string escape = c + ch(pick(0, 3) == 0 ? pick('@', '_') : '@');
      for (int k = pick(4, 40); k > 0; --k) body += escape;
    } else if (form < 90) {
      for (int k = pick(4, 12); k > 0; --k) body += c + ch(pick('@', '_'));
    } else {
      for (int k = pick(1, 12); k > 0; --k) body += raw();
    }
  }
  body += raw();  // completes an escape that the plus or hash character ended
  for (Body r = readBody(body, carat, plus, hash); r.error != BodyError::kNone;
       r = readBody(body, carat, plus, hash)) {
    if (r.error == BodyError::kUnknownCode) body[r.errorEnd - 1] = 'A';
    else body += raw();
  }
  return body;
}

struct ThickCase {
  const char* name;
  uint8_t carat = '^', plus = '+', hash = '#';
  unsigned seed = 1;
  size_t size = 3 * kBlock;
  // Where to break the body: 0 for nowhere, else the escape starting
  // at or after this share (in percent) of the body gets an unknown form.
  int breakAt = 0;
  uint8_t badByte = '`';
};
std::ostream& operator<<(std::ostream& o, const ThickCase& c) { return o << c.name; }

const std::vector<ThickCase> kThickCases = {
    {"DefaultCharacters", '^', '+', '#', 1},
    {"DefaultCharactersAnotherSeed", '^', '+', '#', 2, 4 * kBlock},
    {"OtherCharacters", '~', '!', '=', 3},
    {"HighCaratCharacter", 0xE9, '+', '#', 4},
    {"CaratIsAControlLetter", '@', '+', '#', 5},
    {"PlusIsAControlLetter", '^', 'M', '#', 6},
    {"HashIsAControlLetter", '^', '+', '@', 7},
    {"HashIsTwo", '^', '+', '2', 8},
    {"PlusIsTheCarat", '^', '^', '#', 9},
    {"PlusIsCarriageReturn", '^', '\r', '#', 10},
    {"ShortOfTwoBlocks", '^', '+', '#', 11, 2 * kBlock - 5},
    {"UnknownFormInTheFirstBlock", '^', '+', '#', 12, 3 * kBlock, 20, '`'},
    {"UnknownFormInTheLastBlock", '^', '+', '#', 13, 3 * kBlock, 90, '{'},
    {"UnknownFormIsADigit", '^', '+', '#', 14, 3 * kBlock, 50, '1'},
    {"UnknownFormIsAHighByte", '^', '+', '#', 15, 3 * kBlock, 70, 0x80},
    {"UnknownFormIsALineFeed", '^', '+', '#', 16, 3 * kBlock, 40, '\n'},
    {"UnknownFormIsNul", '^', '+', '#', 17, 3 * kBlock, 60, 0x00},
    {"UnknownFormAfterOtherCharacters", '~', '!', '=', 18, 3 * kBlock, 55, ' '},
};

class ThickBodies : public ConversionTest, public ::testing::WithParamInterface<ThickCase> {};

TEST_P(ThickBodies, DecodeAsTheRulesRead) {
  const ThickCase& c = GetParam();
  std::mt19937 rng(c.seed);
  std::string body = thickBody(rng, c.size, c.carat, c.plus, c.hash);
  if (c.breakAt != 0) {
    size_t k = body.size() * c.breakAt / 100;
    while (k + 1 < body.size()) {  // the next carat character that begins an element
      if (static_cast<uint8_t>(body[k]) == c.carat &&
          readBody(body.substr(0, k), c.carat, c.plus, c.hash).error == BodyError::kNone) {
        break;
      }
      ++k;
    }
    ASSERT_LT(k + 1, body.size());
    body[k + 1] = static_cast<char>(c.badByte);
  }
  const Body reading = readBody(body, c.carat, c.plus, c.hash);
  const std::string decoded(reading.data.begin(), reading.data.end());
  ASSERT_EQ(reading.error == BodyError::kNone, c.breakAt == 0) << "the body reads as intended";
  size_t carats = 0;
  for (char b : body) carats += static_cast<uint8_t>(b) == c.carat;
  ASSERT_GE(4 * carats, body.size()) << "a quarter of the body or more is carat characters";

  HeaderFields f;
  f.carat = c.carat;
  f.plus = c.plus;
  f.hash = c.hash;
  f.binaryLength = static_cast<uint32_t>(decoded.size());
  dir.write("T.FFF", textFormWith(body, f));
  RunResult r = runUtc({"Ft.fff"});
  const std::string got = dir.read("T.BIN");
  if (reading.error == BodyError::kNone) {
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kSoftwareMadeBox))) << r.describe();
    EXPECT_EQ(got.size(), decoded.size());
    EXPECT_TRUE(got == decoded)
        << "first difference at "
        << std::mismatch(got.begin(), got.end(), decoded.begin()).first - got.begin();
  } else {
    EXPECT_TRUE(exitedWith(r, 1));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(errorScreen(body, reading))) << r.describe();
    // Only whole output blocks were written before the error.
    const std::string written = decoded.substr(0, decoded.size() / kBlock * kBlock);
    EXPECT_EQ(got.size(), written.size());
    EXPECT_TRUE(got == written);
  }
}

INSTANTIATE_TEST_SUITE_P(Decoding, ThickBodies, ::testing::ValuesIn(kThickCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzel_test
