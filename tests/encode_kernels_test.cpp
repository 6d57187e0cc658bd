// The encoder's bulk kernels, each forced in turn, against the model of the
// body: every byte value under overlapping roles of the carat, plus and hash
// characters, every line length, raw LFs, and bodies across input blocks and
// write check points.  In process: the core runs on the in-memory host, so
// that one run can choose the kernel.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/kernels_here.h"
#include "support/text_form_model.h"
#include "kernels/kernels.h"
#include "platform/memory/memory_host.h"
#include "textform/textform_messages.h"

namespace {

using mirzel_test::model::Settings;

using mirzel_test::kernelsHere;

std::string character(uint8_t c) { return std::string(1, static_cast<char>(c)); }

// The command tail that gives the settings.
std::string tailFor(const Settings& s) {
  std::string tail = " FIN.BIN ^" + character(s.carat) +
                     (s.controlConversion ? std::to_string(s.controlLimit) : "100");
  if (s.extendedConversion) tail += " +" + character(s.plus) + std::to_string(s.extendedLimit);
  tail += " #" + character(s.hash) + " L" + std::to_string(s.lineLength) + "\r";
  return tail;
}

// The body that the run with this kernel makes of the bytes.
std::string encodedBody(const std::string& data, const Settings& s, Kernel kernel) {
  EXPECT_TRUE(forceKernel(kernel));
  memory_host::clear();
  memory_host::addFile("IN.BIN", std::vector<uint8_t>(data.begin(), data.end()), 0x18CF, 0x63C0);
  const std::string tail = tailFor(s);
  memory_host::setCommandTail(reinterpret_cast<const uint8_t*>(tail.c_str()));
  const memory_host::RunResult result = memory_host::run();
  unforceKernel();
  EXPECT_EQ(result.exitCode, 0) << memory_host::screen();
  EXPECT_TRUE(memory_host::screenEndsWith(kTextFormMadeBox)) << memory_host::screen();
  const memory_host::File* made = memory_host::findFile("IN.FFF");
  if (made == nullptr || made->bytes.size() < 75) return "(no text form)";
  return std::string(made->bytes.begin() + 75, made->bytes.end());
}

struct RoleCase {
  const char* what;
  uint8_t carat, plus, hash;
  int controlLimit, extendedLimit;
  bool controlConversion, extendedConversion;
};

// Roles that share bytes or neighbour each other: the carat character among
// the bytes the extended rule takes (its own rule comes first), the plus or
// hash character equal to a byte's low seven bits, limits on either side of
// LF, 1Ah and 1Bh, extended forms that end with LF or carry the carat.
const RoleCase kRoleCases[] = {
    {"defaults", '^', '+', '#', 13, 128, true, false},
    {"extended", '^', '+', '#', 13, 128, true, true},
    {"extended, control limit 31", '^', '+', '#', 31, 128, true, true},
    {"control conversion off, extended", '^', '+', '#', 13, 128, false, true},
    {"control conversion off", '~', '+', '#', 13, 128, false, false},
    {"control limit 0", '^', '+', '#', 0, 128, true, true},
    {"control limit 9: raw LF", '^', '+', '#', 9, 128, true, false},
    {"control limit 9, extended 138: 8Ah ends with LF", '^', '!', '=', 9, 138, true, true},
    {"control limit 10", '^', '+', '#', 10, 139, true, true},
    {"control limit 25 and 26 around 1Ah", '^', '+', '#', 25, 200, true, true},
    {"control limit 27", '!', '~', '#', 27, 250, true, true},
    {"carat DEh among the extended bytes", 0xDE, '+', '#', 13, 128, true, true},
    {"carat 80h, the extended limit", 0x80, '+', '#', 31, 128, true, true},
    {"carat FFh, extended limit 255", 0xFF, '!', '#', 13, 255, true, true},
    {"plus and hash among the low bits", '%', 0x7E, 0x21, 13, 129, true, true},
    {"plus and hash above 80h", '^', 0xAB, 0xA3, 13, 128, true, true},
    {"hash is the carat's low bits", 0xA1, '+', '!', 31, 160, true, true},
    {"carat, plus and hash next to each other", '"', '#', '!', 5, 200, true, true},
};

void PrintTo(const RoleCase& r, std::ostream* os) { *os << r.what; }

const int kLineLengths[] = {0, 35, 72, 125};

// Bodies that hold every byte value: ascending and repeated across an input
// block and a write check point, each value in a run of its own, and random
// bytes.
std::vector<std::string> everyByteBodies() {
  std::string ascending, runs, random;
  while (ascending.size() < 70000) ascending += static_cast<char>(ascending.size() % 256);
  for (int v = 0; v < 256; ++v) runs += std::string(67, static_cast<char>(v));
  std::mt19937 generator(14);
  while (random.size() < 100000) random += static_cast<char>(generator() & 0xFF);
  return {ascending, runs, random};
}

class EncodeKernels : public ::testing::TestWithParam<RoleCase> {};

TEST_P(EncodeKernels, EveryByteAsTheModelSays) {
  const RoleCase& r = GetParam();
  static const std::vector<std::string> bodies = everyByteBodies();
  for (int lineLength : kLineLengths) {
    Settings s;
    s.carat = r.carat, s.plus = r.plus, s.hash = r.hash;
    s.controlLimit = r.controlLimit, s.extendedLimit = r.extendedLimit;
    s.controlConversion = r.controlConversion, s.extendedConversion = r.extendedConversion;
    s.lineLength = lineLength;
    for (size_t b = 0; b < bodies.size(); ++b) {
      const std::string expected = mirzel_test::model::bodyOf(bodies[b], s);
      for (Kernel kernel : kernelsHere()) {
        const std::string body = encodedBody(bodies[b], s, kernel);
        ASSERT_TRUE(body == expected)
            << "kernel " << kernelName(kernel) << ", line length " << lineLength
            << ", body " << b << ": " << body.size() << " bytes against " << expected.size();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roles, EncodeKernels, ::testing::ValuesIn(kRoleCases),
                         [](const ::testing::TestParamInfo<RoleCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// Lengths around the input block and mixes that make lines end at every
// place inside a kernel's step: plain text, bytes that are all escapes,
// escapes in runs, LFs.
TEST(EncodeKernelsAcrossBlocks, SameBodyAsTheModel) {
  std::mt19937 generator(1414);
  const size_t lengths[] = {1, 15, 16, 17, 31, 32, 33, 100, 16383, 16384, 32767, 32768, 32769,
                            65535, 65536, 65537, 98304};
  for (size_t length : lengths) {
    for (int mix = 0; mix < 4; ++mix) {
      std::string data;
      while (data.size() < length) {
        const uint32_t x = generator();
        switch (mix) {
          case 0: data += static_cast<char>(' ' + x % 95); break;            // text
          case 1: data += static_cast<char>(x % 2 ? x % 14 : 0x80 + x % 128); break;  // escapes
          case 2: data += std::string(1 + x % 40, static_cast<char>(x % 5 ? 'a' : x >> 8)); break;
          case 3: data += static_cast<char>(x % 7 ? 'x' : '\n'); break;     // lines
        }
      }
      data.resize(length);
      Settings s;
      s.extendedConversion = mix % 2 == 1;
      s.controlLimit = mix == 3 ? 9 : 31;
      s.lineLength = kLineLengths[(length + mix) % 4];
      const std::string expected = mirzel_test::model::bodyOf(data, s);
      for (Kernel kernel : kernelsHere()) {
        ASSERT_TRUE(encodedBody(data, s, kernel) == expected)
            << "kernel " << kernelName(kernel) << ", " << length
            << " bytes, mix " << mix << ", line length " << s.lineLength;
      }
    }
  }
}

// A kernel that this CPU lacks cannot be forced; the portable one always
// can.
TEST(KernelChoice, OnlyWhatTheCpuRuns) {
  EXPECT_TRUE(forceKernel(kKernelPortable));
  EXPECT_TRUE(forceKernel(kKernelNamed));
  for (int k = 0; k < kernelCount(); ++k) {
    const Kernel kernel = static_cast<Kernel>(k);
    EXPECT_EQ(forceKernel(kernel), kernelRuns(kernel)) << kernelName(kernel);
    Kernel named;
    EXPECT_TRUE(kernelOfName(kernelName(kernel), named) && named == kernel) << kernelName(kernel);
  }
  Kernel none;
  EXPECT_FALSE(kernelOfName("avx", none));
  EXPECT_FALSE(kernelOfName("", none));
  unforceKernel();
  EXPECT_TRUE(kernelRuns(fastestKernel()));
  EXPECT_NE(fastestKernel(), kKernelNamed);
}

}  // namespace
