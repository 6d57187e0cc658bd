// A user's edit: a real program is converted into its text form, a message
// in it is changed with sed, and the program made from the edited text runs
// and prints the new message.  An edit that changes the length is refused
// and its result deleted.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;
namespace msg = conversion_text;

// Runs a shell command in `dir`; its standard output, and its exit status.
std::string shell(const std::string& dir, const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(("cd '" + dir + "' && " + command).c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

class UserEdit : public ConversionTest {
 protected:
  void SetUp() override {
    dir.write("hello.c",
              "#include <stdio.h>\n"
              "int main(void) { puts(\"Greetings from the original program.\"); return 0; }\n");
    int status;
    const std::string out = shell(dir.path(), "cc -O0 -o hello hello.c 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "no working C compiler (cc): " << out;
    std::remove(dir.pathOf("hello.c").c_str());
  }

  std::string runProgram(const std::string& name, int* status) {
    chmod(dir.pathOf(name).c_str(), 0755);
    return shell(dir.path(), "./" + name, status);
  }
};

TEST_F(UserEdit, ChangedMessageOfTheSameLengthRuns) {
  int status;
  ASSERT_EQ(runProgram("hello", &status), "Greetings from the original program.\n");
  const std::string original = dir.read("hello");

  // Extended conversion: the text is pure ASCII.  No soft line breaks, so the
  // message stands in one piece.
  RunResult r = runUtc({"Fhello", "+", "L0"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  const std::string textForm = dir.read("HELLO.FFF");
  ASSERT_FALSE(textForm.empty());
  for (size_t i = 0; i < textForm.size(); ++i)
    ASSERT_LT(static_cast<uint8_t>(textForm[i]), 0x80) << "byte " << i << " is not ASCII";
  ASSERT_NE(textForm.find("the original program."), std::string::npos);

  shell(dir.path(), "LC_ALL=C sed -i 's/the original program\\./the modified program!/' HELLO.FFF", &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(dir.read("HELLO.FFF").size(), textForm.size());
  ASSERT_NE(dir.read("HELLO.FFF").find("the modified program!"), std::string::npos);

  dir.makeDir("ORIGINAL");
  ASSERT_EQ(std::rename(dir.pathOf("hello").c_str(), dir.pathOf("ORIGINAL/hello").c_str()), 0);
  r = runUtc({"Fhello.fff"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kSoftwareMadeBox)));
  const std::string restored = dir.read("HELLO");
  ASSERT_EQ(restored.size(), original.size());
  size_t differing = 0;
  for (size_t i = 0; i < original.size(); ++i) differing += restored[i] != original[i];
  EXPECT_EQ(differing, 9u) << "only \"original.\" became \"modified!\"";
  EXPECT_EQ(runProgram("HELLO", &status), "Greetings from the modified program!\n");
  EXPECT_EQ(status, 0);
}

TEST_F(UserEdit, ChangedLengthIsRefusedAndTheResultDeleted) {
  RunResult r = runUtc({"Fhello", "+", "L0"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  int status;
  shell(dir.path(), "LC_ALL=C sed -i 's/Greetings/Many greetings/' HELLO.FFF", &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(dir.read("HELLO.FFF").find("Many greetings"), std::string::npos);

  dir.makeDir("ORIGINAL");
  ASSERT_EQ(std::rename(dir.pathOf("hello").c_str(), dir.pathOf("ORIGINAL/hello").c_str()), 0);
  r = runUtc({"Fhello.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  std::string length = std::to_string(dir.read("ORIGINAL/hello").size() + 5);
  for (size_t at = length.size(); at > 3; at -= 3) length.insert(at - 3, ",");
  EXPECT_EQ(showBytes(afterBanner(r)),
            showBytes(text(msg::kLengthMessage) + "the body stands for " + length +
                      " bytes, 5 more than recorded.  mirzel --check HELLO.FFF shows where.\n"))
      << r.describe();
  EXPECT_FALSE(dir.exists("HELLO"));
  EXPECT_TRUE(onlyFixturesLeft());

  // Accepting the change of length keeps the file.
  r = runUtc({"Fhello.fff", "--"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(dir.read("HELLO").size(), dir.read("ORIGINAL/hello").size() + 5);
}

}  // namespace
}  // namespace mirzel_test
