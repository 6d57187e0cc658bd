// DOS names as Windows paths.  Windows reads a name much as DOS did: drive
// letters, '\' (and '/') between the components, a trailing '.' dropped,
// case ignored.  What it reads differently is refused here: the names of
// devices, which Windows, like DOS, finds under any extension and in any
// directory, and the device namespaces (\\.\, \\?\, \??\), which reach disks,
// pipes and devices under other names.
#include "platform/shared/cp437.h"
#include "platform/platform.h"
#include "windows_host.h"

namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool sameIgnoringCase(const char* a, size_t length, const char* word) {
  size_t i = 0;
  for (; i < length && word[i] != 0; ++i)
    if (asciiUpper(a[i]) != word[i]) return false;
  return i == length && word[i] == 0;
}

// The part of a component before its first '.', without trailing blanks, is
// a device's name: CON, PRN, AUX, NUL, COM1-9 and LPT1-9 (also with the
// superscript digit ², 0FDh), CONIN$, CONOUT$ and CLOCK$.
bool isDeviceName(const char* component, size_t length) {
  size_t n = 0;
  while (n < length && component[n] != '.') ++n;
  while (n > 0 && component[n - 1] == ' ') --n;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices)
    if (sameIgnoringCase(component, n, device)) return true;
  if (n == 4 && (sameIgnoringCase(component, 3, "COM") || sameIgnoringCase(component, 3, "LPT"))) {
    const uint8_t digit = static_cast<uint8_t>(component[3]);
    return (digit >= '1' && digit <= '9') || digit == 0xFD;
  }
  return false;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// \\.\, \\?\ and the object manager's \??\, which Windows reads as \\?\.
bool isDeviceNamespace(const char* name) {
  if (isSeparator(name[0]) && isSeparator(name[1]) && (name[2] == '.' || name[2] == '?') &&
      isSeparator(name[3])) {
    return true;
  }
  return isSeparator(name[0]) && name[1] == '?' && name[2] == '?' && isSeparator(name[3]);
}

}  // namespace

bool windows_host::windowsPath(const char* dosName, wchar_t* out, uint16_t& error) {
  if (isDeviceNamespace(dosName)) {
    error = kAccessDenied;
    return false;
  }
  size_t length = 0;
  const char* component = dosName;
  for (const char* p = dosName;; ++p) {
    const char c = *p;
    if (c == 0 || c == '\\' || c == '/' || c == ':') {
      if (isDeviceName(component, static_cast<size_t>(p - component))) {
        error = kAccessDenied;
        return false;
      }
      component = p + 1;
    }
    if (c == 0) break;
    if (length + 1 >= kPathUnits) {
      error = kPathNotFound;
      return false;
    }
    out[length++] = static_cast<wchar_t>(shared_host::cp437CodePoint(static_cast<uint8_t>(c)));
  }
  out[length] = 0;
  return true;
}
