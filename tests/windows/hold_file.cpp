// Holds a file open with no sharing, as another Windows program may, until
// told to let go: a Windows test helper for the Wine lane.
//
//   hold_file.exe FILE
//
// Opens FILE for reading and writing, shared with nobody, then makes
// FILE.HELD and waits until FILE.DONE appears (20 seconds at most).
#include <windows.h>

#include <wchar.h>

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count != 2) return 2;
  HANDLE file = CreateFileW(args[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  wchar_t held[MAX_PATH], done[MAX_PATH];
  swprintf(held, MAX_PATH, L"%ls.HELD", args[1]);
  swprintf(done, MAX_PATH, L"%ls.DONE", args[1]);
  CloseHandle(CreateFileW(held, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  for (int i = 0; i < 400 && GetFileAttributesW(done) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  CloseHandle(file);
  return 0;
}
