// SCREEN: saves the 80 x 25 text screen of page 0 to a file: the 4000 bytes
// from B800h:0000h (character and attribute for each cell, row by row), then
// the cursor's row and column (int 10h function 03h), one byte each.
//
//   SCREEN file
//
// Exit code 0, or 1 (with a message) when the file cannot be written.
#include "helper.h"

extern "C" int helperMain(char* tail) {
  char* name = helper::firstWord(tail);
  if (*name == 0) {
    helper::complain("SCREEN: name the file to write\r\n");
    return 1;
  }
  helper::Registers r = {0x3C00, 0, 0, helper::offsetOf(name), 0, 0};
  if (!helper::callDos(r)) {
    helper::complain("SCREEN: cannot create the file\r\n");
    return 1;
  }
  uint16_t handle = r.ax;
  uint16_t ax = 0x4000;
  // DS points at the screen during the write; nothing else is addressed.
  const bool written = dos::callDosInSegment(ax, handle, 4000, 0, 0xB800);
  uint16_t ax3 = 0x0300, bx3 = 0, cx3, dx3;
  __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                   : "+a"(ax3), "+b"(bx3), "=c"(cx3), "=d"(dx3)
                   :
                   : "esi", "edi", "memory", "cc");
  static uint8_t cursor[2];
  cursor[0] = static_cast<uint8_t>(dx3 >> 8);
  cursor[1] = static_cast<uint8_t>(dx3);
  helper::Registers write = {0x4000, handle, 2, helper::offsetOf(cursor), 0, 0};
  bool cursorWritten = helper::callDos(write) && write.ax == 2;
  helper::Registers close = {0x3E00, handle, 0, 0, 0, 0};
  helper::callDos(close);
  if (!written || ax != 4000 || !cursorWritten) {
    helper::complain("SCREEN: cannot write the file\r\n");
    return 1;
  }
  return 0;
}
