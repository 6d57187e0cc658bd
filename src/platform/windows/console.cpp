// The standard handles as the screen and the keyboard, the keyboard
// console's mode, Ctrl-C, and the window of a console that was opened for
// this program alone.
#include "platform/platform.h"
#include "platform/shared/messages.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"
#include "windows_host.h"

namespace {

HANDLE screen = INVALID_HANDLE_VALUE;
HANDLE keyboard = INVALID_HANDLE_VALUE;
bool screenConsole = false;
bool keyboardConsole = false;
WORD normalColours = 7;

// Standard output and standard error where they are disk files.
windows_host::FileIdentity outputFile = {}, errorFile = {};

windows_host::FileIdentity streamFile(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return {};
  return windows_host::identityOf(handle);
}

// The mode found, given back after key mode.
DWORD originalMode = 0;

bool isConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A console that Explorer opened for a program started from it: no other
// process is attached, and it has the title that Windows gives a console
// made for a program, the program's own path.  (cmd's start gives the new
// console another title; under Wine a program started from a Unix terminal
// is alone on a console that has no title.)
bool consoleIsOurOwn() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  wchar_t title[MAX_PATH + 1], module[MAX_PATH + 1];
  const DWORD titleLength = GetConsoleTitleW(title, MAX_PATH + 1);
  const DWORD moduleLength = GetModuleFileNameW(nullptr, module, MAX_PATH + 1);
  return titleLength != 0 && titleLength == moduleLength &&
         CompareStringOrdinal(title, static_cast<int>(titleLength), module,
                              static_cast<int>(moduleLength), TRUE) == CSTR_EQUAL;
}

// Ctrl-C and Ctrl-Break end the run as Windows' own handler ends it, with
// STATUS_CONTROL_C_EXIT, after the screen and the console's mode are put
// back.  (Wine's own handler ends the process with exit code 0, which
// would read as success.)
BOOL WINAPI onControlEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  shared_host::finishScreen();
  shared_host::leaveKeyMode();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void windows_host::findStandardHandles() {
  screen = GetStdHandle(STD_OUTPUT_HANDLE);
  keyboard = GetStdHandle(STD_INPUT_HANDLE);
  screenConsole = isConsole(screen);
  keyboardConsole = isConsole(keyboard);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screenConsole && GetConsoleScreenBufferInfo(screen, &info)) normalColours = info.wAttributes;
  outputFile = streamFile(screen);
  errorFile = streamFile(GetStdHandle(STD_ERROR_HANDLE));
  SetConsoleCtrlHandler(onControlEvent, TRUE);
}

bool host::screenIsTerminal() { return screenConsole; }
bool host::keyboardIsTerminal() { return keyboardConsole; }
bool host::screenIsHeld() { return outputFile.known; }

void windows_host::refuseIfScreenFile(HANDLE file, const char* name) {
  const FileIdentity found = identityOf(file);
  shared_host::refuseScreenFile(sameFile(outputFile, found), sameFile(errorFile, found), name);
}
HANDLE windows_host::screenHandle() { return screen; }
HANDLE windows_host::keyboardHandle() { return keyboard; }
WORD windows_host::normalAttributes() { return normalColours; }

bool host::findKeyboardModes() { return GetConsoleMode(keyboard, &originalMode) != 0; }

bool host::setKeyMode() {
  // Keys as input events (not as the escape sequences of virtual terminal
  // input), Ctrl-C as Ctrl-C; no line editing, no echo.
  DWORD mode = originalMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  mode |= ENABLE_PROCESSED_INPUT;
  return SetConsoleMode(keyboard, mode) != 0;
}

void host::restoreKeyboardModes() { SetConsoleMode(keyboard, originalMode); }

// Asked as the run ends, when the window would close.
void windows_host::holdOwnConsoleWindow() {
  if (!keyboardConsole || !consoleIsOurOwn()) return;
  shared_host::showText(host_messages::kCloseWindow);
  shared_host::flushScreen();
  shared_host::enterKeyMode();
  uint16_t key;
  readConsoleKey(key);
  shared_host::leaveKeyMode();
}
