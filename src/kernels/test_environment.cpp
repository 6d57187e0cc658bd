// The kernel that a test build of the program runs with: MIRZEL_TEST_KERNEL
// names it.  Linked into the test builds only.
#include <stdio.h>
#include <stdlib.h>

#include "kernels/kernels.h"

void forceKernelOfTestEnvironment() {
  const char* name = getenv("MIRZEL_TEST_KERNEL");
  if (name == nullptr || *name == 0) return;
  Kernel kernel;
  if (!kernelOfName(name, kernel)) {
    fprintf(stderr, "MIRZEL_TEST_KERNEL: no kernel is named %s\n", name);
    exit(125);
  }
  if (!forceKernel(kernel)) {
    fprintf(stderr, "MIRZEL_TEST_KERNEL: %s does not run on this CPU\n", name);
    exit(125);
  }
}
