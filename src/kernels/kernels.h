// The converters' bulk kernels and the one choice among them, shared by
// every host that chooses at run time (the POSIX host, the in-memory host,
// the Windows host).  A kernel is one instruction set: forcing one forces
// the encoder's and the decoder's kernel of that set together.  The
// contracts that the kernels keep are textform/encode_bulk.h and
// textform/decode_bulk.h; the vector kernels live in a folder per target
// processor (x86/), which the build picks (cmake/sources.cmake), and whose
// table (arch.h) names them.
#ifndef MIRZEL_KERNELS_KERNELS_H
#define MIRZEL_KERNELS_KERNELS_H

#include <stdint.h>

// The kernels of the build: these two, then the vector kernels of the
// target processor's folder in the order of its table.
enum Kernel : uint8_t {
  kKernelNamed,     // no bulk kernel: the element table and the named states alone
  kKernelPortable,  // the word-at-a-time kernels of textform/, any CPU
};

// How many kernels the build has, and a kernel's name ("named",
// "portable", then the folder's: "ssse3", "avx2" on x86-64): the names that
// the tests, the benchmarks, the build's probe and a test build's
// MIRZEL_TEST_KERNEL use.
uint8_t kernelCount();
const char* kernelName(Kernel kernel);

// The kernel of a name; false for a name that is none.
bool kernelOfName(const char* name, Kernel& kernel);

// Whether this build has the kernel and this CPU runs it.  The CPU's
// features are read once, at the first question.
bool kernelRuns(Kernel kernel);

// The fastest kernel that runs here.
Kernel fastestKernel();

// The runs that follow use this kernel for both converters; false (and no
// change) where it does not run here.
bool forceKernel(Kernel kernel);

// The runs that follow use the fastest kernel again.
void unforceKernel();

// In a test build of the program only (never in the shipped one, whose
// configuration is its command line alone): forces the kernel that the
// environment's MIRZEL_TEST_KERNEL names.  An unknown name, or a kernel that
// does not run here, ends the process with a message and exit code 125.
void forceKernelOfTestEnvironment();

#endif
