// errno as the DOS error code that the program's messages know.
#include <errno.h>

#include "posix_host.h"

uint16_t posix_host::dosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return 2;   // file not found
    case ENOTDIR: return 3;  // path not found
    case EMFILE:
    case ENFILE: return 4;   // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return 5;    // access denied
    case EBADF: return 6;    // invalid handle
    case ENOMEM: return 8;   // insufficient memory
    default: return 14;      // "Some error caused abortion."
  }
}
