// What the pieces of the POSIX host share among themselves; nothing above
// src/platform includes this.
#ifndef MIRZEL_PLATFORM_POSIX_POSIX_HOST_H
#define MIRZEL_PLATFORM_POSIX_POSIX_HOST_H

#include <signal.h>
#include <stddef.h>
#include <stdint.h>

namespace posix_host {

// --- tail.cpp ---------------------------------------------------------------
void rememberArguments(int argc, char** argv);

// --- terminal.cpp: the screen and keyboard device and its modes -------------

// Opens the controlling terminal, or falls back to standard error (screen)
// and standard input (keyboard).  Called once at start-up.
void openTerminal();
int screenFd();
int keyboardFd();
bool haveTerminal();  // the keyboard is the controlling terminal

// Key mode: non-canonical, no echo, no output processing (LF is a pure line
// feed), signals kept.  Entered at start-up when the process is in the
// terminal's foreground (`onlyInForeground`), otherwise at the first key read.
void enterKeyMode(bool onlyInForeground);
// Puts back the modes found when key mode was first entered.  Async-signal-
// safe and idempotent.  Returns whether key mode was on.
bool restoreTerminal();

// --- screen.cpp --------------------------------------------------------------

// Writes out what is buffered for the screen.  Async-signal-safe (write(2)
// only); the normal path blocks the handled signals around it.
void flushScreen();
void flushScreenFromSignal();

// --- signals.cpp -------------------------------------------------------------
void installSignalHandlers();
// Blocks / unblocks the signals whose handlers touch the screen and terminal.
void blockHandledSignals(sigset_t& saved);
void restoreSignalMask(const sigset_t& saved);

// --- cp437.cpp ---------------------------------------------------------------

// The Unicode code point of the glyph of a byte (the byte 00h: a blank).
uint32_t cp437CodePoint(uint8_t byte);
// The byte whose glyph is the code point, or -1.
int cp437FromCodePoint(uint32_t codePoint);

// --- dos_errors.cpp ----------------------------------------------------------
uint16_t dosErrorFromErrno(int error);

// --- paths.cpp ---------------------------------------------------------------

enum class FinalName {
  kMustExist,  // open, delete, the same-file test: the last name must be found
  kMayBeNew,   // create: a last name not found is taken as formed
};

// Maps a DOS name to a POSIX path in `out` (size `outSize`), matching each
// component exactly or, failing that, ignoring ASCII case.  False with the
// DOS error code: 3 when a directory on the way is missing, 2 when the last
// name is (kMustExist only).
bool hostPath(const char* dosName, FinalName final, char* out, size_t outSize,
              uint16_t& error);

// --- process.cpp --------------------------------------------------------------
[[noreturn]] void endProcess(int exitCode);

}  // namespace posix_host

#endif
