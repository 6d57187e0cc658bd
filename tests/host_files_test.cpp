// How the POSIX host keeps DOS's view of files, seen through whole runs:
// modification times as DOS date and time words (even seconds, clamped to
// 1980..2107) and new files named in upper case.  That results are never
// written through a symbolic link, and that a create replaces an entry found
// in another case, the encoder's and the decoder's tests show.
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;

class HostFiles : public MirzelTest {};

TEST_F(HostFiles, TimesBecomeDosWords) {
  struct Case {
    time_t when;
    uint16_t date, time;
  } cases[] = {
      {TempDir::localTime(2001, 12, 31, 23, 59, 59), dosDate(2001, 12, 31), dosTime(23, 59, 58)},
      {TempDir::localTime(1980, 1, 1, 0, 0, 1), dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {TempDir::localTime(1975, 5, 5, 5, 5, 5), dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {TempDir::localTime(2107, 12, 31, 23, 59, 59), dosDate(2107, 12, 31), dosTime(23, 59, 58)},
      {TempDir::localTime(2110, 1, 1, 0, 0, 0), dosDate(2107, 12, 31), dosTime(23, 59, 58)},
  };
  for (const Case& c : cases) {
    TempDir here;
    here.write("T.BIN", "x");
    here.setModified("T.BIN", c.when);
    RunResult r = runInTerminal({"Ft.bin"}, here.path());
    EXPECT_TRUE(exitedWith(r, 0));
    const std::string made = here.read("T.FFF");
    ASSERT_GE(made.size(), 75u) << r.describe();
    EXPECT_EQ(made.substr(22, 4), nibblePairs(c.date, 2)) << ctime(&c.when);
    EXPECT_EQ(made.substr(26, 4), nibblePairs(c.time, 2)) << ctime(&c.when);
  }
}

// A new file gets the name as the program formed it, in upper case.
TEST_F(HostFiles, NewFileNamedInUpperCase) {
  dir.write("lower.c", "int x;");
  RunResult r = run({"Flower.c"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"LOWER.FFF", "lower.c"}));
}

}  // namespace
}  // namespace mirzel_test
