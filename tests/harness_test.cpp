// The harness itself, against ordinary programs: what it sends, sees and
// reports must be exact before the tests of mirzel can rely on it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "harness/cp437.h"
#include "harness/files.h"
#include "harness/run.h"
#include "harness/screen.h"

namespace mirzel_test {
namespace {

// Both fields are needed: `binary` is the path that is executed, while argv0 would otherwise stay
// "mirzel".
RunOptions shell() {
  RunOptions o;
  o.binary = "/bin/sh";
  o.argv0 = "sh";
  return o;
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::string all;
  // Byte 0 is left out; the string holds 255 bytes, 1 to 255, each at index b - 1.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // Through UTF-8 and back: every byte, the control bytes included, since
  // they are glyphs here.
  std::string utf8 = cp437ToUtf8(all);
  EXPECT_EQ(cp(utf8), all);
  std::string expectedTranscript = all;
  EXPECT_EQ(teletypeTranscript(utf8), expectedTranscript);
  // No two bytes share a glyph.
  for (int a = 1; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b) ASSERT_NE(cp437Glyph(a), cp437Glyph(b)) << a << " " << b;
}

TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(cp437ToUtf8("\x01\x09\x1b\x7f\x82\xc9\xcd\xbb\xba\xc8\xbc\xfe"),
            "\u263A\u25CB\u2190\u2302\u00E9\u2554\u2550\u2557\u2551\u255A\u255D\u25A0");
  EXPECT_EQ(cp("╔══MIRZEL═╗"), "\xc9\xcd\xcdMIRZEL\xcd\xbb");
  // CR and LF given as control characters pass through cp() as they are, so expected transcripts
  // can contain line ends.
  EXPECT_EQ(cp("a\r\nb"), "a\r\nb");
}

TEST(Cp437, TranscriptKeepsTeletypeControlsAndDropsEscapeSequences) {
  // The first \a ends the title sequence and vanishes with it; only the one after CR LF is a bell.
  // The literal is split before "7C" because the compiler would otherwise read those digits as
  // part of the \x1b escape.
  EXPECT_EQ(teletypeTranscript("\x1b[12;1HA\x1b]0;title\aB\x1b(B\x1b" "7C\r\n\a\b"),
            "ABC\r\n\a\b");
  // The three bytes e2 95 94 are one UTF-8 character and give one CP437 byte; ff can't occur in
  // UTF-8 and becomes '?'.
  EXPECT_EQ(teletypeTranscript("\xe2\x95\x94\xff"), "\xc9?");
}

TEST(VirtualScreenTest, ShowsEveryGlyphInOneCell) {
  VirtualScreen s;
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // Four rows are filled: three of 80 bytes and a last one with the remaining 15. Cursor addresses
  // count from 1, hence row + 1 in the sequence.
  for (int row = 0; row * 80 < 255; ++row) {
    std::string part = all.substr(row * 80, 80);
    s.feed("\x1b[" + std::to_string(row + 1) + ";1H" + cp437ToUtf8(part));
    EXPECT_EQ(s.row(row).substr(0, part.size()), part) << "row " << row;
  }
}

TEST(VirtualScreenTest, TeletypeControlsAndBells) {
  VirtualScreen s;
  // The backspace puts the cursor on 'b', which X overwrites. The line feed then keeps column 2,
  // so "cd" lands in columns 2 and 3 before CR returns to column 0.
  s.feed("ab\bX\ncd\r\a\a");
  EXPECT_EQ(s.row(0).substr(0, 3), "aX ");
  EXPECT_EQ(s.row(1).substr(0, 4), "  cd");  // LF: down without return
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 0);
  EXPECT_EQ(s.bells(), 2);
}

TEST(RunInTerminal, RawBytesScreenTranscriptAndCursor) {
  TempDir dir;
  // The terminal turns LF into CR LF; the transcript is what was written.
  RunResult r = runInTerminal(
      {"-c", "printf 'A\\342\\225\\224\\r\\n\\033[5;10HZ\\007'"}, dir.path(), {}, shell());
  ASSERT_TRUE(r.exited) << r.describe();
  EXPECT_EQ(r.exitCode, 0);
  // The program wrote CR LF and the terminal put another CR before the LF. written() drops just
  // the CR directly before an LF, so the transcript gets back the single pair.
  EXPECT_EQ(r.raw, "A\xe2\x95\x94\r\r\n\x1b[5;10HZ\a");
  EXPECT_EQ(r.transcript, "A\xc9\r\nZ\a");
  ASSERT_EQ(r.screen.size(), 25u);
  EXPECT_EQ(r.screen[0], "A\xc9" + std::string(78, ' '));
  // The sequence's row 5, column 10 is row 4, column 9 counted from 0; printing Z moves the cursor
  // on to column 10.
  EXPECT_EQ(r.screen[4].substr(8, 3), " Z ");
  EXPECT_EQ(r.cursorRow, 4);
  EXPECT_EQ(r.cursorCol, 10);
  EXPECT_EQ(r.bells, 1);
  EXPECT_TRUE(r.termiosRestored) << r.termiosDifference;
}

TEST(RunInTerminal, WindowSizeAndCleanEnvironmentAndDirectory) {
  TempDir dir;
  dir.write("fixture", "x");
  // TZ is filtered out because the harness passes it on only when the test's own environment has
  // it, which would make the count vary.
  RunResult r = runInTerminal({"-c", "stty size; echo \"$TERM\"; env | grep -v '^TZ=' | wc -l; ls; pwd"},
                              dir.path(), {}, shell());
  EXPECT_EQ(r.transcript, "25 80\nxterm\n" + std::string("4\nfixture\n") + dir.path() + "\n")
      << r.describe();  // TERM, PATH, HOME and the shell's own PWD
}

TEST(RunInTerminal, KeysAfterText) {
  TempDir dir;
  // The terminal is still in its default line mode, which turns the typed CR into the LF that ends
  // `read`. It also echoes the keys, so the check looks for "got:" and not for "hello" alone.
  RunResult r = runInTerminal({"-c", "echo ready; read x; echo \"got:$x\""}, dir.path(),
                              {after("ready", "hello\r")}, shell());
  EXPECT_EQ(r.stepsDone, 1u);
  EXPECT_NE(r.transcript.find("got:hello"), std::string::npos) << r.describe();
}

TEST(RunInTerminal, KeysWhenWaitingAndEscapeSequencesArriveRaw) {
  TempDir dir;
  // dd takes seven bytes: the three of the Up key and the first four of F5's five, so the final
  // '~' is not in the dump. The reader is dd and not the shell, so the harness has to find it
  // among the session's processes.
  RunResult r = runInTerminal(
      {"-c", "stty raw -echo; dd bs=1 count=7 2>/dev/null | od -An -tx1; stty sane"},
      dir.path(), {whenWaiting(keys::kUp), whenWaiting(keys::kF[5])}, shell());
  EXPECT_EQ(r.stepsDone, 2u);
  EXPECT_NE(r.transcript.find("1b 5b 41 1b 5b 31 35"), std::string::npos) << r.describe();
}

// A key waits until the program has taken the one before and sleeps in a
// read of the terminal again: not while the first read is still about to
// return, nor while a process of the session waits on a pipe.  A key typed
// too early shows between the brackets.
TEST(RunInTerminal, KeysWaitUntilTheTerminalIsReadAgain) {
  TempDir dir;
  // While `sleep` runs, `cat` is blocked in a read of a pipe; if that counted as waiting, "b"
  // would be sent then and show between the brackets. The nonblocking dd opens /dev/tty itself, so
  // that the flag doesn't stick to the shared standard input, where the last dd has to block.
  RunResult r = runInTerminal(
      {"-c", "stty raw -echo; dd bs=1 count=1 2>/dev/null; (sleep 0.2) | cat; "
             "printf '[%s]' \"$(dd if=/dev/tty bs=1 count=1 iflag=nonblock 2>/dev/null)\"; "
             "dd bs=1 count=1 2>/dev/null; stty sane"},
      dir.path(), {whenWaiting("a"), whenWaiting("b")}, shell());
  EXPECT_EQ(r.stepsDone, 2u);
  EXPECT_TRUE(r.exited) << r.describe();
  EXPECT_NE(r.transcript.find("a[]b"), std::string::npos) << r.describe();
}

TEST(RunInTerminal, StepsWaitForTextBehindThePreviousMatch) {
  TempDir dir;
  // Both steps wait for the same word; the second search starts behind the first match, so it
  // needs the second prompt. The echoed keys are on separate lines, so "12" can only come from the
  // final echo.
  RunResult r = runInTerminal(
      {"-c", "echo ask; read a; echo ask; read b; echo \"$a$b\""}, dir.path(),
      {after("ask", "1\r"), after("ask", "2\r")}, shell());
  EXPECT_EQ(r.stepsDone, 2u);
  EXPECT_NE(r.transcript.find("12\n"), std::string::npos) << r.describe();
}

TEST(RunInTerminal, SignalWhileWaiting) {
  TempDir dir;
  // "waiting" is printed after the trap is set, so the signal can't arrive too early. The shell
  // runs a trap only when its foreground command ends, which the short sleeps keep soon.
  RunResult r = runInTerminal({"-c", "trap 'echo caught; exit 3' TERM; echo waiting; "
                                     "while :; do sleep 0.05; done"},
                              dir.path(), {signalAfter("waiting", SIGTERM)}, shell());
  ASSERT_TRUE(r.exited) << r.describe();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.transcript.find("caught"), std::string::npos);
}

TEST(RunInTerminal, DeathBySignalAndExitCodes) {
  TempDir dir;
  RunResult killed = runInTerminal({"-c", "kill -KILL $$"}, dir.path(), {}, shell());
  EXPECT_TRUE(killed.signaled);
  EXPECT_EQ(killed.termSignal, SIGKILL);
  RunResult seven = runInTerminal({"-c", "exit 7"}, dir.path(), {}, shell());
  EXPECT_TRUE(seven.exited);
  EXPECT_EQ(seven.exitCode, 7);
}

TEST(RunInTerminal, HungProgramIsKilled) {
  TempDir dir;
  RunOptions o = shell();
  o.timeoutMs = 300;
  RunResult r = runInTerminal({"-c", "sleep 30"}, dir.path(), {}, o);
  EXPECT_TRUE(r.timedOut);
  // The killed program's wait status names SIGKILL, but a timeout clears both `exited` and
  // `signaled`, leaving timedOut as the only verdict.
  EXPECT_FALSE(r.exited);
}

TEST(RunInTerminal, NoticesTerminalModesLeftChanged) {
  TempDir dir;
  // The modes belong to the pseudo-terminal and outlast the shell; the harness compares them with
  // those read before the fork.
  RunResult r = runInTerminal({"-c", "stty raw -echo"}, dir.path(), {}, shell());
  EXPECT_FALSE(r.termiosRestored);
  RunResult restored = runInTerminal(
      {"-c", "s=$(stty -g); stty raw -echo; stty \"$s\""}, dir.path(), {}, shell());
  EXPECT_TRUE(restored.termiosRestored) << restored.termiosDifference;
}

TEST(RunWithoutTerminal, StdoutIsTheScreenStdinTheKeys) {
  TempDir dir;
  // The attempt to open /dev/tty is in a subshell, since a failed redirection on `exec` would end
  // the shell itself before it could print NOTTY.
  RunResult r = runWithoutTerminal(
      {"-c", "printf err >&2; cat; (exec 3</dev/tty) 2>/dev/null && echo TTY || echo NOTTY"},
      dir.path(), "keys\n", shell());
  ASSERT_TRUE(r.exited) << r.describe();
  EXPECT_EQ(r.stderrBytes, "err");
  EXPECT_EQ(r.raw, "keys\nNOTTY\n");
  EXPECT_EQ(r.stdoutBytes, r.raw);
  EXPECT_EQ(r.screen[0].substr(0, 5), "keys ");
}

TEST(RunWithoutTerminal, EmptyInputIsEndOfFileAndHangsAreKilled) {
  TempDir dir;
  // With no input the harness closes its end of the pipe at once, and closefrom() drops the
  // child's copy before the exec, so `cat` sees end of file.
  RunResult r = runWithoutTerminal({"-c", "cat; echo end"}, dir.path(), "", shell());
  EXPECT_EQ(r.raw, "end\n");
  RunOptions o = shell();
  o.timeoutMs = 300;
  RunResult hung = runWithoutTerminal({"-c", "sleep 30"}, dir.path(), "", o);
  EXPECT_TRUE(hung.timedOut);
}

TEST(TempDirTest, FixturesSizesTimesAndCleanUp) {
  std::string where;
  {
    TempDir dir;
    where = dir.path();
    // The length is given because the data starts with a NUL, at which a plain literal would end
    // and leave an empty string.
    dir.write("A.BIN", std::string("\0\x01\xff", 3));
    dir.writeSized("SUB/BIG", 100000, "head");
    time_t t = TempDir::localTime(1995, 6, 15, 12, 30, 44);
    dir.setModified("A.BIN", t);
    EXPECT_EQ(dir.modified("A.BIN"), t);
    EXPECT_EQ(dir.read("A.BIN"), std::string("\0\x01\xff", 3));
    std::string big = dir.read("SUB/BIG");
    EXPECT_EQ(big.size(), 100000u);
    // The fifth byte shows that the text is followed by zero bytes up to the requested size.
    EXPECT_EQ(big.substr(0, 5), std::string("head\0", 5));
    // A directory is listed with a trailing slash, next to the entries inside it; the comparison
    // also fixes their order.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.BIN", "SUB/", "SUB/BIG"}));
  }
  // `where` is declared outside the block because the path is needed after `dir` is destroyed and
  // has removed the directory.
  EXPECT_FALSE(std::filesystem::exists(where));
}

}  // namespace
}  // namespace mirzel_test
