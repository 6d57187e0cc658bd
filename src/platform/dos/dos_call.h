// int 21h with the general registers it reads and sets, for the tiny model
// (DS = ES = SS = CS, so a near pointer is its own DS offset).  Shared by the
// platform layer and the DOS test helpers.
#ifndef MIRZEL_PLATFORM_DOS_DOS_CALL_H
#define MIRZEL_PLATFORM_DOS_DOS_CALL_H

#include <stdint.h>

namespace dos {

struct Registers {
  uint16_t ax, bx, cx, dx, si, di;
};

// int 21h with the registers of `r`; returns them as DOS left them, and true
// when DOS reported success (carry clear).
inline bool callDos(Registers& r) {
  bool carry;
  __asm__ volatile("int $0x21"
                   : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                     "+D"(r.di), "=@ccc"(carry)
                   :
                   : "memory");
  return !carry;
}

// int 21h with DS switched to `segment` for the call, as functions 3Fh and
// 40h need for a buffer outside the program's segment (at DX in it).  AX
// goes in and comes back as DOS left it; true when DOS reported success.
inline bool callDosInSegment(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t dx,
                             uint16_t segment) {
  bool carry;
  // No memory operand may be used while DS is switched: everything is in
  // registers.  popw leaves the flags alone.
  __asm__ volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax), "=@ccc"(carry)
      : "b"(bx), "c"(cx), "d"(dx), [segment] "S"(segment)
      : "memory");
  return !carry;
}

// The DS offset of a near pointer: pointers are 32 bits wide under -m16 but
// always below 10000h.
inline uint16_t offsetOf(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace dos

#endif
