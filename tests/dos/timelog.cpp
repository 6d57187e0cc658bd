// TIMELOG: runs a program and records the file date and time that it sets
// (int 21h function 5701h), for DOS hosts such as DOSBox 0.74 that accept
// the call without changing the file.
//
//   TIMELOG logfile program [arguments]
//
// While the program runs, int 21h passes through a hook that counts the
// calls of function 5701h and keeps the time (CX) and date (DX) of the last
// one.  Afterwards the log file receives one line: the count, the time word
// and the date word, in hex ("1 6400 18CF" CR LF).  Exit code: the program's,
// or 255 (with a message) when it could not be started.
#include "helper.h"

extern "C" {
uint16_t timelogCount;
uint16_t timelogTime;
uint16_t timelogDate;
uint16_t timelogOldVector[2];  // offset, segment
void timelogHook();
}

// The hook runs in the child's context: only CS is ours, and it may not use
// the stack beyond the flags that the cmpw changes.
__asm__(R"(
    .text
    .code16
    .globl timelogHook
timelogHook:
    cmpw $0x5701, %ax
    jne 1f
    incw %cs:timelogCount
    movw %cx, %cs:timelogTime
    movw %dx, %cs:timelogDate
1:  ljmp *%cs:timelogOldVector
    .code16gcc
)");

namespace {

void putHex(char*& out, uint16_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) *out++ = "0123456789ABCDEF"[(value >> (4 * i)) & 15];
}

}  // namespace

extern "C" int helperMain(char* tail) {
  char* logName = helper::firstWord(tail);
  char* program = helper::firstWord(tail);
  if (*program == 0) {
    helper::complain("TIMELOG: name the log file and the program to run\r\n");
    return 255;
  }
  if (!helper::shrinkToImage()) {
    helper::complain("TIMELOG: cannot shrink itself\r\n");
    return 255;
  }
  helper::Registers get = {0x3521, 0, 0, 0, 0, 0};
  uint16_t es;
  __asm__ volatile("int $0x21\n\tmovw %%es, %0\n\tpushw %%ds\n\tpopw %%es"
                   : "=r"(es), "+a"(get.ax), "=b"(get.bx)
                   :
                   : "memory");
  timelogOldVector[0] = get.bx;
  timelogOldVector[1] = es;
  helper::Registers set = {0x2521, 0, 0, helper::offsetOf(reinterpret_cast<void*>(&timelogHook)),
                           0, 0};
  helper::callDos(set);
  uint16_t error = 0;
  int code = helper::runProgram(program, tail, error);
  uint16_t ax = 0x2521;
  __asm__ volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
                   : "+a"(ax)
                   : "d"(timelogOldVector[0]), [segment] "S"(timelogOldVector[1])
                   : "memory");
  if (code < 0) {
    helper::complain("TIMELOG: cannot start the program\r\n");
    return 255;
  }
  static char line[16];
  char* out = line;
  putHex(out, timelogCount, 1);
  *out++ = ' ';
  putHex(out, timelogTime, 4);
  *out++ = ' ';
  putHex(out, timelogDate, 4);
  *out++ = '\r';
  *out++ = '\n';
  helper::Registers create = {0x3C00, 0, 0, helper::offsetOf(logName), 0, 0};
  if (!helper::callDos(create)) {
    helper::complain("TIMELOG: cannot create the log\r\n");
    return 255;
  }
  helper::Registers write = {0x4000, create.ax, static_cast<uint16_t>(out - line),
                             helper::offsetOf(line), 0, 0};
  helper::callDos(write);
  helper::Registers close = {0x3E00, create.ax, 0, 0, 0, 0};
  helper::callDos(close);
  return code;
}
