// The keyboard on standard input.  From a console each key press is an
// input event that carries the PC's scan code: a character becomes the code
// page 437 byte of its glyph, a key without a character (the cursor, editing
// and function keys) and Alt with a letter or a digit become extended keys
// (character code 0 and the scan code).  From a pipe or a file the shared
// host takes each line's first byte, as on the Linux host.
#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/shared_host.h"
#include "windows_host.h"

namespace {

uint16_t key(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

using host::scanCodeOf;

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

// The scan code that the PC gives Alt with a letter or a digit of the top
// row (the letter's own key; 78h to 81h for 1 to 9 and 0), or 0.
uint8_t altScanCode(WORD virtualKey, uint8_t scan) {
  if (virtualKey >= '1' && virtualKey <= '9') return static_cast<uint8_t>(0x78 + (virtualKey - '1'));
  if (virtualKey == '0') return 0x81;
  if (virtualKey >= 'A' && virtualKey <= 'Z') return scan != 0 ? scan : scanCodeOf(static_cast<uint8_t>(virtualKey));
  return 0;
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

uint16_t host::terminalKey() {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(windows_host::keyboardHandle(), &record, 1, &count) || count == 0) {
      windows_host::restoreConsole();
      shared_host::noKeyCanCome();
    }
    uint16_t k;
    if (record.EventType == KEY_EVENT && windows_host::keyOfEvent(record.Event.KeyEvent, k)) return k;
  }
}

void host::awaitKey(bool) {}

void host::leaveKeyMode() { windows_host::restoreConsole(); }

bool windows_host::keyOfEvent(const KEY_EVENT_RECORD& event, uint16_t& k) {
  if (!event.bKeyDown || isModifier(event.wVirtualKeyCode)) return false;
  const WORD virtualKey = event.wVirtualKeyCode;
  uint8_t scan = static_cast<uint8_t>(event.wVirtualScanCode);
  const wchar_t character = event.uChar.UnicodeChar;
  const DWORD state = event.dwControlKeyState;
  // AltGr is right Alt with Ctrl: what it types are characters.
  const bool altGr = (state & RIGHT_ALT_PRESSED) && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED));
  if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) && !altGr) {
    const uint8_t altScan = altScanCode(virtualKey, scan);
    if (altScan != 0) {
      k = key(altScan, 0);
      return true;
    }
  }
  if (character == 0) {
    // Esc comes without its character.
    if (virtualKey == VK_ESCAPE) {
      k = key(0x01, 0x1B);
      return true;
    }
    if (scan == 0) return false;  // no key of the PC
    if (scan == 0x57 || scan == 0x58) scan = static_cast<uint8_t>(scan + 0x2E);  // F11, F12: 85h, 86h
    k = key(scan, 0);
    return true;
  }
  if (character == L'\t' && (state & SHIFT_PRESSED)) {
    k = key(0x0F, 0);  // Shift-Tab
    return true;
  }
  const int byte = shared_host::cp437FromCodePoint(static_cast<uint16_t>(character));
  if (byte < 0) return false;  // a character that code page 437 lacks is no PC key
  if (byte >= 0x80) {
    k = key(0, static_cast<uint8_t>(byte));
  } else {
    k = key(scan != 0 ? scan : scanCodeOf(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte));
  }
  return true;
}
