// How the POSIX host keeps DOS's view of files, seen through whole runs:
// modification times as DOS date and time words (even seconds, clamped to
// 1980..2107), results never written through a symbolic link, and a create
// that finds an entry in another case replacing that entry.
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace conversion_text;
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

TEST_F(HostFiles, TextFileNotWrittenThroughALink) {
  dir.write("PROG.EXE", "MZ");
  dir.symlink("target-of-link", "PROG.FFF");
  RunResult r = run({"Fprog.exe"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("PROG.FFF\r\n" + text(kAccessDenied)));
  EXPECT_FALSE(dir.exists("target-of-link"));
}

TEST_F(HostFiles, RestoredFileNotWrittenThroughALink) {
  HeaderFields f;
  f.binaryLength = 1;
  dir.write("T.FFF", textFormWith("x", f));
  dir.symlink("target-of-link", "T.BIN");
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes("T.BIN\r\n" + text(kAccessDenied)));
  EXPECT_FALSE(dir.exists("target-of-link"));
}

// The empty t.bin found for T.BIN is the entry that is replaced; no second
// file appears beside it.
TEST_F(HostFiles, CreateReplacesTheEntryFoundInAnotherCase) {
  HeaderFields f;
  f.binaryLength = 3;
  dir.write("T.FFF", textFormWith("new", f));
  dir.write("t.bin", "");
  RunResult r = run({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"T.FFF", "t.bin"}));
  EXPECT_EQ(dir.read("t.bin"), "new");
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
