// A file that begins with the magic is checked before it is converted back:
// its length and version, the header warning and the options warning with
// their answers and their different exit codes.
#include <cstdio>
#include <string>
#include <vector>

#include "conversion_messages.h"
#include "expected_messages.h"
#include "harness/mirzel_test.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

using namespace model;
namespace msg = conversion_text;

const std::string kMade = text(msg::kSoftwareMadeBox);
const std::string kYes = text(msg::kYesConvertingLine);
const std::string kNo = text(msg::kNoAbortingLine);
const std::string kHeaderWarning = text(msg::kHeaderWarning);
const std::string kOptionsWarning = text(msg::kOptionsWarning);

// A sound text form of "~\x01" written with the carat '^': a decoder that
// took a typed '~' as carat would fail on it.
const std::string kBody = "~^A^\r\n";
const std::string kDecoded = "~\x01";

HeaderFields soundFields() {
  HeaderFields f;
  f.binaryLength = 2;
  return f;
}

class Recognition : public ConversionTest {
 protected:
  void SetUp() override { dir.write("T.FFF", textFormWith(kBody, soundFields())); }
  // The same text form with a header check character that does not match.
  void spoilCheckCharacter() {
    std::string t = dir.read("T.FFF");
    t[72] = static_cast<char>(t[72] == '!' ? '"' : '!');
    dir.write("T.FFF", t);
  }
};

// --- Refusals before anything is asked ------------------------------------------------

TEST_F(Recognition, FileOf74BytesWithTheMagicIsTooShort) {
  dir.write("T.FFF", headerOf(soundFields()).substr(0, 74));
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kShortFileMessage))) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Recognition, MagicAloneIsTooShort) {
  dir.write("T.FFF", "mirzel");
  RunResult r = runUtc({"Ft.fff", "^~"});  // refused before the options warning
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kShortFileMessage))) << r.describe();
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Recognition, OtherVersionsAreRefused) {
  for (const char* version : {"0001", "1000", "000 ", "    ", "000O"}) {
    HeaderFields f = soundFields();
    f.version = version;
    dir.write("T.FFF", textFormWith(kBody, f));  // its check character matches
    RunResult r = runUtc({"Ft.fff", "L80"});
    EXPECT_TRUE(exitedWith(r, 1)) << version;
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kVersionMessage))) << version;
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

TEST_F(Recognition, VersionBeforeTheHeaderCheck) {
  HeaderFields f = soundFields();
  f.version = "0002";
  dir.write("T.FFF", headerOf(f, '!') + kBody);
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kVersionMessage))) << r.describe();
}

// The magic counts only in lower case: anything else is a file to encode.
TEST_F(Recognition, MagicInAnotherCaseIsEncoded) {
  dir.write("U.DAT", "Mirzel0000 and more");
  RunResult r = runUtc({"Fu.dat"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(text(msg::kTextFormMadeBox)));
  EXPECT_TRUE(dir.exists("U.FFF"));
}

// --- The warnings and their answers --------------------------------------------------

TEST_F(Recognition, SoundHeaderAndNoOptionsAskNothing) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"Ft.fff"}, {"Ft.fff", "--"}, {"--", "Ft.fff"}, {"--", "Ft.fff", "--"}}) {
    dir.write("T.FFF", textFormWith(kBody, soundFields()));
    RunResult r = runUtc(args);
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade)) << r.describe();
    EXPECT_EQ(dir.read("T.BIN"), kDecoded);
    std::remove(dir.pathOf("T.BIN").c_str());
  }
}

TEST_F(Recognition, HeaderWarningAnsweredYes) {
  spoilCheckCharacter();
  RunResult r = runUtc({"Ft.fff"}, {after(kHeaderWarning, "y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kHeaderWarning + kYes + kMade));
  EXPECT_EQ(dir.read("T.BIN"), kDecoded);
}

TEST_F(Recognition, HeaderWarningAnsweredNoIsAFailure) {
  spoilCheckCharacter();
  RunResult r = runUtc({"Ft.fff"}, {after(kHeaderWarning, "N")});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kHeaderWarning + kNo));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Recognition, OptionsWarningAnsweredYesDecodesWithTheFilesCharacters) {
  RunResult r = runUtc({"Ft.fff", "^~"}, {after(kOptionsWarning, "Y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kOptionsWarning + kYes + kMade));
  EXPECT_EQ(dir.read("T.BIN"), kDecoded);
}

TEST_F(Recognition, OptionsWarningAnsweredNoEndsWithZero) {
  for (const char* option : {"^~", "+", "#%", "L80", "Etxt"}) {
    RunResult r = runUtc({"Ft.fff", option}, {after(kOptionsWarning, "n")});
    EXPECT_TRUE(exitedWith(r, 0)) << option;
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kOptionsWarning + kNo)) << option;
    EXPECT_TRUE(onlyFixturesLeft());
  }
}

// Other keys change nothing; the answer still decides.
TEST_F(Recognition, OtherKeysAreIgnoredAtTheWarnings) {
  spoilCheckCharacter();
  RunResult r = runUtc({"Ft.fff", "L80"},
                       {after(kHeaderWarning, keys::kDown), whenWaiting("x"), whenWaiting(keys::kEnter),
                        whenWaiting("Y"), after(kOptionsWarning, keys::kF[2]), whenWaiting("z"),
                        whenWaiting("N")});
  EXPECT_EQ(r.stepsDone, 7u) << r.describe();
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kHeaderWarning + kYes + kOptionsWarning + kNo));
  EXPECT_TRUE(onlyFixturesLeft());
}

TEST_F(Recognition, BothWarningsAnsweredYesShowTheYesLineTwice) {
  spoilCheckCharacter();
  RunResult r = runUtc({"Ft.fff", "+", "--"},
                       {after(kHeaderWarning, "Y"), after(kOptionsWarning, "y")});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kHeaderWarning + kYes + kOptionsWarning + kYes + kMade));
  EXPECT_EQ(dir.read("T.BIN"), kDecoded);
}

// The header warning comes first; declined, the options are never warned of.
TEST_F(Recognition, HeaderWarningBeforeTheOptionsWarning) {
  spoilCheckCharacter();
  RunResult r = runUtc({"Ft.fff", "L80"}, {after(kHeaderWarning, "n")});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kHeaderWarning + kNo));
}

// An edited header line, accepted, is the one decoded with, its check
// character not mended: the carat character changed to '|', or the
// extension changed from BIN to BIX.
TEST_F(Recognition, EditedHeaderLineIsUsedWhenAccepted) {
  struct Edit {
    size_t offset;
    char to;
    std::string body, result, decoded;
  };
  for (const Edit& e : {Edit{30, '|', "^|2|A|\r\n", "T.BIN", "^|\x01"},
                        Edit{38, 'X', kBody, "T.BIX", kDecoded}}) {
    SCOPED_TRACE(e.result);
    HeaderFields f = soundFields();
    f.binaryLength = static_cast<uint32_t>(e.decoded.size());
    std::string t = textFormWith(e.body, f);
    t[e.offset] = e.to;
    ASSERT_NE(checkCharacterOf(t), t[72]);
    dir.write("T.FFF", t);
    RunResult r = runUtc({"Ft.fff"}, {after(kHeaderWarning, "Y")});
    EXPECT_TRUE(exitedWith(r, 0));
    EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kHeaderWarning + kYes + kMade));
    EXPECT_EQ(showBytes(dir.read(e.result)), showBytes(e.decoded));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{e.result, "T.FFF"}));
    std::remove(dir.pathOf(e.result).c_str());
  }
}

// The blank fields and the CR LF are not checked, but the blank fields do
// enter the check character.
TEST_F(Recognition, BlankFieldsAreNotValidated) {
  std::string t = textFormWith(kBody, soundFields());
  t.replace(39, 33, std::string(33, 'x'));
  t[34] = '\0';
  t[73] = 'Q';
  t[74] = '\0';
  t[72] = checkCharacterOf(t);
  dir.write("T.FFF", t);
  RunResult r = runUtc({"Ft.fff"});
  EXPECT_TRUE(exitedWith(r, 0));
  EXPECT_EQ(showBytes(afterBanner(r)), showBytes(kMade));
  EXPECT_EQ(dir.read("T.BIN"), kDecoded);
}

}  // namespace
}  // namespace mirzel_test
