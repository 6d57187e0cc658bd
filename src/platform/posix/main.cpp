// The entry of the POSIX host: the host gets ready, then the program runs.
// The test build (MIRZEL_TEST_BUILD) first takes the converters' kernel
// from its environment; the shipped program's configuration is its command
// line alone.
#include "frame/driver.h"
#include "posix_host.h"
#ifdef MIRZEL_TEST_BUILD
#include "kernels/kernels.h"
#endif

int main(int argc, char** argv) {
#ifdef MIRZEL_TEST_BUILD
  forceKernelOfTestEnvironment();
#endif
  posix_host::openStandardStreams();
  posix_host::rememberArguments(argc, argv);
  posix_host::installSignalHandlers();
  runMirzel();
}
