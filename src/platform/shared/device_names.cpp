// The names of devices, which DOS (and Windows after it) finds under any
// extension and in any directory: a file service given one reaches the
// device, never a file.
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

bool isWord(const char* a, size_t length, const char* word) {
  size_t i = 0;
  for (; i < length && word[i] != 0; ++i)
    if (shared_host::asciiUpper(a[i]) != word[i]) return false;
  return i == length && word[i] == 0;
}

}  // namespace

// The part of a component before its first '.', without trailing blanks, is
// a device's name: CON, PRN, AUX, NUL, COM1-9 and LPT1-9 (also with the
// superscript digit ², 0FDh), CONIN$, CONOUT$ and CLOCK$.
bool shared_host::isDeviceName(const char* component, size_t length) {
  size_t n = 0;
  while (n < length && component[n] != '.') ++n;
  while (n > 0 && component[n - 1] == ' ') --n;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices)
    if (isWord(component, n, device)) return true;
  if (n == 4 && (isWord(component, 3, "COM") || isWord(component, 3, "LPT"))) {
    const uint8_t digit = static_cast<uint8_t>(component[3]);
    return (digit >= '1' && digit <= '9') || digit == 0xFD;
  }
  return false;
}
