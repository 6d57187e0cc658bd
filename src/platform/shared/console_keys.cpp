// A console's key presses as the PC's keys (the Windows host's console): a
// character becomes the code page 437 byte of its glyph, a key without a
// character (the cursor, editing and function keys) and Alt with a letter or
// a digit become extended keys (character code 0 and the scan code).
#include "platform/shared/cp437.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"

namespace {

uint16_t key(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

// The scan code that the PC gives Alt with a letter or a digit of the top
// row (the letter's own key; 78h to 81h for 1 to 9 and 0), or 0.
uint8_t altScanCode(uint8_t name, uint8_t scan) {
  if (name >= '1' && name <= '9') return static_cast<uint8_t>(0x78 + (name - '1'));
  if (name == '0') return 0x81;
  if (name >= 'A' && name <= 'Z') return scan != 0 ? scan : host::scanCodeOf(name);
  return 0;
}

}  // namespace

bool shared_host::keyOfConsoleEvent(const ConsoleKeyEvent& event, uint16_t& k) {
  if (!event.pressed || event.modifier) return false;
  uint8_t scan = event.scan;
  if (event.alt) {
    const uint8_t altScan = altScanCode(event.name, scan);
    if (altScan != 0) {
      k = key(altScan, 0);
      return true;
    }
  }
  if (event.character == 0) {
    // Esc comes without its character.
    if (event.escape) {
      k = key(0x01, 0x1B);
      return true;
    }
    if (scan == 0) return false;  // no key of the PC
    if (scan == 0x57 || scan == 0x58) scan = static_cast<uint8_t>(scan + 0x2E);  // F11, F12: 85h, 86h
    k = key(scan, 0);
    return true;
  }
  if (event.character == '\t' && event.shift) {
    k = key(0x0F, 0);  // Shift-Tab
    return true;
  }
  const int byte = cp437FromCodePoint(event.character);
  if (byte < 0) return false;  // a character that code page 437 lacks is no PC key
  if (byte >= 0x80) {
    k = key(0, static_cast<uint8_t>(byte));
  } else {
    k = key(scan != 0 ? scan : host::scanCodeOf(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte));
  }
  return true;
}
