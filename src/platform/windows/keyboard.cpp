// The keyboard on standard input.  From a console each key press is an
// input event that carries the PC's scan code, which the shared host turns
// into the PC's key (console_keys.cpp).  From a pipe or a file the shared
// host takes each line's first byte, as on the Linux host.
#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "windows_host.h"

namespace {

bool isModifier(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK:
    case VK_SCROLL: case VK_LWIN: case VK_RWIN: case VK_LSHIFT: case VK_RSHIFT:
    case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
      return true;
    default:
      return false;
  }
}

// The key of an input event that a key press sends (the shared host's
// rules), or false for one that gives the program no key.
bool keyOfEvent(const KEY_EVENT_RECORD& event, uint16_t& k) {
  const WORD virtualKey = event.wVirtualKeyCode;
  const DWORD state = event.dwControlKeyState;
  // AltGr is right Alt with Ctrl: what it types are characters.
  const bool altGr = (state & RIGHT_ALT_PRESSED) && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED));
  // The virtual keys of the digits and letters are their ASCII codes.
  const bool named = (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z');
  const shared_host::ConsoleKeyEvent key = {
      event.bKeyDown != 0,
      isModifier(virtualKey),
      virtualKey == VK_ESCAPE,
      static_cast<uint8_t>(named ? virtualKey : 0),
      static_cast<uint8_t>(event.wVirtualScanCode),
      static_cast<uint16_t>(event.uChar.UnicodeChar),
      (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 && !altGr,
      (state & SHIFT_PRESSED) != 0};
  return shared_host::keyOfConsoleEvent(key, k);
}

}  // namespace

// The PC's scan code of the US key that gives an ASCII byte, as Windows
// maps it; 0 where none does.
uint8_t host::scanCodeOf(uint8_t c) {
  const SHORT virtualKey = VkKeyScanW(c);
  if (virtualKey == -1) return 0;
  return static_cast<uint8_t>(MapVirtualKeyW(virtualKey & 0xFF, MAPVK_VK_TO_VSC));
}

// A pipe or a file: as much as one read gives, the time not kept.
int host::readKeyboard(uint8_t* buffer, size_t size, int) {
  DWORD n = 0;
  if (!ReadFile(windows_host::keyboardHandle(), buffer, static_cast<DWORD>(size), &n, nullptr) || n == 0) {
    return -1;  // the end of the file, or a pipe whose writer is gone
  }
  return static_cast<int>(n);
}

bool windows_host::readConsoleKey(uint16_t& k) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(keyboardHandle(), &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT && keyOfEvent(record.Event.KeyEvent, k)) return true;
  }
}

uint16_t windows_host::consoleKey() {
  uint16_t k;
  if (!windows_host::readConsoleKey(k)) {
    shared_host::leaveKeyMode();
    shared_host::noKeyCanCome();
  }
  return k;
}

void host::awaitKey(bool) {}
