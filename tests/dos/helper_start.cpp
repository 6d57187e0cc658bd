// Start of the DOS test helpers: the same tiny-model start as MIRZEL.EXE
// (src/platform/dos/crt0.cpp, layout record included, so that tools/mzwrap
// wraps them alike), then helperMain with the command tail, then function 4Ch
// with its result.
#include "helper.h"

extern "C" [[noreturn]] void helperStart() {
  static char tail[128];
  uintptr_t pspAddress = 0x80;
  __asm__("" : "+r"(pspAddress));  // an address in the PSP, not a C++ object
  const volatile uint8_t* psp = reinterpret_cast<const volatile uint8_t*>(pspAddress);
  uint8_t n = psp[0] > 126 ? 126 : psp[0];
  uint8_t i = 0;
  for (; i < n && psp[1 + i] != 13; ++i) tail[i] = static_cast<char>(psp[1 + i]);
  tail[i] = 0;
  char* start = tail;
  while (*start == ' ' || *start == '\t') ++start;
  int code = helperMain(start);
  helper::Registers r = {static_cast<uint16_t>(0x4C00 | (code & 0xFF)), 0, 0, 0, 0, 0};
  helper::callDos(r);
  for (;;) {
  }
}

__asm__(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    .byte 0xEB, 0x06
    .ascii "TM"
    .word __stack_top
    .word __memory_end
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cli
    movw %ax, %ss
    movl $__stack_top, %esp
    sti
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    calll helperStart
    .previous
)");
