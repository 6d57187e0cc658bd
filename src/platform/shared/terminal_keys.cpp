// A terminal's keys as the PC's: each byte typed is a key; the terminal's
// sequences for the cursor, editing and function keys, and Alt with a
// letter or digit, become the PC's extended keys (character code 0 and the
// scan code); UTF-8 from the terminal comes back as the code page 437 byte
// of its glyph.  The bytes come from host::readKeyboard.
#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"

namespace {

// How long the rest of a sequence may take after its first byte; a lone ESC
// is the Esc key.
const int kSequenceWaitMs = 50;

const uint8_t kEsc = 0x1B;
const uint8_t kEscScan = 0x01;

// --- Bytes from the keyboard, with room to put some back ----------------------

const int kTimedOut = -1;
const int kEnded = -2;

const size_t kRoomToPutBack = 32;  // more than the longest sequence
uint8_t pending[256];
size_t pendingStart = 0, pendingEnd = 0;
bool inputEnded = false;

// Puts bytes back in front of what is pending, to be read again in order.
void unread(const uint8_t* bytes, size_t count) {
  if (count > pendingStart) {  // move what waits to the back of the buffer
    size_t shift = sizeof pending - pendingEnd;
    for (size_t i = pendingEnd; i > pendingStart; --i) pending[i - 1 + shift] = pending[i - 1];
    pendingStart += shift;
    pendingEnd += shift;
  }
  pendingStart -= count;
  for (size_t i = 0; i < count; ++i) pending[pendingStart + i] = bytes[i];
}

// --- Keys ------------------------------------------------------------------------

uint16_t key(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}
uint16_t extendedKey(uint8_t scan) { return key(scan, 0); }

}  // namespace

uint8_t shared_host::usScanCodeOf(uint8_t c) {
  struct KeyRow {
    uint8_t firstScan;
    const char* plain;
    const char* shifted;
  };
  static const KeyRow kRows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
  };
  switch (c) {
    case 0x00: return 0x03;  // Ctrl-2
    case 0x08: return 0x0E;  // Backspace
    case 0x09: return 0x0F;  // Tab
    case 0x0A: return 0x1C;  // Ctrl-Enter
    case 0x0D: return 0x1C;  // Enter
    case 0x1B: return kEscScan;
    case 0x1C: return 0x2B;  // Ctrl-backslash
    case 0x1D: return 0x1B;  // Ctrl-]
    case 0x1E: return 0x07;  // Ctrl-6
    case 0x1F: return 0x0C;  // Ctrl-minus
    case 0x20: return 0x39;  // space bar
    case 0x7F: return 0x0E;  // Ctrl-Backspace, and the Backspace of most terminals
    default: break;
  }
  if (c >= 0x01 && c <= 0x1A) c = static_cast<uint8_t>(c + 0x60);  // Ctrl and a letter
  for (const KeyRow& row : kRows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<uint8_t>(row.firstScan + i);
    }
  }
  return 0;
}

namespace {

using shared_host::byteKey;

uint8_t scanCodeOf(uint8_t c) { return host::scanCodeOf(c); }

const uint16_t kNoKey = 0xFFFF;  // a sequence of a key the PC does not have

uint16_t functionKey(int number) {  // F1..F12
  if (number <= 10) return extendedKey(static_cast<uint8_t>(0x3A + number));
  return extendedKey(static_cast<uint8_t>(0x85 + number - 11));
}

// The final byte of a cursor or function key sequence that carries its key
// in the final byte (CSI A, SS3 A, SS3 P, CSI 1;5 P).
uint16_t keyOfFinal(uint8_t final) {
  switch (final) {
    case 'A': return extendedKey(0x48);  // Up
    case 'B': return extendedKey(0x50);  // Down
    case 'C': return extendedKey(0x4D);  // Right
    case 'D': return extendedKey(0x4B);  // Left
    case 'H': return extendedKey(0x47);  // Home
    case 'F': return extendedKey(0x4F);  // End
    case 'P': return functionKey(1);
    case 'Q': return functionKey(2);
    case 'R': return functionKey(3);
    case 'S': return functionKey(4);
    default: return kNoKey;
  }
}

// CSI n ~ (and CSI n;m ~ with a modifier m, which is not told apart).
uint16_t keyOfNumber(unsigned n) {
  switch (n) {
    case 1: case 7: return extendedKey(0x47);  // Home
    case 2: return extendedKey(0x52);          // Ins
    case 3: return extendedKey(0x53);          // Del
    case 4: case 8: return extendedKey(0x4F);  // End
    case 5: return extendedKey(0x49);          // PgUp
    case 6: return extendedKey(0x51);          // PgDn
    case 11: case 12: case 13: case 14: case 15: return functionKey(static_cast<int>(n - 10));
    case 17: case 18: case 19: case 20: case 21: return functionKey(static_cast<int>(n - 11));
    case 23: return functionKey(11);
    case 24: return functionKey(12);
    default: return kNoKey;
  }
}

// The scan code that the PC gives Alt with a letter or a digit of the top
// row (the letter's own key; 78h to 81h for 1 to 9 and 0), or 0.
uint8_t altScanCode(uint8_t c) {
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return scanCodeOf(c);
  return 0;
}

uint16_t altKey(uint8_t c) { return extendedKey(altScanCode(c)); }

const size_t kLongestSequence = 16;

// What followed an ESC.  Alt and the key for a letter or digit that came
// with it; kNoKey for a complete sequence of no PC key (it is dropped); ESC
// alone, with the bytes read put back, when no sequence
// follows or it does not complete in time.
uint16_t escapeSequenceKey() {
  uint8_t seen[kLongestSequence + 1];
  size_t count = 0;
  auto escapeAlone = [&]() {
    unread(seen, count);
    return key(kEscScan, kEsc);
  };
  int b = shared_host::nextKeyboardByte(kSequenceWaitMs);
  if (b < 0) return escapeAlone();
  seen[count++] = static_cast<uint8_t>(b);
  if (b == 'O') {  // SS3: one final byte, perhaps after a modifier digit
    for (;;) {
      b = shared_host::nextKeyboardByte(kSequenceWaitMs);
      if (b < 0 && count == 1) return altKey('O');  // Alt-Shift-O alone
      if (b < 0) return escapeAlone();
      seen[count++] = static_cast<uint8_t>(b);
      if (b >= '0' && b <= '9' && count < kLongestSequence) continue;
      if (b == 'M') return key(0x1C, 0x0D);  // Enter on the keypad
      if (b >= 0x40 && b <= 0x7E) return keyOfFinal(static_cast<uint8_t>(b));
      return escapeAlone();
    }
  }
  if (altScanCode(static_cast<uint8_t>(b)) != 0) return altKey(static_cast<uint8_t>(b));
  if (b != '[') return escapeAlone();
  // CSI: parameter bytes, intermediate bytes, one final byte.
  unsigned number = 0;
  bool inFirstNumber = true, plainParameters = true;
  for (;;) {
    b = shared_host::nextKeyboardByte(kSequenceWaitMs);
    if (b < 0) return escapeAlone();
    if (count < kLongestSequence) {
      seen[count++] = static_cast<uint8_t>(b);
    } else if (!(b >= 0x20 && b <= 0x7E)) {
      return kNoKey;  // an overlong sequence broken off: dropped
    }
    if (count == 2 && b == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
      b = shared_host::nextKeyboardByte(kSequenceWaitMs);
      if (b < 0) return escapeAlone();
      seen[count++] = static_cast<uint8_t>(b);
      if (b >= 'A' && b <= 'E') return functionKey(b - 'A' + 1);
      return kNoKey;
    }
    if (b >= '0' && b <= '9') {
      if (inFirstNumber && number < 1000) number = number * 10 + static_cast<unsigned>(b - '0');
    } else if (b == ';') {
      inFirstNumber = false;
    } else if (b >= 0x20 && b <= 0x3F) {
      plainParameters = false;  // private markers (?, <, >, =), intermediates
    } else if (b >= 0x40 && b <= 0x7E) {
      if (!plainParameters) return kNoKey;
      if (b == '~') return keyOfNumber(number);
      if (b == 'Z') return extendedKey(0x0F);  // Shift-Tab
      return keyOfFinal(static_cast<uint8_t>(b));
    } else {
      return escapeAlone();  // a control byte or a high byte: no sequence after all
    }
  }
}

// A byte of 80h and above from the terminal: the lead byte of a UTF-8
// character, which becomes the code page 437 byte of that glyph (a character
// that code page lacks is no PC key and is dropped).  A byte that starts no
// UTF-8 character stays the key of that byte.
uint16_t highByteKey(uint8_t lead) {
  int extra;
  uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return byteKey(lead);
  }
  uint8_t seen[3];
  for (int i = 0; i < extra; ++i) {
    int b = shared_host::nextKeyboardByte(kSequenceWaitMs);
    if (b < 0 || (b & 0xC0) != 0x80) {
      size_t count = static_cast<size_t>(i);
      if (b >= 0) seen[count++] = static_cast<uint8_t>(b);
      unread(seen, count);
      return byteKey(lead);
    }
    seen[i] = static_cast<uint8_t>(b);
    cp = (cp << 6) | (static_cast<uint32_t>(b) & 0x3F);
  }
  int byte = shared_host::cp437FromCodePoint(cp);
  if (byte < 0) return kNoKey;
  return key(0, static_cast<uint8_t>(byte));
}

}  // namespace

int shared_host::nextKeyboardByte(int timeoutMs) {
  if (pendingStart < pendingEnd) return pending[pendingStart++];
  if (inputEnded) return kEnded;
  // Room is left behind what is read for a sequence put back (unread).
  const int n = host::readKeyboard(pending, sizeof pending - kRoomToPutBack, timeoutMs);
  if (n == 0) return kTimedOut;
  if (n < 0) {
    inputEnded = true;
    return kEnded;
  }
  pendingStart = 1;
  pendingEnd = static_cast<size_t>(n);
  return pending[0];
}

uint16_t shared_host::terminalKey() {
  for (;;) {
    int b = nextKeyboardByte(-1);
    if (b == kEnded) noKeyCanCome();
    uint16_t k;
    if (b == kEsc) {
      k = escapeSequenceKey();
    } else if (b >= 0x80) {
      k = highByteKey(static_cast<uint8_t>(b));
    } else {
      k = byteKey(static_cast<uint8_t>(b));
    }
    if (k != kNoKey) return k;
  }
}
