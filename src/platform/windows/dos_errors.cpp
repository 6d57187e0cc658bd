// Windows error codes as the DOS error codes that the program's messages
// know.  Windows kept the DOS codes for the errors that DOS had.
#include "platform/platform.h"
#include "windows_host.h"

uint16_t windows_host::dosErrorFromWindows(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
      return kAccessDenied;  // as another program's lock is on DOS
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kFileExists;
    case ERROR_INVALID_NAME:  // wildcards, which name no one file
      return kFileNotFound;
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    case ERROR_OUTOFMEMORY:
      return kNotEnoughMemory;
    default:
      break;
  }
  if (error >= 1 && error <= 18) return static_cast<uint16_t>(error);
  return kSomeError;
}
