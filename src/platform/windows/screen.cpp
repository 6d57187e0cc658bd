// The screen on standard output.  On a console every byte
// shows as its code page 437 glyph through WriteConsoleW, only the four
// teletype controls act, positions are the console's cursor calls counted
// from the top of its window, and cells take the console's colours of the
// start (attribute 7).  The console is the PC's 80 columns wide: the
// teletype goes to the next row behind column 80 whatever the console's
// width.  Anywhere else (a file, a pipe) the shared plain screen writes the
// bytes that the Linux host writes off a terminal.
//
// On a console, text waits in the shared host's buffer until a cursor call,
// a key read or the end; the Ctrl-C handler's thread may write it out, so
// the screen is kept under a lock.
#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/shared_host.h"
#include "windows_host.h"

using windows_host::screenHandle;

namespace {

SRWLOCK lock = SRWLOCK_INIT;

// The teletype's column (teletype.cpp) is taken from the console at the
// first output.
bool columnKnown = false;

// On a console the shared host's buffer holds UTF-16 units for WriteConsoleW.
void putUnit(wchar_t unit) { shared_host::putScreenBytes(reinterpret_cast<const char*>(&unit), sizeof unit); }

bool cursorNow(CONSOLE_SCREEN_BUFFER_INFO& info) {
  shared_host::writeScreenNow();
  return GetConsoleScreenBufferInfo(screenHandle(), &info) != 0;
}

void moveCursor(SHORT x, SHORT y) {
  COORD at = {x, y};
  SetConsoleCursorPosition(screenHandle(), at);
}

// LF within a line: one row down in the same column, scrolling at the
// bottom.
void lineDown() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!cursorNow(info)) {
    putUnit(L'\n');
    return;
  }
  const SHORT x = info.dwCursorPosition.X;
  if (info.dwCursorPosition.Y + 1 < info.dwSize.Y) {
    moveCursor(x, static_cast<SHORT>(info.dwCursorPosition.Y + 1));
  } else {
    putUnit(L'\n');
    if (cursorNow(info)) moveCursor(x, info.dwCursorPosition.Y);
  }
}

void consoleTeletype(uint8_t character) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!columnKnown) {
    if (cursorNow(info)) {
      shared_host::setTeletypeColumn(info.dwCursorPosition.X % shared_host::kScreenColumns);
    }
    columnKnown = true;
  }
  const wchar_t glyph = static_cast<wchar_t>(shared_host::cp437CodePoint(character));
  switch (shared_host::teletypeStep(character)) {
    case shared_host::TeletypeStep::kNothing: break;
    case shared_host::TeletypeStep::kControl: putUnit(static_cast<wchar_t>(character)); break;
    case shared_host::TeletypeStep::kLineDown: lineDown(); break;
    case shared_host::TeletypeStep::kGlyph: putUnit(glyph); break;
    case shared_host::TeletypeStep::kGlyphThenNextRow:
      putUnit(glyph);
      // A console 80 columns wide has gone to the next row by itself.
      if (cursorNow(info) && info.dwCursorPosition.X != 0) {
        putUnit(L'\r');
        putUnit(L'\n');
      }
      break;
  }
}

void setCursor(uint8_t row, uint8_t column) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!cursorNow(info)) return;
  moveCursor(column, static_cast<SHORT>(info.srWindow.Top + row));
  shared_host::setTeletypeColumn(column);
  columnKnown = true;
}

// The cell at the cursor gets the glyph and the console's normal colours;
// the cursor stays.
void writeCharacter(uint8_t character) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!cursorNow(info)) return;
  const wchar_t glyph = static_cast<wchar_t>(shared_host::cp437CodePoint(character));
  DWORD n;
  WriteConsoleOutputCharacterW(screenHandle(), &glyph, 1, info.dwCursorPosition, &n);
  FillConsoleOutputAttribute(screenHandle(), windows_host::normalAttributes(), 1,
                             info.dwCursorPosition, &n);
}

}  // namespace

// On a console, UTF-16 units; elsewhere UTF-8 bytes.
void host::writeScreen(ScreenStream stream, const char* bytes, size_t count) {
  if (host::screenIsTerminal()) {  // never sent elsewhere: only a disk file's screen is
    DWORD n;
    WriteConsoleW(screenHandle(), bytes, static_cast<DWORD>(count / sizeof(wchar_t)), &n, nullptr);
    return;
  }
  const HANDLE target = stream == ScreenStream::kError ? GetStdHandle(STD_ERROR_HANDLE) : screenHandle();
  size_t done = 0;
  while (target != nullptr && done < count) {
    DWORD n = 0;
    if (!WriteFile(target, bytes + done, static_cast<DWORD>(count - done), &n, nullptr) || n == 0)
      break;  // the screen is gone; what it would have shown is lost
    done += n;
  }
}

void host::lockScreen() { AcquireSRWLockExclusive(&lock); }
void host::unlockScreen() { ReleaseSRWLockExclusive(&lock); }

// The Ctrl-C handler's thread is kept off by the lock: no signal writes the
// screen out.
void host::holdSignals() {}
void host::releaseSignals() {}

// The console's own calls; its keys are keyboard.cpp's.
const host::Console* host::console() {
  static const Console calls = {consoleTeletype, setCursor, writeCharacter, windows_host::consoleKey};
  return &calls;
}
