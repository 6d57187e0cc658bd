// The entry of the POSIX host: the host gets ready, reads what only its
// users type (--help, --version, a name without F), then the program runs.
// The test build (MIRZEL_TEST_BUILD) first takes the converters' kernel
// from its environment; the shipped program's configuration is its command
// line alone.
#include <limits.h>
#include <sys/stat.h>

#include "frame/driver.h"
#include "posix_host.h"
#include "platform/shared/host_arguments.h"
#include "patch/crc32.h"
#ifdef MIRZEL_TEST_BUILD
#include "kernels/kernels.h"
#endif

namespace {

bool findsRegularFile(const char* name) {
  char path[PATH_MAX];
  uint16_t error;
  if (!posix_host::hostPath(name, posix_host::FinalName::kMustExist, path, sizeof path, error)) {
    return false;
  }
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef MIRZEL_TEST_BUILD
  forceKernelOfTestEnvironment();
#endif
  // the patches' CRC32 through the kernel of the kernels chosen above
  crc32UseKernel(chooseCrc32Kernel());
  posix_host::openStandardStreams();
  posix_host::installSignalHandlers();
  int count = argc - 1;
  host_arguments::settleArguments(count, argv + 1, findsRegularFile);
  posix_host::rememberArguments(count + 1, argv);
  runMirzel();
}
