// Encoding then decoding gives the same file back: for seeded random files
// (1 byte to about 300 KB, block boundaries included; printable, control,
// high and mixed bytes) under seeded random valid settings.  The text form
// is also compared with the model, and the restored file must carry the
// original's modification time to two seconds.  Also a few option sets as a
// user types them, over every byte.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;
namespace msg = conversion_text;

enum class Mix { kPrintable, kControl, kHigh, kAny };
const char* const kMixNames[] = {"Printable", "Control", "High", "Any"};

struct RoundTripCase {
  int index;
  size_t size;
  Mix mix;
};

// Sizes around the input and output blocks, the 16,384-byte pending rule and
// a few others; the rest of the cases take random sizes up to 300,000.
const size_t kSizes[] = {1, 2, 3, 74, 75, 16383, 16384, 16385, 32767, 32768, 32769,
                         65535, 65536, 65537, 98304, 300000};
const int kCases = 40;

RoundTripCase caseOf(int index) {
  std::mt19937 rng(9000 + index);
  const size_t count = sizeof kSizes / sizeof kSizes[0];
  const size_t size = static_cast<size_t>(index) < count
                          ? kSizes[index]
                          : std::uniform_int_distribution<size_t>(1, 300000)(rng);
  return {index, size, static_cast<Mix>(index % 4)};
}

std::string dataOf(const RoundTripCase& c, std::mt19937& rng) {
  switch (c.mix) {
    case Mix::kPrintable: return randomBytes(rng, c.size, 0x20, 0x7E);
    case Mix::kControl: return randomBytes(rng, c.size, 0x00, 0x1F);
    case Mix::kHigh: return randomBytes(rng, c.size, 0x80, 0xFF);
    case Mix::kAny: break;
  }
  return randomBytes(rng, c.size);
}

// A plus or hash character that reads back without mistake: not '2', not a
// control letter ('@' to '_', 'a' to 'z'); and, as the options require, no
// digit for carat and plus, nothing below 33.
bool readsBack(int c) { return c != '2' && !(c >= '@' && c <= '_') && !(c >= 'a' && c <= 'z'); }

Settings settingsOf(std::mt19937& rng) {
  auto pick = [&](auto accept) {
    std::uniform_int_distribution<int> d(33, 255);
    for (;;) {
      const int c = d(rng);
      if (accept(c)) return static_cast<uint8_t>(c);
    }
  };
  auto digit = [](int c) { return c >= '0' && c <= '9'; };
  Settings s;
  std::bernoulli_distribution coin(0.5);
  s.controlConversion = std::bernoulli_distribution(0.8)(rng);
  s.extendedConversion = coin(rng);
  s.controlLimit = std::uniform_int_distribution<int>(0, 31)(rng);
  s.extendedLimit = std::uniform_int_distribution<int>(128, 255)(rng);
  s.lineLength = coin(rng) && coin(rng) ? 0 : std::uniform_int_distribution<int>(35, 125)(rng);
  s.carat = coin(rng) ? '^' : pick([&](int c) { return !digit(c); });
  s.hash = coin(rng) && s.carat != '#' ? '#' : pick([&](int c) { return readsBack(c) && c != s.carat; });
  if (s.extendedConversion)
    s.plus = coin(rng) && s.carat != '+' && s.hash != '+'
                 ? '+'
                 : pick([&](int c) { return readsBack(c) && !digit(c) && c != s.carat && c != s.hash; });
  // With extended conversion off the plus character stays '+'.
  if (!s.extendedConversion && (s.carat == '+' || s.hash == '+')) {
    s.extendedConversion = true;
    s.plus = pick([&](int c) { return readsBack(c) && !digit(c) && c != s.carat && c != s.hash; });
  }
  return s;
}

class RoundTrips : public ConversionTest {
 protected:
  // ORIG.DAT, last written at `modified`, encoded with `options` (its text
  // form compared with `model` when given), moved away, and decoded again.
  void expectRoundTrip(const std::string& data, const std::vector<std::string>& options,
                       time_t modified, const std::string* model = nullptr) {
    writeDated("ORIG.DAT", data, modified);
    std::vector<std::string> args = {"Forig.dat"};
    args.insert(args.end(), options.begin(), options.end());
    std::string shownArgs;
    for (const auto& a : args) shownArgs += " " + a;
    SCOPED_TRACE("options" + showBytes(shownArgs));

    RunResult r = runUtc(args);
    ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
    if (model != nullptr) {
      EXPECT_TRUE(dir.read("ORIG.FFF") == *model) << "the text form differs from the model";
    }

    dir.makeDir("KEEP");
    ASSERT_EQ(std::rename(dir.pathOf("ORIG.DAT").c_str(), dir.pathOf("KEEP/ORIG.DAT").c_str()), 0);
    r = runUtc({"Forig.fff"});
    ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kSoftwareMadeBox)));
    const std::string restored = dir.read("ORIG.DAT");
    EXPECT_EQ(restored.size(), data.size());
    EXPECT_TRUE(restored == data) << "first difference at "
                                  << std::mismatch(restored.begin(), restored.end(), data.begin(), data.end()).first -
                                         restored.begin();
    EXPECT_EQ(dir.modified("ORIG.DAT"), modified - modified % 2);
  }
};

class RoundTrip : public RoundTrips, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTrip, SameBytesAndTime) {
  const RoundTripCase c = caseOf(GetParam());
  std::mt19937 rng(4242 + c.index);
  const std::string data = dataOf(c, rng);
  const Settings s = settingsOf(rng);
  const time_t modified =
      std::uniform_int_distribution<time_t>(utc(1980, 1, 1, 0, 0, 0), utc(2107, 12, 31, 23, 59, 59))(rng);
  SCOPED_TRACE("size " + std::to_string(c.size) + ", " + kMixNames[static_cast<int>(c.mix)] + " bytes");
  const std::string model = textFormOf(data, s, "DAT", modified);
  expectRoundTrip(data, optionsFor(s), modified, &model);
}

INSTANTIATE_TEST_SUITE_P(Seeded, RoundTrip, ::testing::Range(0, kCases), [](const auto& info) {
  const RoundTripCase c = caseOf(info.param);
  return "Case" + std::to_string(c.index) + "Of" + std::to_string(c.size) + kMixNames[static_cast<int>(c.mix)];
});

// Settings as a user types them, in short: every byte twice, then 70,000
// seeded ones.
struct TypedCase {
  const char* name;
  std::vector<std::string> options;
};
std::ostream& operator<<(std::ostream& o, const TypedCase& c) { return o << c.name; }

class TypedRoundTrip : public RoundTrips, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedRoundTrip, EveryByteComesBack) {
  std::mt19937 rng(11);
  const std::string data = allBytes() + allBytes() + randomBytes(rng, 70000);
  expectRoundTrip(data, GetParam().options, utc(2003, 3, 4, 5, 6, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedRoundTrip,
    ::testing::Values(TypedCase{"Defaults", {}}, TypedCase{"Extended", {"+"}},
                      TypedCase{"ControlOff", {"^^100", "+"}},
                      TypedCase{"AllControls", {"^^31", "+"}},
                      TypedCase{"OwnCharacters", {"^~4", "+!200", "#*", "L35"}},
                      TypedCase{"NoLineBreaks", {"L0", "^^100"}},
                      TypedCase{"LongLines", {"L125", "++250"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzel_test
