// What the shared host gives the hosts over it: the one entry of main(), the
// ends of a run that every host ends alike, the changed-file snapshot and
// the rules of a result's name.  The adapter (host_adapter.h) is what the
// hosts give it.
#ifndef MIRZEL_PLATFORM_SHARED_SHARED_HOST_H
#define MIRZEL_PLATFORM_SHARED_SHARED_HOST_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

namespace shared_host {

// --- start.cpp: the run -------------------------------------------------------

// The whole of main(): `beforeRun` (the test build's choice of kernel, or
// null), the host's start, the arguments read once (the commands beside the
// conversion, --help, --version, the hint for a name without its F), then
// the program.  Never returns.
[[noreturn]] void runHost(int argc, char** argv, void (*beforeRun)());

// --- keyboard.cpp ---------------------------------------------------------------

// The keyboard's key mode (host::setKeyMode), on only while a key is
// awaited.  leaveKeyMode gives back the modes found as key mode was first
// entered, and says whether it was on: async-signal-safe and idempotent
// where host::restoreKeyboardModes is.
void enterKeyMode();
bool leaveKeyMode();

// The keyboard input has ended (end of a pipe or file, a terminal hung up):
// the run ends with its message and exit code 1, and the question being
// asked is not taken as answered.
[[noreturn]] void noKeyCanCome();
// A byte as the key that types it (bytes of 80h and above carry scan code 0,
// as when typed on the keypad with Alt, so the program takes them as
// characters).
uint16_t byteKey(uint8_t character);

// --- console_keys.cpp: a console's key presses as keys -----------------------------

// A key event of a console, as its host reads it.
struct ConsoleKeyEvent {
  bool pressed;        // a key pressed, not released
  bool modifier;       // Shift, Ctrl, Alt, a lock or a system key alone
  bool escape;         // the Esc key
  uint8_t name;        // the key's digit or capital letter ('0'-'9', 'A'-'Z'), else 0
  uint8_t scan;        // the PC's scan code of the key, 0 for none
  uint16_t character;  // the UTF-16 unit that it types, 0 for none
  bool alt;            // Alt held (not AltGr, which types characters)
  bool shift;          // Shift held
};
// The PC's key of the event, or false for one that gives the program no key
// (a key released, Shift alone, a character that code page 437 lacks).
bool keyOfConsoleEvent(const ConsoleKeyEvent& event, uint16_t& key);

// --- terminal_keys.cpp: a terminal's bytes as keys --------------------------------

// One key of a terminal that sends its keys as bytes and escape sequences
// (Linux's, the browser's), from host::readKeyboard; at the end of its
// input, noKeyCanCome().
uint16_t terminalKey();
// The next byte from host::readKeyboard within `timeoutMs` (forever when
// negative): -1 when none came in time, -2 when none can ever come.
int nextKeyboardByte(int timeoutMs);
// The scan code of the PC key (US layout) that gives an ASCII byte, or 0.
uint8_t usScanCodeOf(uint8_t character);

// --- screen_buffer.cpp: the screen's bytes on their way out --------------------

// The longest piece that putScreenBytes takes at once.
const size_t kLongestScreenPiece = 32;
// Bytes for the screen, in order, in pieces of at most kLongestScreenPiece
// bytes, each to be written out whole.
void putScreenBytes(const char* bytes, size_t count);
// Writes out what waits for the screen; a held screen (one that is a
// regular file) stays held.
void flushScreen();
// At the end of the run: all that waits for the screen is written out.
void finishScreen();
// Within a screen call (under host::lockScreen): what waits is written out
// now, as before a console is asked where its cursor is.
void writeScreenNow();
// From a signal handler (async-signal-safe when host::writeScreen is): the
// bytes that wait are written out, a held screen's too.
void writeScreenFromSignal();

// Ends the run, exit code 1, when the file found at `name` is where standard
// output (`output`) or standard error (`error`) goes: the screen goes to
// standard error when that is another file or a terminal, otherwise nowhere;
// nothing has been written into the file.  Returns when it is neither.
void refuseScreenFile(bool output, bool error, const char* name);

// --- teletype.cpp: the teletype's column on a terminal or a console ----------------

// The PC's screen is 80 columns wide, whatever the terminal's width.
const unsigned kScreenColumns = 80;
// What the teletype does with a byte, the column it keeps moved on: nothing
// (a backspace at column 0), the byte sent as the control it is (bell,
// backspace, carriage return, a line feed at a line's start), one row down
// in the same column (a line feed within a line), the byte's glyph, or the
// glyph and then the next row's start (behind the last column).
enum class TeletypeStep { kNothing, kControl, kLineDown, kGlyph, kGlyphThenNextRow };
TeletypeStep teletypeStep(uint8_t character);
// The column after the cursor is set, or as a console finds it at the start.
void setTeletypeColumn(unsigned column);

// --- terminal_screen.cpp: the screen on a terminal of escape sequences --------

// The BIOS calls on such a terminal.
void terminalTeletype(uint8_t character);
void terminalSetCursor(uint8_t row, uint8_t column);
void terminalWriteCharacter(uint8_t character);

// --- files.cpp: files that change while they are read --------------------------

// Notes what the file open for reading on `handle` is (host::stampOf) as
// it is opened; forgotten when it is closed.
void keepSnapshot(uint16_t handle);
void forgetSnapshot(uint16_t handle);
// Whether a file's snapshot says it is as it was opened (true for one that
// has none), and its length then.
bool unchangedSinceOpen(uint16_t handle);
bool lengthAtOpen(uint16_t handle, uint64_t& length);

// --- files_by_name.cpp ----------------------------------------------------------

// Closes a file just opened that is no plain file (a directory, a device, a
// FIFO, a link itself): error 5, false.
bool refuseOpened(uint16_t handle, uint16_t& error);

// --- results.cpp: the rules of a result's name ----------------------------------

uint64_t lengthOf(const FileStamp& stamp);
bool sameStamp(const FileStamp& a, const FileStamp& b);

// The name a result is made under, beside `base` (its name or its path):
// base, ".", the process number and ".TMP"; after a first attempt that
// found it taken, "-N" before ".TMP".  False when it does not fit `size`.
bool temporaryNameOf(const char* base, unsigned long process, int attempt, char* out, size_t size);

// The file found at a result's name, looked at again before the result
// takes its place (`now`: what it is now; `sameEntry`: still the entry at
// the name; `oneNameWritable`: one name only, and the user may write it):
// the asked file while unchanged, the empty file while empty, of one name and
// writable.  Else kFileChanged, or kAccessDenied for the empty file that
// gained a name or lost its write permission.
bool foundStillAllows(const ResultPlace& place, bool sameEntry, const FileStamp& now,
                      bool oneNameWritable, uint16_t& error);
// dosClearResultName's rule for the empty file: still empty (else
// kFileNotEmpty), of one name and writable (else kAccessDenied).
bool emptyFileMayGo(uint64_t length, bool oneNameWritable, uint16_t& error);

// --- dos_paths.cpp: DOS names on a file system of paths that tells case --------

// Maps a DOS name to a path of '/' in `out` (size `outSize`), matching each
// component exactly or, failing that, ignoring ASCII case (of several, the
// first in byte order), a new last name upper-cased.  False with the DOS
// error code: 3 when a directory on the way is missing, 2 when the last
// name is (unless `mayBeNew`).  The host's steps are host::hasEntry and
// host::readDirectory.
bool pathOfDosName(const char* dosName, bool mayBeNew, char* out, size_t outSize, uint16_t& error);

// --- device_names.cpp ------------------------------------------------------------

// Whether a component of a name (`length` bytes) names a device, whatever
// its extension: CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, CLOCK$.
bool isDeviceName(const char* component, size_t length);

// --- command_files.cpp: what the commands beside the conversion read ------------

// Reads the file open on `handle` from its start into `bytes` (room for
// `size` bytes), to its end: kFileChanged when it holds `size` bytes or more.
bool readToEnd(uint16_t handle, uint8_t* bytes, size_t size, size_t& length, uint16_t& error);

}  // namespace shared_host

#endif
