// The decoder's kernels, each forced in turn, in process over the in-memory host:
// every byte after a carat character, after carat and plus, after carat and
// hash and after carat and CR, under escape characters whose roles overlap,
// at every place of a kernel's step.  Each kernel must end as the named
// states alone do (exit code, screen, file), and the named states as the
// format's plain second reader says.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "platform/memory/memory_host.h"
#include "support/kernels_here.h"
#include "support/text_form_model.h"
#include "support/text_form_reader.h"

namespace {

struct Roles {
  const char* name;
  uint8_t carat, plus, hash;
};

// Where roles overlap the earlier test after a carat character wins: plus,
// hash, CR, '2', control letter.
const Roles kRoles[] = {
    {"Defaults", '^', '+', '#'},     {"OwnCharacters", '~', '!', '$'},
    {"HighCarat", 0xE0, '+', '#'},   {"PlusIsTwo", '^', '2', '#'},
    {"HashIsCR", '^', '+', '\r'},    {"PlusIsLetter", '^', 'A', '#'},
    {"HashIsLower", '^', '+', 'a'},  {"PlusIsHash", '^', '!', '!'},
    {"CaratIsPlus", '^', '^', '#'},  {"CaratIsHash", '^', '+', '^'},
    {"CaratIsTwo", '2', '+', '#'},   {"CaratIsCR", '\r', '+', '#'},
    {"HashIsTwoPlusCR", '^', '\r', '2'},
};

std::vector<uint8_t> textForm(const Roles& r, const std::vector<uint8_t>& body) {
  mirzel_test::model::HeaderFields f;
  f.binaryLength = 0;
  f.textLength = static_cast<uint32_t>(75 + body.size());
  f.carat = r.carat, f.plus = r.plus, f.hash = r.hash;
  const std::string header = mirzel_test::model::headerOf(f);
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct Outcome {
  int exitCode;
  std::string screen;
  std::vector<uint8_t> bytes;
  bool operator==(const Outcome& o) const {
    return exitCode == o.exitCode && screen == o.screen && bytes == o.bytes;
  }
};

Outcome decode(Kernel kernel, const std::vector<uint8_t>& file) {
  memory_host::clear();
  forceKernel(kernel);
  memory_host::addFile("IN.FFF", file, 0x18CF, 0x63C0);
  memory_host::setKeys({});
  static const uint8_t kTail[] = " FIN.FFF --\r";  // no length check: any body goes
  memory_host::setCommandTail(kTail);
  Outcome o;
  o.exitCode = memory_host::run().exitCode;
  o.screen = memory_host::screen();
  if (const memory_host::File* made = memory_host::findFile("IN.BIN")) o.bytes = made->bytes;
  return o;
}

// Every kernel of the build that this CPU runs; the line for each that it
// does not.
std::vector<Kernel> kernels() { return mirzel_test::kernelsHere(); }

// Elements in front of the one under test, `length` bytes, so that it lands
// on every place of a step; raw bytes, or control escapes thick enough for
// the portable kernel's element runs.
std::vector<uint8_t> lead(const Roles& r, size_t length, bool thick) {
  std::vector<uint8_t> bytes;
  while (bytes.size() + 2 <= length && thick) bytes.insert(bytes.end(), {r.carat, 'B'});
  while (bytes.size() < length) bytes.push_back('x');
  return bytes;
}

// Decodes the body with every kernel; each must end as the named states do,
// and those as the reader of the format says.
void expectEveryKernelAsTheFormat(const Roles& r, const std::vector<uint8_t>& body,
                                  const std::string& what) {
  const std::vector<uint8_t> file = textForm(r, body);
  const Outcome named = decode(kKernelNamed, file);
  const text_form::Body read =
      text_form::readBody(body.data(), body.size(), r.carat, r.plus, r.hash, false);
  const bool error = read.error != text_form::BodyError::kNone;
  ASSERT_EQ(named.exitCode, error ? 1 : 0) << what;
  if (!error) {
    ASSERT_EQ(named.bytes, read.data) << what;
  }
  for (Kernel kernel : kernels()) {
    ASSERT_TRUE(decode(kernel, file) == named) << what << ", kernel " << kernelName(kernel);
  }
}

class EveryByte : public ::testing::TestWithParam<Roles> {};

TEST_P(EveryByte, AfterEachStartOfAnEscape) {
  const Roles& r = GetParam();
  const std::vector<std::vector<uint8_t>> starts = {
      {r.carat}, {r.carat, r.plus}, {r.carat, r.hash}, {r.carat, '\r'}};
  const std::vector<uint8_t> trail = {'y', r.carat, 'C', 'z', r.carat, '2', 'w'};
  for (size_t s = 0; s < starts.size(); ++s) {
    for (int x = 0; x < 256; ++x) {
      for (bool thick : {false, true}) {
        // The element at each place of a step, with more after it and as the
        // last bytes of the body.
        // 3 and 70 have no common divisor: over the 256 bytes every length
        // comes up.
        const size_t length = (static_cast<size_t>(x) * 3 + s * 11 + thick * 29) % 70;
        std::vector<uint8_t> body = lead(r, length, thick);
        body.insert(body.end(), starts[s].begin(), starts[s].end());
        body.push_back(static_cast<uint8_t>(x));
        const std::string what = std::string(r.name) + ", start " + std::to_string(s) +
                                 ", byte " + std::to_string(x) + ", lead " +
                                 std::to_string(length) + (thick ? " thick" : " raw");
        expectEveryKernelAsTheFormat(r, body, what + ", at the end");
        body.insert(body.end(), trail.begin(), trail.end());
        body.insert(body.end(), 40, 'v');
        expectEveryKernelAsTheFormat(r, body, what);
      }
    }
  }
}

TEST_P(EveryByte, BodyEndingInsideAnEscape) {
  const Roles& r = GetParam();
  const std::vector<std::vector<uint8_t>> starts = {
      {r.carat}, {r.carat, r.plus}, {r.carat, r.hash}, {r.carat, '\r'}};
  for (const auto& start : starts) {
    for (size_t length = 0; length < 80; ++length) {
      for (bool thick : {false, true}) {
        std::vector<uint8_t> body = lead(r, length, thick);
        body.insert(body.end(), start.begin(), start.end());
        expectEveryKernelAsTheFormat(r, body, std::string(r.name) + ", lead " +
                                                  std::to_string(length) + ", " +
                                                  std::to_string(start.size()) + " bytes left");
      }
    }
  }
}

// The same elements where the input block and the output block end: the
// first 32,768 body bytes are one block, the first 32,768 decoded bytes fill
// the output block.
TEST_P(EveryByte, AcrossTheBlocks) {
  const Roles& r = GetParam();
  const std::vector<std::vector<uint8_t>> elements = {
      {r.carat, 'A'}, {r.carat, r.plus, 'q'}, {r.carat, r.hash, 'E'}, {r.carat, '\r', '\n'},
      {r.carat, '2'}, {r.carat, r.carat}, {r.carat, '{'}};
  for (const auto& element : elements) {
    for (size_t before = 32768 - 40; before <= 32768 + 2; ++before) {
      for (bool thick : {false, true}) {
        // Thick: control escapes in front, so that the output block fills
        // where the input block is half read.
        std::vector<uint8_t> body =
            thick ? lead(r, 2 * (32768 - 20) + (before & 1), true) : lead(r, before, false);
        for (int i = 0; i < 30; ++i) body.insert(body.end(), element.begin(), element.end());
        body.insert(body.end(), 50, 'v');
        expectEveryKernelAsTheFormat(r, body, std::string(r.name) + ", " +
                                                  std::to_string(before) + " before" +
                                                  (thick ? " thick" : ""));
        if (thick) ++before;  // the thick lead varies by its parity only
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roles, EveryByte, ::testing::ValuesIn(kRoles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
