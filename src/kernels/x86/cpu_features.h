// The CPU's features that the x86-64 kernels need, read with cpuid.  AVX2
// needs the operating system to save the YMM registers: OSXSAVE, then XGETBV,
// are checked before the AVX2 bit counts.  Read by arch.cpp once, and by the
// build's probe of the kernels that run on the machine (kernels_here.cpp).
#ifndef MIRZEL_KERNELS_X86_CPU_FEATURES_H
#define MIRZEL_KERNELS_X86_CPU_FEATURES_H

#include <cpuid.h>
#include <stdint.h>

struct CpuFeatures {
  bool ssse3, popcnt, avx2, pclmul;
};

// The register state that the operating system saves (XCR0).
inline uint64_t savedRegisterStates() {
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<uint64_t>(high) << 32) | low;
}

inline CpuFeatures readCpuFeatures() {
  CpuFeatures f = {false, false, false, false};
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx)) return f;
  f.ssse3 = (ecx & bit_SSSE3) != 0;
  f.popcnt = (ecx & bit_POPCNT) != 0;
  f.pclmul = (ecx & bit_PCLMUL) != 0;
  const bool osSavesYmm = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 &&
                          (savedRegisterStates() & 6) == 6;  // the XMM and the YMM state
  if (osSavesYmm && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    f.avx2 = (ebx & bit_AVX2) != 0;
  }
  return f;
}

#endif
