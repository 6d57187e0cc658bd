// Entry of the DOS test helpers.  They begin with the tiny-model start of
// MIRZEL.EXE (src/platform/dos/crt0.cpp, layout record included, so that
// tools/mzwrap wraps them alike), which calls this entry: helperMain with the
// command tail, then function 4Ch with its result.
#include "helper.h"

extern "C" [[noreturn]] void tinyModelEntry() {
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
