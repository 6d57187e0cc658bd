// What the DOS test helpers share: their start (helper_start.cpp calls
// helperMain with the command tail and ends with its exit code), int 21h
// calls, and running another program with function 4Bh.  Same tiny model as
// MIRZEL.EXE: DS = ES = SS = CS = the PSP.
#ifndef MIRZEL_TESTS_DOS_HELPER_H
#define MIRZEL_TESTS_DOS_HELPER_H

#include <stddef.h>
#include <stdint.h>

#include "dos_call.h"

// The helper's body: `tail` is its command tail, NUL-terminated, without the
// CR and without leading blanks.  Returns the exit code.
extern "C" int helperMain(char* tail);

namespace helper {

using dos::callDos;
using dos::offsetOf;
using dos::Registers;

inline uint16_t ownSegment() {
  uint16_t segment;
  __asm__("movw %%cs, %0" : "=r"(segment));
  return segment;
}

inline size_t length(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A message on standard error (DOS handle 2), so that it never lands in a
// screen that a scenario saves unless something went wrong.
inline void complain(const char* text) {
  Registers r = {0x4000, 2, static_cast<uint16_t>(length(text)), offsetOf(text), 0, 0};
  callDos(r);
}

// Splits off the first blank-separated word of `text`: returns it
// NUL-terminated and leaves `text` at the rest (leading blanks kept).
inline char* firstWord(char*& text) {
  while (*text == ' ') ++text;
  char* word = text;
  while (*text != 0 && *text != ' ') ++text;
  if (*text != 0) *text++ = 0;
  return word;
}

// Shrinks the helper's memory block to its image, .bss and stack.
extern "C" char __memory_end[];
inline bool shrinkToImage() {
  uint32_t paragraphs = (reinterpret_cast<uintptr_t>(__memory_end) + 15) >> 4;
  Registers r = {0x4A00, static_cast<uint16_t>(paragraphs), 0, 0, 0, 0};
  return callDos(r);
}

// Runs `program` (a path) with the arguments `arguments` through function
// 4B00h; the child's command tail is a blank and the arguments, or empty
// without arguments, as COMMAND.COM passes them.
// Returns the child's exit code (function 4Dh), or -1 with the DOS error in
// `error` when it could not be started.  The caller must have shrunk its own
// memory block first.
inline int runProgram(const char* program, const char* arguments, uint16_t& error) {
  static uint8_t tail[128];
  size_t n = 0;
  if (*arguments != 0) tail[1 + n++] = ' ';
  for (; n < 126 && *arguments != 0; ++n) tail[1 + n] = static_cast<uint8_t>(*arguments++);
  tail[0] = static_cast<uint8_t>(n);
  tail[1 + n] = 13;

  struct __attribute__((packed)) ParameterBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
  };
  static ParameterBlock block;
  uint16_t segment = ownSegment();
  block = {0, offsetOf(tail), segment, 0x5C, segment, 0x6C, segment};

  // DOS 2 keeps nothing but CS:IP across function 4Bh: the stack pointer is
  // saved where CS reaches it, and SS, DS and ES are set from CS again.
  static uint32_t savedStack;
  uint16_t ax = 0x4B00;
  uint16_t bx = offsetOf(&block);
  uint16_t dx = offsetOf(program);
  bool carry;
  __asm__ volatile(
      "pushl %%ebp\n\t"
      "movl %%esp, %%cs:%[saved]\n\t"
      "int $0x21\n\t"
      "movw %%cs, %%bx\n\t"
      "movw %%bx, %%ss\n\t"
      "movl %%cs:%[saved], %%esp\n\t"
      "movw %%bx, %%ds\n\t"
      "movw %%bx, %%es\n\t"
      "popl %%ebp\n\t"
      "cld"
      : "+a"(ax), "+b"(bx), "+d"(dx), "=@ccc"(carry), [saved] "+m"(savedStack)
      :
      : "ecx", "esi", "edi", "memory");
  if (carry) {
    error = ax;
    return -1;
  }
  Registers r = {0x4D00, 0, 0, 0, 0, 0};
  callDos(r);
  return r.ax & 0xFF;
}

}  // namespace helper

#endif
