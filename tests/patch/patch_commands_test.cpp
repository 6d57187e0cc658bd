// --patch, --apply and --show as a user meets them: the real program in a
// temporary directory, text forms written by the tests' model of the form,
// every patch it makes read back by the tests' own BPS model and applied by
// the program; IPS fixtures; refusals that leave every file as it was and
// nothing behind; runs killed at each step of --apply (strace's fault
// injection: the program is static) and a full disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "harness/mirzel_test.h"
#include "patch/bps_model.h"
#include "patch/ips_fixtures.h"
#include "support/shell_run.h"
#include "support/text_form_model.h"

namespace mirzel_test {
namespace {

namespace model = mirzel_test::model;
using bps_model::Bytes;

// Both conversions go by iterators, not by C strings, so zero bytes inside a program or a patch
// are kept.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }
uint32_t crcOf(const std::string& s) { return bps_model::crc32(bytesOf(s)); }

using shell_run::have;
using shell_run::shellIn;

std::string grouped(uint64_t n) {
  std::string d = std::to_string(n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    // A comma goes before a digit when the digits still to come, this one included, are a multiple
    // of three: 16777216 gets them at i = 2 and i = 5. The test for i > 0 keeps 100 from becoming
    // ",100".
    if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

std::string hex8(uint32_t v) {
  char b[16];
  // Padded with zeros to eight digits, so a CRC32 with leading zeros still matches the program's
  // text; the eight digits and the closing zero fit the buffer.
  snprintf(b, sizeof b, "%08X", v);
  return b;
}

// A program of `size` bytes: code-like bytes with messages in them.
const char* const kMessages[] = {"Press a key to go on", "File not found", "Insert disk 2 in drive A:"};
// The same size and seed give the same bytes on each call, which lets a test rebuild or compare a
// file without storing it. The rest is random, so a search for a message finds it where it was
// put.
std::string program(size_t size, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng() % 256);
  for (int i = 0; i < 3; ++i) {
    // The messages start at a quarter, a half and three quarters of the file: 15000, 30000 and
    // 45000 for 60000 bytes. One that would run past the end is left out, so the string keeps
    // exactly the size asked for.
    const size_t at = size / 4 * static_cast<size_t>(i + 1);
    const std::string m = std::string(kMessages[i]) + '$';
    if (at + m.size() <= size) s.replace(at, m.size(), m);
  }
  return s;
}

// The time GAME.EXE is given, and its DOS words.
const time_t kWhen = utc(1994, 3, 11, 12, 0, 0);

// A text form of `data` that records `recorded` bytes, dated kWhen, as an
// editor leaves a form of the original after changing it.
std::string formOf(const std::string& data, size_t recorded, const std::string& extension = "EXE") {
  model::HeaderFields f;
  // The header keeps the length of the original while the body is made from data. When the two
  // differ, as after a lengthening edit, the program wants -- before it takes the form.
  f.binaryLength = static_cast<uint32_t>(recorded);
  f.date = model::dosDateOf(kWhen);
  f.time = model::dosTimeOf(kWhen);
  f.extension = extension;
  return model::textFormWith(model::bodyOf(data, model::Settings{}), f);
}

// The line a patch made by the program must carry: name and length are those of the original, not
// of the changed file. The date is kWhen written out, so the two have to be changed together.
std::string metadataFor(const std::string& name, size_t length) {
  return "mirzel 1.0 " + name + " " + std::to_string(length) + " 1994-03-11T12:00:00";
}

// Shared by all the tests below: it runs the program with a fixed time zone, gives originals the
// date their forms record, and checks a finished patch with the independent reader instead of with
// the program that made it.
class PatchCommands : public MirzelTest {
 protected:
  RunResult mirzel(const std::vector<std::string>& args) {
    RunOptions options;
    // The expected messages and metadata hold dates as text, and these must not depend on the time
    // zone of the machine.
    options.env.push_back("TZ=UTC0");
    options.timeoutMs = 60000;
    return runNoTty(args, "", options);
  }
  void writeOriginal(const std::string& name, const std::string& bytes) {
    // Write first, then set the date: writing would move the modification time again. A date other
    // than the form's brings a warning on stderr, and tests that expect stderr to be empty would
    // fail.
    dir.write(name, bytes);
    dir.setModified(name, kWhen);
  }
  // The patch at `name` read by the model against `source`: it makes
  // `target` and records the line of this program.
  void expectPatchMakes(const std::string& name, const std::string& source, const std::string& target,
                        const std::string& metadata) {
    const bps_model::Read read = bps_model::apply(bytesOf(dir.read(name)), bytesOf(source));
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's next
    // steps still run.
    ASSERT_TRUE(read.ok) << read.fault;
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two binary
    // files of up to 16 MB.
    EXPECT_TRUE(textOf(read.target) == target) << "the model's result differs";
    EXPECT_EQ(read.metadata, metadata);
  }
};

// ---- edits: made, read back, applied ------------------------------------------

struct Edit {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  bool newLength;  // needs --
  // Takes its own copy of the original and returns the changed file. A plain function pointer is
  // enough because the lambdas in the table capture nothing.
  std::string (*change)(std::string);
};

// Replaces the whole text of message i but not the '$' after it; the new text may have another
// length. The message must still be in s, since replace throws when find comes back with npos.
// Searching anew each time lets edits be chained even after an earlier one has moved the rest of
// the file.
std::string atMessage(std::string s, int i, const std::string& now) {
  const size_t at = s.find(kMessages[i]);
  return s.replace(at, strlen(kMessages[i]), now);
}

// An entry marked false must keep the length, or the program refuses its form without --. The XOR
// with 0x55 changes the first or last byte whatever its value was, as it flips some of its bits.
const Edit kEdits[] = {
    {"in_place", false, [](std::string s) { return atMessage(s, 0, "Taste druecken bitte"); }},
    {"first_byte", false, [](std::string s) { s[0] = static_cast<char>(s[0] ^ 0x55); return s; }},
    {"last_byte", false, [](std::string s) { s.back() = static_cast<char>(s.back() ^ 0x55); return s; }},
    {"several_runs", false,
     [](std::string s) {
       // Each replacement is exactly as long as its message (20, 14 and 25 bytes), which is why
       // the last one is filled up with exclamation marks.
       s = atMessage(s, 0, "Druecken Sie eine Ta");
       s = atMessage(s, 1, "Nicht gefunden");
       return atMessage(s, 2, "Diskette 2 in A: !!!!!!!!");
     }},
    {"lengthened", true, [](std::string s) { return atMessage(s, 0, "Bitte eine Taste druecken, um weiterzugehen"); }},
    {"shortened", true, [](std::string s) { return atMessage(s, 1, "Not there"); }},
    {"lengthened_and_shortened", true,
     [](std::string s) {
       // The first message grows by 17 bytes and the last shrinks by 12, so all between them is
       // shifted and the file ends up 5 bytes longer, at 60005.
       s = atMessage(s, 0, "Appuyez sur une touche pour continuer");
       return atMessage(s, 2, "Disque 2, SVP");
     }},
};

class PatchEdits : public PatchCommands, public ::testing::WithParamInterface<Edit> {};

// The form's change becomes GAME.BPS: the model reads it back into the
// changed file; the program applies it to a copy of the original (behind
// its .BAK, dated as the metadata says); the same through two files;
// --apply of the form itself replaces the original.
TEST_P(PatchEdits, MadeReadBackAndApplied) {
  const Edit& edit = GetParam();
  const std::string original = program(60000);
  const std::string changed = edit.change(original);
  // An edit that changed nothing would make the comparisons below prove nothing.
  ASSERT_NE(changed, original);
  writeOriginal("GAME.EXE", original);
  dir.write("GAME.FFF", formOf(changed, original.size()));

  // A form with a new length is refused first without --, and the message has to give the size and
  // the direction of the difference: "lengthened" puts 43 bytes in place of 20, so it reads 60,023
  // bytes, 23 more; "shortened" reads 59,995 bytes, 5 fewer.
  if (edit.newLength) {
    RunResult r = mirzel({"--patch", "GAME.FFF"});
    EXPECT_TRUE(exitedWith(r, 1)) << r.describe();
    // Signed, because a shortened file gives a negative difference; the magnitude goes into the
    // message and the sign picks "more" or "fewer".
    const long d = static_cast<long>(changed.size()) - static_cast<long>(original.size());
    const unsigned long size = static_cast<unsigned long>(d < 0 ? -d : d);
    EXPECT_EQ(r.stderrBytes, "GAME.FFF: the body stands for " + grouped(changed.size()) + " bytes, " +
                                 grouped(size) + " " + (d > 0 ? "more" : "fewer") +
                                 " than recorded: give -- after the name to take the new length\n");
    // The refused run must leave no patch, so the one found after the next run was made by that
    // run.
    EXPECT_FALSE(dir.exists("GAME.BPS"));
  }
  std::vector<std::string> args = {"--patch", "GAME.FFF"};
  if (edit.newLength) args.push_back("--");
  RunResult r = mirzel(args);
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  EXPECT_EQ(r.stderrBytes, "");
  EXPECT_NE(r.stdoutBytes.find("GAME.BPS written: "), std::string::npos) << r.stdoutBytes;
  expectPatchMakes("GAME.BPS", original, changed, metadataFor("GAME.EXE", original.size()));
  const std::string patch = dir.read("GAME.BPS");
  // about as large as what changed: never the rest of the file
  EXPECT_LT(patch.size(), 200u) << "a patch of " << patch.size() << " bytes";

  // applied by the program to a copy of the original
  writeOriginal("COPY.EXE", original);
  // A mode that is neither the usual 0644 of a new file nor the 0600 of a typical temporary one,
  // so the check of st_mode below shows that the mode of the replaced file was carried over.
  ASSERT_EQ(chmod(dir.pathOf("COPY.EXE").c_str(), 0640), 0);
  r = mirzel({"--apply", "GAME.BPS", "COPY.EXE"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  EXPECT_TRUE(dir.read("COPY.EXE") == changed);
  EXPECT_TRUE(dir.read("COPY.EXE.BAK") == original);
  EXPECT_EQ(dir.modified("COPY.EXE"), kWhen);
  struct stat st;
  ASSERT_EQ(stat(dir.pathOf("COPY.EXE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The first line with its newline. If there is no newline, npos + 1 wraps to 0 and the empty
  // string fails the comparison instead of throwing.
  EXPECT_EQ(r.stdoutBytes.substr(0, r.stdoutBytes.find('\n') + 1),
            "COPY.EXE: patched: " + grouped(changed.size()) + " bytes, dated 1994-03-11 12:00:00\n");
  EXPECT_NE(r.stdoutBytes.find("COPY.EXE.BAK keeps it as it was\n"), std::string::npos);

  // two files: NAME.BPS from the changed file's name, dated as it is
  dir.write("new.exe", changed);
  // With two files there is no form to record a date: it comes from the changed file, so this one
  // gets kWhen to fit the same expected metadata.
  dir.setModified("new.exe", kWhen);
  r = mirzel({"--patch", "GAME.EXE", "new.exe"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  expectPatchMakes("NEW.BPS", original, changed, metadataFor("GAME.EXE", original.size()));

  // the form applied to its original in place
  r = mirzel(edit.newLength ? std::vector<std::string>{"--apply", "GAME.FFF", "--"}
                            : std::vector<std::string>{"--apply", "GAME.FFF"});
  // GAME.EXE is still the original here, because the patch was applied to COPY.EXE. That also left
  // the name GAME.EXE.BAK free, and --apply refuses to run when its backup name is taken.
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  EXPECT_TRUE(dir.read("GAME.EXE") == changed);
  EXPECT_TRUE(dir.read("GAME.EXE.BAK") == original);
  EXPECT_EQ(dir.modified("GAME.EXE"), kWhen);
  // ls -A also lists names that begin with a dot, as the program's temporary files do. grep -c
  // prints 0 when nothing matches, so the printed count is compared and not the exit status.
  EXPECT_EQ(shellIn(dir.path(), "ls -A | grep -c mirzel-"), "0\n");
}

// The body of the test runs once for each entry of kEdits, under names such as
// Edits/PatchEdits.MadeReadBackAndApplied/in_place.
INSTANTIATE_TEST_SUITE_P(Edits, PatchEdits, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<Edit>& i) { return std::string(i.param.name); });

// The change list: a line a run, old and new bytes as a form shows them.
TEST_F(PatchCommands, ChangeListShowsOldAndNewBytes) {
  // 38 bytes: four before the message, the message with its '$' at offset 4, twenty zeros and two
  // bytes above 7Fh.
  const std::string original = std::string("MZ\x01\x02") + "Press a key$" + std::string(20, '\0') + "\x90\xff";
  std::string changed = original;
  // The literal is split after \x81 because the c that follows is a hex digit and would be read as
  // part of the escape. The new text has 13 bytes for the old 11, so the file grows to 40 bytes
  // and the run needs --.
  changed.replace(4, 11, "Taste dr\x81" "cken");
  writeOriginal("GAME.EXE", original);
  dir.write("GAME.FFF", formOf(changed, original.size()));
  RunResult r = mirzel({"--patch", "GAME.FFF", "--"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  // Taken from the file just written, so the expected text does not depend on how compactly the
  // program codes its actions.
  const std::string patchSize = std::to_string(dir.read("GAME.BPS").size());
  EXPECT_EQ(r.stdoutBytes, "000004h (4): \"Press a key\" -> \"Taste dr^#Acken\"\n"
                           "1 change\n"
                           "GAME.BPS written: " + patchSize + " bytes; it turns GAME.EXE (" +
                               std::to_string(original.size()) + " bytes) into the changed file (" +
                               std::to_string(changed.size()) + " bytes)\n")
      << showBytes(r.stdoutBytes);
  r = mirzel({"--show", "GAME.BPS"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  // Without the original only the number of old bytes can be shown, 11 here, since a patch does
  // not hold the bytes it replaces. The patch's own CRC32 is computed over all but its last four
  // bytes, which are that CRC itself.
  EXPECT_EQ(r.stdoutBytes,
            "GAME.BPS: a BPS patch of " + patchSize + " bytes: from " + std::to_string(original.size()) +
                " bytes, CRC32 " + hex8(crcOf(original)) + "h, to " + std::to_string(changed.size()) +
                " bytes, CRC32 " + hex8(crcOf(changed)) + "h; its own CRC32 " +
                hex8(crcOf(dir.read("GAME.BPS").substr(0, dir.read("GAME.BPS").size() - 4))) + "h\n"
                "metadata: " + metadataFor("GAME.EXE", original.size()) + "\n"
                "000004h (4): 11 bytes -> \"Taste dr^#Acken\"\n"
                "1 change\n")
      << showBytes(r.stdoutBytes);
  // Given the file as well, --show can check it against the patch and print the old bytes, as
  // --patch did.
  r = mirzel({"--show", "GAME.BPS", "GAME.EXE"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_NE(r.stdoutBytes.find("GAME.EXE is the file this patch was made for\n"
                               "000004h (4): \"Press a key\" -> \"Taste dr^#Acken\"\n"),
            std::string::npos)
      << showBytes(r.stdoutBytes);
  EXPECT_TRUE(onlyFixturesLeft());
}

// The largest file a patch takes, with one message changed: a patch of a
// few dozen bytes beyond the new text, read back and applied.
TEST_F(PatchCommands, LargestFileWithOneMessageChanged) {
  // 16,777,215 is FFFFFFh, the same limit that the model's reader sets for a target.
  const std::string original = program(16777215, 11);
  // As long as the message it replaces, 14 bytes, so the form is taken without --.
  const std::string changed = atMessage(original, 1, "Datei nicht da");
  writeOriginal("BIG.EXE", original);
  dir.write("BIG.FFF", formOf(changed, original.size()));
  RunResult r = mirzel({"--patch", "BIG.FFF"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  expectPatchMakes("BIG.BPS", original, changed, metadataFor("BIG.EXE", original.size()));
  // The unchanged 16 MB must be covered by copying actions; a patch that carried even a small part
  // of them would be larger than this.
  EXPECT_LT(dir.read("BIG.BPS").size(), 100u);
  r = mirzel({"--apply", "BIG.BPS", "BIG.EXE"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  EXPECT_TRUE(dir.read("BIG.EXE") == changed);
  // one byte more than any patch takes
  dir.write("HUGE.BIN", original + "x");
  // Both files are one byte too long, and the message is expected to name the first of them.
  dir.write("HUGE2.BIN", changed + "y");
  r = mirzel({"--patch", "HUGE.BIN", "HUGE2.BIN"});
  EXPECT_TRUE(exitedWith(r, 1));
  EXPECT_EQ(r.stderrBytes, "HUGE.BIN holds 16,777,216 bytes: a patch takes files of 1 to 16,777,215 bytes\n");
  EXPECT_FALSE(dir.exists("HUGE2.BPS"));
}

// ---- IPS ------------------------------------------------------------------------

using ips_fixtures::rec;
using ips_fixtures::runRec;
std::string ips(const std::string& records, const std::string& tail = "") {
  return ips_fixtures::ipsText(records, tail);
}

TEST_F(PatchCommands, IpsPatchesApplyWithTheirNotice) {
  // The first row writes "Hi" at 0 and four stars at 3, so "c" at 2 and "hij" at the end stay. The
  // second writes at 10 in a file of 4 bytes, and the gap from 4 to 9 is filled with zeros. The
  // third changes one byte and then cuts to the 5 bytes its tail gives. Strings with zeros in them
  // are built with an explicit length, as they would otherwise end at the first zero.
  struct Row {
    const char* name;
    std::string patch, before, after;
  } rows[] = {
      {"run_length", ips(rec(0, "Hi") + runRec(3, 4, '*')), "abcdefghij", "Hic****hij"},
      {"record_past_the_end", ips(rec(10, "Z")), "abcd", std::string("abcd\0\0\0\0\0\0Z", 11)},
      {"truncation_extension", ips(rec(1, "B"), std::string("\0\0\x05", 3)), "abcdefgh", "aBcde"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The backup of the row before has to go too, or --apply would refuse this row because of it.
    shellIn(dir.path(), "rm -f FILE.BIN FILE.BIN.BAK");
    dir.write("FIX.IPS", row.patch);
    dir.write("FILE.BIN", row.before);
    RunResult r = mirzel({"--apply", "FIX.IPS", "FILE.BIN"});
    ASSERT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
    EXPECT_EQ(r.stdoutBytes.substr(0, r.stdoutBytes.find('\n') + 1),
              "FIX.IPS is an IPS patch: it carries no check of the file it was made for\n");
    // An IPS patch has no place for a date, so the result is dated by the run itself, unlike a BPS
    // patch with its metadata.
    EXPECT_NE(r.stdoutBytes.find("FILE.BIN: patched: " + std::to_string(row.after.size()) +
                                 " bytes, dated the time of this run\n"),
              std::string::npos)
        << r.stdoutBytes;
    EXPECT_TRUE(dir.read("FILE.BIN") == row.after) << showBytes(dir.read("FILE.BIN"));
    EXPECT_TRUE(dir.read("FILE.BIN.BAK") == row.before);
    // Up to a minute apart is accepted, as the run and this check read the clock at different
    // moments.
    EXPECT_LT(std::abs(static_cast<long>(dir.modified("FILE.BIN") - time(nullptr))), 60L);
  }
  // --show lists the records without a file
  dir.write("FIX.IPS", ips(rec(2, "XY") + runRec(5, 3, '-'), std::string("\0\0\x07", 3)));
  RunResult r = mirzel({"--show", "FIX.IPS"});
  ASSERT_TRUE(exitedWith(r, 0)) << r.describe();
  // PATCH takes 5 bytes, the record of two bytes 7, the run 8, EOF 3 and the size after it 3: 26
  // in all. The size is stored with its highest byte first, so 00 00 07 means 7.
  EXPECT_EQ(r.stdoutBytes.substr(0, r.stdoutBytes.find('\n') + 1),
            "FIX.IPS: an IPS patch of 26 bytes, the result cut to 7 bytes\n");
  EXPECT_NE(r.stdoutBytes.find("FIX.IPS is an IPS patch: it carries no check of the file it was made for\n"),
            std::string::npos);
}

// ---- refusals: nothing written, nothing changed, nothing left ---------------------

TEST_F(PatchCommands, RefusalsLeaveEveryFileAsItWas) {
  // 5000 bytes put the first message at 1250 and give the round figures that the expected errors
  // spell out, such as "5,000 bytes".
  const std::string original = program(5000);
  const std::string changed = atMessage(original, 0, "Taste druecken bitte");
  writeOriginal("GAME.EXE", original);
  dir.write("GAME.FFF", formOf(changed, original.size()));
  RunResult made = mirzel({"--patch", "GAME.FFF"});
  ASSERT_TRUE(exitedWith(made, 0)) << made.describe() << made.stderrBytes;
  const std::string patch = dir.read("GAME.BPS");
  // The rows that need a form write their own GAME.FFF. GAME.BPS stays for all of them, as the
  // sound patch that most of the --apply rows use.
  std::remove(dir.pathOf("GAME.FFF").c_str());

  std::string oneByte = original;
  // One bit changed and the length kept, so only the CRC32 can tell this file from the original.
  oneByte[100] = static_cast<char>(oneByte[100] ^ 1);
  const std::string shorter = original.substr(0, original.size() - 1);
  std::string damaged = patch;
  // One bit changed inside the patch, which its closing CRC32 covers; the error points at that
  // CRC, four bytes before the end.
  damaged[10] = static_cast<char>(damaged[10] ^ 0x20);
  // The source CRC and the patch's own CRC fit, and the three actions make 1250 + 21 + 3729 = 5000
  // bytes as recorded. Only the check of the result's CRC32 is left to refuse it.
  const std::string wrongTarget = textOf(
      bps_model::Writer(original.size(), changed.size(), "")
          .sourceRead(original.size() / 4)
          .targetRead(bytesOf(changed.substr(original.size() / 4, 21)))
          .sourceCopy(21, original.size() - original.size() / 4 - 21)
          .finish(crcOf(original), crcOf(changed) ^ 1));
  // The magic takes 4 bytes, the two sizes of 5000 take 2 each and the empty metadata's length 1,
  // so the oversized number starts at byte 9, the place named in the error. finish gives the patch
  // a fitting CRC, so that check does not refuse it first.
  const std::string tooLarge = textOf(bps_model::Writer(original.size(), changed.size(), "")
                                          .number(0x1000000000ull)
                                          .finish(crcOf(original), crcOf(changed)));
  // The rows save this same form under several names. The original is looked for under the form's
  // own name with the recorded extension, so GONE.FFF leads to GONE.EXE.
  const std::string formOfOneByte = formOf(changed, original.size());
  std::string undecodable = formOf(changed, original.size());
  undecodable.replace(75 + 10, 2, "^!");
  // Opening a pipe for reading blocks until somebody writes to it, so a program that opened this
  // one before looking at its type would hang until the timeout.
  ASSERT_EQ(mkfifo(dir.pathOf("PIPE.EXE").c_str(), 0644), 0);
  dir.makeDir("FOLDER.EXE");
  dir.symlink("GAME.EXE", "LINK.EXE");

  // One refused run. The expected text is the whole of stderr, so an extra warning fails the row
  // too.
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written before the run
    std::vector<std::string> args;
    // Positions and sizes in these texts follow from the fixtures. In ips_tail, PATCH (5), a
    // record of one byte (6) and EOF (3) put the stray bytes at 14. In ips_result_too_large, two
    // bytes written at 16,777,215 would end at 16,777,217.
    std::string error;
  } rows[] = {
      {"wrong_source_by_one_byte", {{"FILE.EXE", oneByte}}, {"--apply", "GAME.BPS", "FILE.EXE"},
       "FILE.EXE is not the file this patch was made for: it needs 5,000 bytes with CRC32 " +
           hex8(crcOf(original)) + "h; FILE.EXE has 5,000 bytes, CRC32 " + hex8(crcOf(oneByte)) + "h\n"},
      {"wrong_source_by_length", {{"FILE.EXE", shorter}}, {"--apply", "GAME.BPS", "FILE.EXE"},
       "FILE.EXE is not the file this patch was made for: it needs 5,000 bytes with CRC32 " +
           hex8(crcOf(original)) + "h; FILE.EXE has 4,999 bytes, CRC32 " + hex8(crcOf(shorter)) + "h\n"},
      {"damaged_patch", {{"FILE.EXE", original}, {"BAD.BPS", damaged}}, {"--apply", "BAD.BPS", "FILE.EXE"},
       "BAD.BPS is a damaged patch: its own CRC32 does not fit its bytes (at its byte " +
           grouped(patch.size() - 4) + ")\n"},
      {"damaged_target_check", {{"FILE.EXE", original}, {"BAD.BPS", wrongTarget}},
       {"--apply", "BAD.BPS", "FILE.EXE"},
       "BAD.BPS: its result is not the one it records (CRC32 " + hex8(crcOf(changed) ^ 1) +
           "h): a damaged patch; nothing was changed\n"},
      {"number_too_large", {{"FILE.EXE", original}, {"BAD.BPS", tooLarge}}, {"--apply", "BAD.BPS", "FILE.EXE"},
       "BAD.BPS is a damaged patch: a number too large for any size (at its byte 9)\n"},
      {"ips_tail", {{"FILE.EXE", original}, {"BAD.IPS", ips(rec(0, "A"), "xy")}},
       {"--apply", "BAD.IPS", "FILE.EXE"},
       "BAD.IPS is a damaged patch: bytes after EOF other than none or three (at its byte 14)\n"},
      {"ips_result_too_large", {{"FILE.EXE", original}, {"BIG.IPS", ips(rec(0xFFFFFF, "AB"))}},
       {"--apply", "BIG.IPS", "FILE.EXE"},
       "BIG.IPS: the result would hold 16,777,217 bytes: the most is 16,777,215; nothing was changed\n"},
      {"show_with_the_wrong_file", {{"FILE.EXE", oneByte}}, {"--show", "GAME.BPS", "FILE.EXE"},
       "FILE.EXE is not the file this patch was made for: it needs 5,000 bytes with CRC32 " +
           hex8(crcOf(original)) + "h; FILE.EXE has 5,000 bytes, CRC32 " + hex8(crcOf(oneByte)) + "h\n"},
      {"not_a_patch", {{"FILE.EXE", original}, {"NOTE.TXT", "just text"}}, {"--apply", "NOTE.TXT", "FILE.EXE"},
       "NOTE.TXT is no patch that mirzel reads: it begins with neither BPS1 nor PATCH\n"},
      {"backup_in_the_way", {{"FILE.EXE", original}, {"FILE.EXE.BAK", "mine"}},
       {"--apply", "GAME.BPS", "FILE.EXE"},
       "FILE.EXE.BAK is there already: nothing was changed (move it away first)\n"},
      {"file_a_link", {}, {"--apply", "GAME.BPS", "LINK.EXE"},
       "LINK.EXE is a link: mirzel changes only a file itself; nothing was changed\n"},
      {"file_a_directory", {}, {"--apply", "GAME.BPS", "FOLDER.EXE"},
       "FOLDER.EXE is not a file (a directory or a device): nothing was changed\n"},
      {"file_a_pipe", {}, {"--apply", "GAME.BPS", "PIPE.EXE"},
       "PIPE.EXE is not a file (a directory or a device): nothing was changed\n"},
      {"file_a_device", {}, {"--apply", "GAME.BPS", "/dev/null"},
       "/dev/null is not a file (a directory or a device): nothing was changed\n"},
      {"form_does_not_decode", {{"GAME.FFF", undecodable}}, {"--patch", "GAME.FFF"},
       "GAME.FFF: the decoder stops at line 2, column 11: unknown code: I was expecting chr(0) - chr(31), "
       "but was not it.\n"},
      {"form_does_not_decode_apply", {{"GAME.FFF", undecodable}}, {"--apply", "GAME.FFF"},
       "GAME.FFF: the decoder stops at line 2, column 11: unknown code: I was expecting chr(0) - chr(31), "
       "but was not it.\n"},
      {"original_missing", {{"GONE.FFF", formOfOneByte}}, {"--patch", "GONE.FFF"},
       "GONE.EXE is not in the current directory: it is the file this text form was made from\n"},
      {"original_missing_apply", {{"GONE.FFF", formOfOneByte}}, {"--apply", "GONE.FFF"},
       "GONE.EXE is not in the current directory: it is the file this text form was made from\n"},
      {"original_of_another_length", {{"SHORT.EXE", shorter}, {"SHORT.FFF", formOfOneByte}},
       {"--patch", "SHORT.FFF"},
       "SHORT.EXE is not the file this text form was made from: 4,999 bytes, the text form records 5,000\n"},
      {"original_a_directory", {{"FOLDER.FFF", formOfOneByte}}, {"--patch", "FOLDER.FFF"},
       "FOLDER.EXE is not a file: the original of a text form is a file\n"},
      {"original_a_link_applied", {{"LINK.FFF", formOfOneByte}}, {"--apply", "LINK.FFF"},
       "LINK.EXE is a link: mirzel changes only a file itself; nothing was changed\n"},
      {"form_changes_nothing", {{"GAME.FFF", formOf(original, original.size())}}, {"--patch", "GAME.FFF"},
       "GAME.FFF stands for the same bytes as GAME.EXE: no patch made\n"},
      {"patch_name_taken", {{"GAME.FFF", formOfOneByte}, {"game.bps", "mine"}}, {"--patch", "GAME.FFF"},
       "GAME.BPS is there already: no patch was written (move it away first)\n"},
      {"same_files", {{"A.EXE", original}}, {"--patch", "A.EXE", "GAME.EXE"},
       "A.EXE and GAME.EXE hold the same bytes: no patch made\n"},
      {"empty_file", {{"EMPTY.EXE", ""}}, {"--patch", "GAME.EXE", "EMPTY.EXE"},
       "EMPTY.EXE holds 0 bytes: a patch takes files of 1 to 16,777,215 bytes\n"},
      {"usage", {}, {"--show"}, "--show takes: mirzel --show PATCH [FILE]\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& f : row.files) dir.write(f.first, f.second);
    // Taken after the row's own files are written, so these are guarded as well. Directories are
    // left out, PIPE.EXE because reading it would block, and LINK.EXE because it is GAME.EXE under
    // another name.
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : dir.list()) {
      if (name.back() != '/' && name != "PIPE.EXE" && name != "LINK.EXE") before.push_back({name, dir.read(name)});
    }
    const time_t gameTime = dir.modified("GAME.EXE");
    RunResult r = mirzel(row.args);
    EXPECT_TRUE(exitedWith(r, 1)) << r.describe();
    EXPECT_EQ(r.stderrBytes, row.error);
    EXPECT_EQ(r.stdoutBytes, "");
    EXPECT_TRUE(onlyFixturesLeft());
    for (const auto& f : before) EXPECT_TRUE(dir.read(f.first) == f.second) << f.first << " changed";
    // The date shows a rewrite with the same bytes, which the comparison of contents above cannot.
    EXPECT_EQ(dir.modified("GAME.EXE"), gameTime);
    // The next row must start from the shared files alone. A row that listed GAME.EXE or GAME.BPS
    // among its files would take it away from the rows after it.
    for (const auto& f : row.files) std::remove(dir.pathOf(f.first).c_str());
  }
  // an empty file at the patch's name is taken as none
  dir.write("GAME.FFF", formOfOneByte);
  dir.write("GAME.BPS", "");
  RunResult r = mirzel({"--patch", "GAME.FFF"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe() << r.stderrBytes;
  // Equal to the patch made at the start: the same form and original give the same bytes.
  EXPECT_TRUE(dir.read("GAME.BPS") == patch);
}

// An original dated otherwise than its form records: one line of warning,
// and the patch is made all the same.
TEST_F(PatchCommands, OriginalOfAnotherDateIsAWarning) {
  const std::string original = program(3000);
  writeOriginal("GAME.EXE", original);
  // Set after writeOriginal, which had given the file the date that the form records.
  dir.setModified("GAME.EXE", utc(1995, 1, 2, 3, 4, 6));
  dir.write("GAME.FFF", formOf(atMessage(original, 0, "Taste druecken bitte"), original.size()));
  RunResult r = mirzel({"--patch", "GAME.FFF"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  // The whole of stderr is compared, so exactly one warning is allowed, with both dates in it.
  EXPECT_EQ(r.stderrBytes,
            "warning: GAME.EXE is dated 1995-01-02 03:04:06, the text form records 1994-03-11 12:00:00\n");
  EXPECT_TRUE(dir.exists("GAME.BPS"));
}

// A temporary file that a stopped run left is named, never removed.
TEST_F(PatchCommands, StoppedRunsTemporaryFileIsNamedAndKept) {
  const std::string original = program(3000);
  const std::string changed = atMessage(original, 0, "Taste druecken bitte");
  writeOriginal("GAME.EXE", original);
  dir.write("GAME.FFF", formOf(changed, original.size()));
  // A name of the kind the program gives its temporary files, with contents that the last check
  // can recognise.
  dir.write(".mirzel-Ab12Cd", "half a result");
  const std::string warning =
      "warning: .mirzel-Ab12Cd was left by a run of mirzel that was stopped before it was done: it is "
      "not needed; remove it when no run is going\n";
  RunResult r = mirzel({"--patch", "GAME.FFF"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_EQ(r.stderrBytes, warning);
  // The leftover file is still there, so this run must warn in the same words, and it must succeed
  // all the same.
  r = mirzel({"--apply", "GAME.BPS", "GAME.EXE"});
  EXPECT_TRUE(exitedWith(r, 0)) << r.describe();
  EXPECT_EQ(r.stderrBytes, warning);
  EXPECT_TRUE(dir.read("GAME.EXE") == changed);
  EXPECT_EQ(dir.read(".mirzel-Ab12Cd"), "half a result");
}

// ---- killed runs and a full disk ---------------------------------------------------

// Runs the program under strace with `fault` injected; the exit status.
int underStrace(const std::string& dir, const std::string& fault, const std::vector<std::string>& args) {
  // Runs the program past mirzel(), so the time zone is set here again. -f follows child
  // processes, -o /dev/null drops the trace, and inject= makes the chosen system call fail or
  // bring a signal. Arguments are put in single quotes and so must not contain one.
  std::string command = "TZ=UTC0 strace -f -o /dev/null -e inject=" + fault + " '" + mirzelBinary() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  int status = 0;
  shellIn(dir, command + " >/dev/null", &status);
  return status;
}

// Killed at each step of --apply (of a patch and of a form): FILE is the
// original or the whole result, never a part of either.
TEST_F(PatchCommands, KilledAtEveryStepOfApplyLeavesTheOriginalOrTheWholeResult) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  const std::string original = program(300000);
  // 34 bytes for the 25 of the message, so the form needs -- wherever it is used in this test, and
  // the whole result differs from the original in length as well.
  const std::string changed = atMessage(original, 2, "Diskette 2 in Laufwerk A: einlegen");
  writeOriginal("GAME.EXE", original);
  const std::string form = formOf(changed, original.size());
  dir.write("GAME.FFF", form);
  ASSERT_TRUE(exitedWith(mirzel({"--patch", "GAME.FFF", "--"}), 0));
  // when=N strikes at the Nth call of that name, so these entries depend on which calls --apply
  // makes and how many. If it comes to write in fewer pieces or to use another call, the run is no
  // longer killed and the status check below fails; the list then has to follow the program.
  const char* const faults[] = {"link:signal=KILL",          "write:signal=KILL:when=1",
                                "write:signal=KILL:when=2",  "write:signal=KILL:when=4",
                                "fchmod:signal=KILL",        "utimensat:signal=KILL",
                                "fsync:signal=KILL",         "close:signal=KILL:when=4",
                                "rename:signal=KILL",        "fsync:signal=KILL:when=2"};
  const std::vector<std::string> runs[] = {{"--apply", "GAME.BPS", "GAME.EXE"}, {"--apply", "GAME.FFF", "--"}};
  for (const auto& args : runs) {
    for (const char* fault : faults) {
      SCOPED_TRACE(args[1] + " " + fault);
      // A killed run may leave a backup, which would make the next run refuse, and a temporary
      // file, which would make it warn. GAME.EXE may hold either content, so it is written anew.
      shellIn(dir.path(), "rm -f GAME.EXE GAME.EXE.BAK .mirzel-*");
      writeOriginal("GAME.EXE", original);
      const int status = underStrace(dir.path(), fault, args);
      const std::string now = dir.read("GAME.EXE");
      const bool isOld = now == original, isNew = now == changed;
      EXPECT_TRUE(isOld || isNew) << "neither the original nor the whole result: " << now.size() << " bytes";
      // rfind with position 0 tests whether the string begins with the word. At these two calls
      // the result cannot yet stand under the file's name, so only the original is right; after
      // the other faults either whole file is accepted.
      if (std::string(fault).rfind("rename", 0) == 0 || std::string(fault).rfind("link", 0) == 0) {
        EXPECT_TRUE(isOld) << "killed before the rename";
      }
      // strace ends by the same signal as the program it traces, and the shell reports that as 128
      // + 9 = 137. Another status means that the fault was never reached and the row tested
      // nothing.
      EXPECT_EQ(status, 128 + SIGKILL) << "the run was not killed";
    }
  }
  // --patch killed: GAME.BPS is not there or whole
  const std::string patch = dir.read("GAME.BPS");
  for (const char* fault : {"write:signal=KILL:when=1", "fsync:signal=KILL", "renameat2:signal=KILL"}) {
    SCOPED_TRACE(std::string("--patch ") + fault);
    shellIn(dir.path(), "rm -f GAME.BPS GAME.EXE .mirzel-*");
    // The last --apply above may have left the changed file here, and --patch needs the original.
    writeOriginal("GAME.EXE", original);
    underStrace(dir.path(), fault, {"--patch", "GAME.FFF", "--"});
    EXPECT_TRUE(!dir.exists("GAME.BPS") || dir.read("GAME.BPS") == patch);
  }
}

// A full disk while the result is written: FILE stays the original, the
// run says so, nothing of the result is left.
TEST_F(PatchCommands, FullDiskDuringApplyLeavesTheOriginal) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  const std::string original = program(300000);
  const std::string changed = atMessage(original, 0, "Taste druecken bitte");
  writeOriginal("GAME.EXE", original);
  dir.write("GAME.FFF", formOf(changed, original.size()));
  ASSERT_TRUE(exitedWith(mirzel({"--patch", "GAME.FFF"}), 0));
  // Without when= each write fails as it would on a full disk, so the real disk need not be
  // filled. The program must end by itself with status 1, not be killed.
  const int status = underStrace(dir.path(), "write:error=ENOSPC", {"--apply", "GAME.BPS", "GAME.EXE"});
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(dir.read("GAME.EXE") == original);
  // (the .BAK, a second name of the original, stays)
  EXPECT_EQ(shellIn(dir.path(), "ls -A | grep -c mirzel-"), "0\n");

  std::remove(dir.pathOf("GAME.EXE.BAK").c_str());

  // a real full file system: a small tmpfs (as root)
  const std::string mount = dir.pathOf("SMALL");
  dir.makeDir("SMALL");
  // The mount is tried only as root. 400k holds the original of 300,000 bytes and its small patch
  // but not a second copy of that size; the backup, being a second name of the same file, needs no
  // room for data. Skipping here comes after the checks with the injected error, which have run by
  // then.
  if (geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=400k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  dir.write("SMALL/GAME.EXE", original);
  dir.write("SMALL/GAME.BPS", dir.read("GAME.BPS"));
  RunOptions options;
  // Runs inside the small file system, so that the temporary file and the backup are made there
  // too.
  RunResult r = runWithoutTerminal({"--apply", "GAME.BPS", "GAME.EXE"}, mount, "", options);
  // The file and the listing are read before umount, since afterwards SMALL is an empty directory
  // again.
  const std::string now = dir.read("SMALL/GAME.EXE");
  const std::string left = shellIn(mount, "ls -A");
  // No ASSERT stands between the mount and this line: a failed one would leave the test with the
  // file system still mounted inside the temporary directory.
  umount(mount.c_str());
  EXPECT_TRUE(exitedWith(r, 1)) << r.describe() << r.stdoutBytes;
  EXPECT_EQ(r.stderrBytes, "GAME.EXE was not replaced: Some error caused abortion.\n");
  EXPECT_TRUE(now == original);
  // The listing includes dot names, so a temporary file left behind would show. The backup is
  // expected to remain, as after the injected error.
  EXPECT_EQ(left, "GAME.BPS\nGAME.EXE\nGAME.EXE.BAK\n");
}

}  // namespace
}  // namespace mirzel_test
