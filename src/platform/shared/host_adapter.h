// The adapter: the system calls that a host over ordinary memory (Linux,
// Windows, the browser) gives the shared host in src/platform/shared.
// The shared host implements platform.h from these and keeps every rule that
// the hosts must agree on (start-up, exits, the screen's buffer, the
// teletype, the key mode, the line key, dates, the changed-file snapshot,
// the result-name rules, the texts).  A host is one folder that implements
// this header, and whatever platform.h operations it keeps of its own (the
// file services by name and the results); two hosts can then differ only in
// what they do here.
//
// Each call is plain: no state is kept here, errors are DOS error codes
// (DosError, platform.h) in `error`, names are DOS names as the option
// parser stores them.
#ifndef MIRZEL_PLATFORM_SHARED_HOST_ADAPTER_H
#define MIRZEL_PLATFORM_SHARED_HOST_ADAPTER_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

namespace host {

// --- Start and end -----------------------------------------------------------

// First thing at start-up: the standard streams found (and opened where they
// are closed), the handlers of Ctrl-C and the signals installed.
void start();

// The arguments after the program's name, as bytes of code page 437 (Linux:
// argv as it is).  `faithful` false when the host could not give them as
// typed: a character without a glyph (`unshownCharacter`, which the command
// tail then refuses) or an argument longer than the host keeps.  The list
// stays valid to the end of the run; the count may be lowered (--help).
struct Arguments {
  int count;
  const char* const* list;
  bool faithful;
  bool unshownCharacter;
};
Arguments readArguments(int argc, char** argv);

// Whether a regular file (a link to one counts) is at the DOS name, found as
// the file services find names: whatever their case.
bool findsRegularFile(const char* dosName);

// At the end of the run, in this order: what the host still holds for files
// is sent out (and its files closed), then all that waits for the screen is
// written out (shared_host::finishScreen), then the keyboard's modes are
// given back (shared_host::leaveKeyMode), then the process ends with the
// exit code.
void finishFiles();
[[noreturn]] void exitProcess(uint8_t exitCode);

// --- Screen ----------------------------------------------------------------------

// Whether the screen is a terminal or console (else a file or a pipe, which
// the shared plain screen writes through shared_host::putScreenBytes).
bool screenIsTerminal();
// Whether standard output is a regular file: its screen is held to the end.
bool screenIsHeld();
// Held around each screen call: a host whose Ctrl-C handler runs in another
// thread writes the screen out under it.  Nothing where signals are blocked.
void lockScreen();
void unlockScreen();
// Held around each write-out of the screen's buffer: a host whose signal
// handlers write it out (shared_host::writeScreenFromSignal) blocks them.
void holdSignals();
void releaseSignals();
// Writes `count` bytes of the screen's buffer to standard output or
// standard error, as much of them as the stream takes (a screen gone loses
// the rest).  A console's calls may put its own units into the buffer
// (aligned for UTF-16), which then go to it whole.
enum class ScreenStream { kOutput, kError };
void writeScreen(ScreenStream stream, const char* bytes, size_t count);
// A console that the host writes and reads through calls of its own
// (Windows'), or null: a terminal that takes escape sequences and sends its
// keys as bytes (Linux's), which the shared host writes into the screen's
// buffer (shared_host::terminalTeletype and its like) and reads through
// readKeyboard (shared_host::terminalKey).
struct Console {
  // The BIOS calls on the console (teletype 0Eh, set cursor 02h, write 09h).
  void (*teletype)(uint8_t character);
  void (*setCursor)(uint8_t row, uint8_t column);
  void (*writeCharacter)(uint8_t character);
  // One key, the PC's scan code high and the character low; a console that
  // can give no more keys ends the run through shared_host::noKeyCanCome().
  uint16_t (*key)();
};
const Console* console();

// --- Keyboard --------------------------------------------------------------------

bool keyboardIsTerminal();
// Around the whole key read: on Linux a hang-up while a key is awaited ends
// the keyboard input rather than the run.
void awaitKey(bool awaiting);
// The keyboard terminal's modes found and kept, to be given back (false
// when it has none); its key mode (no echo, every key as typed) set from
// them; the modes found given back, also from a signal handler or the
// Ctrl-C handler's thread (shared_host::enterKeyMode keeps the rule).
bool findKeyboardModes();
bool setKeyMode();
void restoreKeyboardModes();
// Bytes from the keyboard into `buffer` (at most `size`) within `timeoutMs`
// (forever when negative): how many, 0 when none came in time, -1 when none
// can ever come (the end of the input, a terminal hung up).  A keyboard that
// is no terminal (a pipe, a file) is read only through it.
int readKeyboard(uint8_t* buffer, size_t size, int timeoutMs);
// The PC's scan code of the key that types an ASCII byte, or 0.
uint8_t scanCodeOf(uint8_t character);

// --- Files by handle ---------------------------------------------------------------

// Reads until `count` bytes or the end of the file (fewer: the end);
// writes until `count` bytes or a full disk (fewer: the disk is full).  A
// work-buffer write may be held and sent out later (platform.h, dosWriteWork).
bool readBytes(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
               uint16_t& error);
bool writeBytes(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
                uint16_t& error);
bool writeWorkBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& bytesWritten, uint16_t& error);

// What a file open on `handle` is now (platform.h, FileStamp): words 0 and 1
// its length (low, high), the others which file it is and its times of
// last write and change, so that a file rewritten to the same length gets
// another stamp.  False when the host cannot tell.
bool stampOf(uint16_t handle, FileStamp& stamp);

// A time of last write as the local time of the file's own date.  A time
// the host cannot turn into one has the year 0 when it lies before any
// local time and 9999 when after.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
bool lastWrite(uint16_t handle, LocalTime& time, uint16_t& error);
bool setLastWrite(uint16_t handle, const LocalTime& time, uint16_t& error);

// --- The commands beside the conversion ---------------------------------------

// What tells whether the file that `name` names (as typed) and that is open
// on `handle` is later still the same file with the same bytes
// (command_host::FileRead's identity).
bool identityOf(const char* name, uint16_t handle, uint64_t* identity);

}  // namespace host

#endif
