// The start and the end of the process: the standard handles first, and
// the exits.
#include "platform/platform.h"
#include "windows_host.h"

void host::start() { windows_host::findStandardHandles(); }

// A DOS name is a Windows path here: it is looked up as the file services
// look it up.
bool host::findsRegularFile(const char* name) {
  wchar_t path[windows_host::kPathUnits];
  uint16_t error;
  if (!windows_host::windowsPath(name, path, error)) return false;
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

void host::finishFiles() { windows_host::closeAllFiles(); }

void host::exitProcess(uint8_t exitCode) {
  windows_host::holdOwnConsoleWindow();
  ExitProcess(exitCode);
}
