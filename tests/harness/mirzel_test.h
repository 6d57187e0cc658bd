// The common ground of the tests that run mirzel: a fresh directory per test,
// runs in a terminal or without one, and the banner that starts every run.
#ifndef MIRZEL_TESTS_HARNESS_MIRZEL_TEST_H
#define MIRZEL_TESTS_HARNESS_MIRZEL_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/cp437.h"
#include "harness/files.h"
#include "harness/run.h"

namespace mirzel_test {

// The banner: 11 lines of 62 characters, each ended by CR LF, then CR LF.
constexpr size_t kBannerLines = 11;
constexpr size_t kBannerWidth = 62;
constexpr size_t kBannerLength = kBannerLines * (kBannerWidth + 2) + 2;

// True when the transcript begins with text of the banner's shape.
bool startsWithBannerShape(const std::string& transcript);

// The transcript behind the banner; when the transcript does not begin with
// the banner's shape, the whole transcript behind a marker, so that every
// comparison with it fails and shows what came.
std::string afterBanner(const RunResult& r);

// The run ended by itself with this exit code and left the terminal's modes
// as it found them.
::testing::AssertionResult exitedWith(const RunResult& r, int code);

class MirzelTest : public ::testing::Test {
 protected:
  // Runs mirzel with argv[1..] = args in the test's directory, in a terminal.
  // Remembers the directory's entries before the run for onlyFixturesLeft().
  RunResult run(const std::vector<std::string>& args, const std::vector<Step>& script = {},
                const RunOptions& options = {});
  // The same with no controlling terminal; `input` is standard input.
  RunResult runNoTty(const std::vector<std::string>& args, const std::string& input = "",
                     const RunOptions& options = {});

  // The directory holds what it held before the last run, nothing more or less.
  ::testing::AssertionResult onlyFixturesLeft() const;

  TempDir dir;

 private:
  std::vector<std::string> before_;
};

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

}  // namespace mirzel_test

#endif
