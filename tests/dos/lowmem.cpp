// LOWMEM: runs a program with less than 64 KB of free memory in any one
// block, and passes its exit code on.
//
//   LOWMEM program [arguments]
//
// It shrinks itself, then allocates from the largest free block until what
// stays free there is 4095 paragraphs (16 bytes short of 64 KB), and starts
// the program with function 4Bh.  A program that needs 64 KB beyond its own
// image cannot get them.  Exit code: the program's, or 255 (with a message)
// when it could not be started.
#include "helper.h"

namespace {
const uint16_t kLeaveFree = 4095;  // paragraphs
}

extern "C" int helperMain(char* tail) {
  char* program = helper::firstWord(tail);
  if (*program == 0) {
    helper::complain("LOWMEM: name the program to run\r\n");
    return 255;
  }
  if (!helper::shrinkToImage()) {
    helper::complain("LOWMEM: cannot shrink itself\r\n");
    return 255;
  }
  for (;;) {
    helper::Registers probe = {0x4800, 0xFFFF, 0, 0, 0, 0};
    helper::callDos(probe);  // fails, with the largest free block in BX
    if (probe.bx <= kLeaveFree) break;
    // The new block's memory control block takes one paragraph more.
    helper::Registers take = {0x4800, static_cast<uint16_t>(probe.bx - kLeaveFree - 1), 0, 0,
                              0, 0};
    if (!helper::callDos(take)) {
      helper::complain("LOWMEM: cannot allocate\r\n");
      return 255;
    }
  }
  uint16_t error = 0;
  int code = helper::runProgram(program, tail, error);
  if (code < 0) {
    helper::complain("LOWMEM: cannot start the program\r\n");
    return 255;
  }
  return code;
}
