// The build's probe, linked with the one choice (choice.cpp) and the target
// processor's folder: prints the names of the kernels that run here, then on
// a second line those of the build that this CPU does not run (each name
// followed by a blank), so that the
// tests of the program force each kernel that runs and say of each other one
// that it was not run.
#include <stdio.h>

#include "kernels/kernels.h"
#include "work_access.h"

// The kernels are linked, never run: the host's work buffer is a stand-in.
uint8_t workBufferMemory[1];

int main() {
  for (int pass = 0; pass < 2; ++pass) {
    for (uint8_t k = 0; k < kernelCount(); ++k) {
      const Kernel kernel = static_cast<Kernel>(k);
      if (kernelRuns(kernel) == (pass == 0)) printf("%s ", kernelName(kernel));
    }
    printf("\n");
  }
  return 0;
}
