// DOS names on this file system: '\' separates the components, a drive
// prefix "X:" names this one file system, a trailing '.' stands for a name
// without extension, and names are found as on a DOS volume, ignoring case.
#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "posix_host.h"

namespace {

const size_t kLongestComponent = 255;

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (asciiUpper(*a) != asciiUpper(*b)) return false;
  return *a == *b;
}

bool onlyDots(const char* name) {
  for (; *name != 0; ++name)
    if (*name != '.') return false;
  return true;
}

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
    size_t n = strlen(name);
    bool slash = length > 0 && text[length - 1] != '/';
    if (length + (slash ? 1 : 0) + n + 1 > size) return false;
    if (slash) text[length++] = '/';
    memcpy(text + length, name, n + 1);
    length += n;
    return true;
  }

  void undo(size_t before) {
    length = before;
    text[length] = 0;
  }
};

// Looks in `directory` for an entry that matches `name` ignoring ASCII case;
// of several, the one first in byte order, so the choice does not depend on
// the order of the directory.  Copies it to `found`; false when none is
// there.  `error` (errno) is set when the directory cannot be read.
bool findIgnoringCase(const char* directory, const char* name, char* found, int& error) {
  error = 0;
  DIR* dir = opendir(directory);
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (!sameIgnoringCase(entry->d_name, name)) continue;
    if (!any || strcmp(entry->d_name, found) < 0) {
      size_t n = strnlen(entry->d_name, kLongestComponent);
      memcpy(found, entry->d_name, n);
      found[n] = 0;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

}  // namespace

bool posix_host::hostPath(const char* dosName, FinalName final, char* out, size_t outSize,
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
    memcpy(component, p, n);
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
    struct stat st;
    if (lstat(out, &st) == 0) continue;  // exact match
    int lookupError = errno;
    if (lookupError != ENOENT) {
      error = lookupError == ENOTDIR ? uint16_t{kPathNotFound} : dosErrorFromErrno(lookupError);
      return false;
    }
    path.undo(before);
    char found[kLongestComponent + 1];
    int readError;
    if (findIgnoringCase(path.directory(), component, found, readError)) {
      if (!path.append(found, before)) {
        error = kPathNotFound;
        return false;
      }
      continue;
    }
    if (readError != 0 && readError != ENOENT && readError != ENOTDIR) {
      error = dosErrorFromErrno(readError);
      return false;
    }
    if (!last) {
      error = kPathNotFound;
      return false;
    }
    if (final == FinalName::kMustExist) {
      error = kFileNotFound;
      return false;
    }
    // A new name, upper-cased as DOS makes every name it creates (a text
    // extension may have been typed in lower case).
    for (size_t i = 0; i < n; ++i) {
      if (component[i] >= 'a' && component[i] <= 'z') component[i] = static_cast<char>(component[i] - 32);
    }
    path.append(component, before);
  }
  if (path.length == 0) {  // nothing but a drive: the current directory
    out[0] = '.';
    out[1] = 0;
  }
  return true;
}
