// The entry of the Linux and the Windows host: the shared host's run.  The
// test build (MIRZEL_TEST_BUILD, defined for this file alone) first takes
// the converters' kernel from its environment (MIRZEL_TEST_KERNEL); the
// shipped program's configuration is its command line alone.
#include "platform/shared/shared_host.h"

#ifdef MIRZEL_TEST_BUILD
#include "kernels/kernels.h"
static void (*const kBeforeRun)() = forceKernelOfTestEnvironment;
#else
static void (*const kBeforeRun)() = nullptr;
#endif

int main(int argc, char** argv) { shared_host::runHost(argc, argv, kBeforeRun); }
