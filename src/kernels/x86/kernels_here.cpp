// The build's probe: prints the names of the x86-64 vector kernels that this
// machine's CPU runs, by the same test as the program's choice, so that the
// tests of the program force each of them.
#include <stdio.h>

#include "kernels/x86/cpu_features.h"

int main() {
  const CpuFeatures f = readCpuFeatures();
  if (f.ssse3 && f.popcnt) printf("ssse3;");
  if (f.avx2 && f.popcnt) printf("avx2;");
  return 0;
}
