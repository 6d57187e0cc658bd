/*
 * Runs mirzel for a test and judges what came of it: the banner's shape, the exit code, the
 * terminal's modes and the directory's entries. Both run methods list the directory into before_
 * ahead of starting the program, so onlyFixturesLeft() compares with the latest run, and fixtures
 * have to be written before it. afterBanner() cuts the transcript only once its shape is
 * confirmed.
 */
#include "harness/mirzel_test.h"

namespace mirzel_test {

bool startsWithBannerShape(const std::string& t) {
  // With all 706 bytes present, no offset used below lies past the end, where compare() would
  // throw.
  if (t.size() < kBannerLength) return false;
  for (size_t line = 0; line < kBannerLines; ++line) {
    size_t end = line * (kBannerWidth + 2) + kBannerWidth;
    if (t.compare(end, 2, "\r\n") != 0) return false;
    // A CR or LF among the 62 characters is found before `end` and fails the line.
    if (t.find_first_of("\r\n", end - kBannerWidth) != end) return false;
  }
  return t.compare(kBannerLength - 2, 2, "\r\n") == 0;
}

std::string afterBanner(const RunResult& r) {
  if (!startsWithBannerShape(r.transcript)) return "<NO BANNER>" + r.transcript;
  return r.transcript.substr(kBannerLength);
}

::testing::AssertionResult exitedWith(const RunResult& r, int code) {
  // A timed-out run has `exited` false, so it fails here whatever code is expected.
  if (!r.exited || r.exitCode != code)
    return ::testing::AssertionFailure() << "expected exit code " << code << ", got "
                                         << r.describe();
  if (!r.termiosRestored)
    return ::testing::AssertionFailure()
           << "the terminal's modes were left changed: " << r.termiosDifference;
  return ::testing::AssertionSuccess();
}

RunResult MirzelTest::run(const std::vector<std::string>& args, const std::vector<Step>& script,
                          const RunOptions& options) {
  before_ = dir.list();
  return runInTerminal(args, dir.path(), script, options);
}

RunResult MirzelTest::runNoTty(const std::vector<std::string>& args, const std::string& input,
                               const RunOptions& options) {
  before_ = dir.list();
  return runWithoutTerminal(args, dir.path(), input, options);
}

::testing::AssertionResult MirzelTest::onlyFixturesLeft() const {
  std::vector<std::string> now = dir.list();
  if (now == before_) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "the directory changed; before:";
  for (const auto& n : before_) failure << " " << n;
  failure << "; after:";
  for (const auto& n : now) failure << " " << n;
  return failure;
}

}  // namespace mirzel_test
