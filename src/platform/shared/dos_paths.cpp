// DOS names on a file system of paths that tells case (Linux): '\'
// separates the components, a drive prefix "X:" names this one file system,
// a trailing '.' stands for a name without extension, and names are found
// as on a DOS volume, ignoring case.  The host looks at the entries through
// the adapter's two steps (host::hasEntry, host::readDirectory).
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

using shared_host::asciiUpper;
using shared_host::onlyDots;

const size_t kLongestComponent = 255;

// A path being built in a caller's buffer.
struct PathBuilder {
  char* text;
  size_t size;
  size_t length;
  bool absolute;

  // The directory that the next component is looked up in.
  const char* directory() const {
    if (length == 0) return absolute ? "/" : ".";
    return text;
  }

  // Appends "/name" (or "name" at the start of a relative path); the length
  // before it is returned to undo it.
  bool append(const char* name, size_t& before) {
    before = length;
    size_t n = shared_host::textLength(name);
    bool slash = length > 0 && text[length - 1] != '/';
    if (length + (slash ? 1 : 0) + n + 1 > size) return false;
    if (slash) text[length++] = '/';
    shared_host::copyBytes(text + length, name, n + 1);
    length += n;
    return true;
  }

  void undo(size_t before) {
    length = before;
    text[length] = 0;
  }
};

// The entry of a directory that matches a name ignoring ASCII case; of
// several, the one first in byte order, so the choice does not depend on
// the order of the directory.
struct CaseMatch {
  const char* name;
  char found[kLongestComponent + 1];
  bool any;
};

void offer(void* context, const char* entry) {
  CaseMatch& match = *static_cast<CaseMatch*>(context);
  if (!shared_host::sameIgnoringCase(entry, match.name)) return;
  if (match.any && !shared_host::comesBefore(entry, match.found)) return;
  size_t n = 0;
  while (n < kLongestComponent && entry[n] != 0) ++n;
  shared_host::copyBytes(match.found, entry, n);
  match.found[n] = 0;
  match.any = true;
}

}  // namespace

bool shared_host::pathOfDosName(const char* dosName, bool mayBeNew, char* out, size_t outSize,
                                uint16_t& error) {
  const char* p = dosName;
  if (p[0] != 0 && p[1] == ':') p += 2;  // "X:" is this file system
  PathBuilder path = {out, outSize, 0, *p == '\\'};
  if (outSize < 2) {
    error = kPathNotFound;
    return false;
  }
  out[0] = path.absolute ? '/' : 0;
  out[1] = 0;
  path.length = path.absolute ? 1 : 0;

  while (*p != 0) {
    while (*p == '\\') ++p;
    if (*p == 0) break;
    const char* end = p;
    while (*end != 0 && *end != '\\') ++end;
    size_t n = static_cast<size_t>(end - p);
    if (n > kLongestComponent) {
      error = kPathNotFound;
      return false;
    }
    char component[kLongestComponent + 1];
    copyBytes(component, p, n);
    component[n] = 0;
    // "FOO." is FOO, the name without extension; "." and ".." stay themselves.
    if (!onlyDots(component) && component[n - 1] == '.') component[--n] = 0;
    bool last = *end == 0;
    while (*end == '\\') ++end;
    last = last || *end == 0;
    p = end;

    size_t before;
    if (!path.append(component, before)) {
      error = kPathNotFound;
      return false;
    }
    if (onlyDots(component)) continue;
    if (host::hasEntry(out, error)) continue;  // exact match
    if (error != kFileNotFound) return false;
    path.undo(before);
    CaseMatch match = {component, {0}, false};
    uint16_t readError = 0;
    const bool read = host::readDirectory(path.directory(), offer, &match, readError);
    if (match.any) {
      if (!path.append(match.found, before)) {
        error = kPathNotFound;
        return false;
      }
      continue;
    }
    if (!read && readError != kFileNotFound && readError != kPathNotFound) {
      error = readError;
      return false;
    }
    if (!last) {
      error = kPathNotFound;
      return false;
    }
    if (!mayBeNew) {
      error = kFileNotFound;
      return false;
    }
    // A new name, upper-cased as DOS makes every name it creates (a text
    // extension may have been typed in lower case).
    for (size_t i = 0; i < n; ++i) component[i] = asciiUpper(component[i]);
    path.append(component, before);
  }
  if (path.length == 0) {  // nothing but a drive: the current directory
    out[0] = '.';
    out[1] = 0;
  }
  return true;
}
