// errno as the DOS error code that the program's messages know.
#include <errno.h>

#include "platform/platform.h"
#include "posix_host.h"

uint16_t posix_host::dosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    default: return kSomeError;
  }
}
