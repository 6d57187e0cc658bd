// DOS names as Windows paths.  Windows reads a name much as DOS did: drive
// letters, '\' (and '/') between the components, a trailing '.' dropped,
// case ignored.  What it reads differently is refused here: the names of
// devices (shared_host::isDeviceName), which Windows, like DOS, finds under
// any extension and in any directory, and the device namespaces (\\.\, \\?\,
// \??\), which reach disks, pipes and devices under other names.
#include "platform/shared/cp437.h"
#include "platform/shared/shared_host.h"
#include "platform/platform.h"
#include "windows_host.h"

namespace {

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
      if (shared_host::isDeviceName(component, static_cast<size_t>(p - component))) {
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
