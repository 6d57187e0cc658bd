// Opens a file in Notepad, saves it with Notepad's File > Save and closes
// Notepad, as a user does who opens a text form and saves it: a Windows test
// helper for the Wine lane (which gives Notepad Wine's null graphics driver).
//   notepad_save.exe file
// Exit code 0 once Notepad has saved and ended; 2 to 5 when it could not be
// started, showed no window, or did not end.
#include <windows.h>

#include <stdio.h>

namespace {

// File > Save in the menu of Wine's Notepad.
const WPARAM kSaveCommand = 0x102;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char command[MAX_PATH + 32];
  snprintf(command, sizeof command, "notepad.exe %s", argv[1]);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION notepad;
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &notepad)) return 3;
  WaitForInputIdle(notepad.hProcess, 10000);
  HWND window = nullptr;
  for (int i = 0; i < 100 && window == nullptr; ++i) {
    window = FindWindowA("Notepad", nullptr);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 4;
  SendMessageA(window, WM_COMMAND, kSaveCommand, 0);
  PostMessageA(window, WM_CLOSE, 0, 0);
  return WaitForSingleObject(notepad.hProcess, 10000) == WAIT_OBJECT_0 ? 0 : 5;
}
