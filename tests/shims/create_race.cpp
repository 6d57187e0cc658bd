// Preloaded into a dynamically linked mirzel: at the first exclusive create
// (the result's file under its own name, NAME.<process>.TMP) another
// program acts at the result's name NAME, as happens when two runs make the
// same result at once.  What it does comes from the environment:
//   MIRZEL_RACE_BYTES=text    just before the create, it makes a file there
//                             holding the text (another run was faster);
//   MIRZEL_RACE_LINK=path     just before the create, it puts a hard link to
//                             that file there;
//   MIRZEL_RACE_REPLACE=text  just after the create, it removes what is at
//                             the name and makes its own file there holding
//                             the text (another run took the empty file for
//                             one it may replace).
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool raced = false;

// The result's name: the created path without ".<digits>.TMP" (or
// ".<digits>-<digits>.TMP") at its end; the path itself where it has none.
void resultNameOf(const char* path, char* name, size_t size) {
  size_t n = strlen(path);
  if (n + 1 > size) n = size - 1;
  memcpy(name, path, n);
  name[n] = 0;
  if (n < 6 || strcmp(name + n - 4, ".TMP") != 0) return;
  size_t i = n - 4;
  while (i > 0 && ((name[i - 1] >= '0' && name[i - 1] <= '9') || name[i - 1] == '-')) --i;
  if (i > 0 && i < n - 4 && name[i - 1] == '.') name[i - 1] = 0;
}

using OpenFunction = int (*)(const char*, int, ...);

void makeFile(OpenFunction next, const char* path, const char* bytes) {
  int other = next(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (other < 0) return;
  ssize_t ignored = write(other, bytes, strlen(bytes));
  (void)ignored;
  close(other);
}

int openWith(const char* path, int flags, mode_t mode) {
  static OpenFunction next = nullptr;
  if (next == nullptr) next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  if (raced || (flags & O_EXCL) == 0) return next(path, flags, mode);
  raced = true;
  char name[4096];
  resultNameOf(path, name, sizeof name);
  if (const char* bytes = getenv("MIRZEL_RACE_BYTES")) makeFile(next, name, bytes);
  if (const char* target = getenv("MIRZEL_RACE_LINK")) link(target, name);
  const int fd = next(path, flags, mode);
  if (const char* bytes = getenv("MIRZEL_RACE_REPLACE")) {
    if (fd >= 0) {
      unlink(name);
      makeFile(next, name, bytes);
    }
  }
  return fd;
}

mode_t modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = modeOf(flags, args);
  va_end(args);
  return openWith(path, flags, mode);
}

// On a 64-bit system open64 is open.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
