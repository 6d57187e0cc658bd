// What the pieces of the Windows host share among themselves; nothing above
// src/platform includes this.
#ifndef MIRZEL_PLATFORM_WINDOWS_WINDOWS_HOST_H
#define MIRZEL_PLATFORM_WINDOWS_WINDOWS_HOST_H

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

// The adapter that this host implements (screen, keyboard, start and end).
#include "platform/shared/host_adapter.h"

namespace windows_host {

// --- console.cpp: the standard handles as screen and keyboard ---------------

// Notes whether standard output and input are a console, the console's
// normal colours, and which files standard output and error are; installs
// the Ctrl-C handler.  Called first at start-up (host::start).
void findStandardHandles();
HANDLE screenHandle();
HANDLE keyboardHandle();
WORD normalAttributes();  // attribute 7: the colours the console had at the start

// Before the window of a console opened for this program alone (by
// Explorer) closes, the user may read it: waits for a key.
void holdOwnConsoleWindow();

// Ends the run when `file`, found at `name`, is where standard output or
// standard error goes (shared_host::refuseScreenFile): a run never writes
// its screen into its input or a result.
void refuseIfScreenFile(HANDLE file, const char* name);

// --- keyboard.cpp --------------------------------------------------------------
// The next key pressed on the keyboard's console; false when the console
// can give no more.  consoleKey is host::Console's key.
bool readConsoleKey(uint16_t& key);
uint16_t consoleKey();

// --- dos_errors.cpp ------------------------------------------------------------
uint16_t dosErrorFromWindows(DWORD error);
// Sets `error` to the DOS code of a Windows error; false, for a failed step.
inline bool failWith(DWORD windowsError, uint16_t& error) {
  error = dosErrorFromWindows(windowsError);
  return false;
}

// --- names.cpp -------------------------------------------------------------------
// A DOS name as the Windows path it names, in UTF-16 (each byte its code
// page 437 glyph).  False with error 5 for a name that is a device's, not a
// file's (CON, NUL.TXT, SUB\AUX, \\.\...), and error 3 for one too long.
const size_t kPathUnits = 300;
bool windowsPath(const char* dosName, wchar_t* out, uint16_t& error);

// --- files.cpp -------------------------------------------------------------------
void closeAllFiles();

// Which file a handle has open: the volume's serial number and the file's
// identifier on it.  Wine gives the standard handles no volume (serial 0):
// a serial of 0 matches any.
struct FileIdentity {
  bool known;
  ULONGLONG volume;
  BYTE id[16];
};
FileIdentity identityOf(HANDLE file);
bool sameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace windows_host

#endif
