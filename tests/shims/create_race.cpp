// Preloaded into a dynamically linked mirzel: the first exclusive create
// finds that another run has just made a file at that name, as happens when
// two runs make the same result at once.  The other run's bytes come from
// MIRZEL_RACE_BYTES.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool raced = false;

using OpenFunction = int (*)(const char*, int, ...);

int openWith(const char* path, int flags, mode_t mode) {
  static OpenFunction next = nullptr;
  if (next == nullptr) next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  const char* bytes = getenv("MIRZEL_RACE_BYTES");
  if (!raced && bytes != nullptr && (flags & O_EXCL) != 0) {
    raced = true;
    int other = next(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (other >= 0) {
      ssize_t ignored = write(other, bytes, strlen(bytes));
      (void)ignored;
      close(other);
    }
  }
  return next(path, flags, mode);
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
