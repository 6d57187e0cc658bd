// The entry of the Windows host: the host gets ready, reads what only its
// users type (--help, --version, a name without F), then the program runs.
// The test build (MIRZEL_TEST_BUILD) first takes the converters' kernel
// from its environment, as the Linux host's does.
#include "frame/driver.h"
#include "platform/shared/host_arguments.h"
#include "windows_host.h"
#include "patch/crc32.h"
#ifdef MIRZEL_TEST_BUILD
#include "kernels/kernels.h"
#endif

namespace {

// A DOS name is a Windows path here: it is looked up as the file services
// look it up.
bool findsRegularFile(const char* name) {
  wchar_t path[windows_host::kPathUnits];
  uint16_t error;
  if (!windows_host::windowsPath(name, path, error)) return false;
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

int main() {
#ifdef MIRZEL_TEST_BUILD
  forceKernelOfTestEnvironment();
#endif
  // the patches' CRC32 through the kernel of the kernels chosen above
  crc32UseKernel(chooseCrc32Kernel());
  windows_host::findStandardHandles();
  if (windows_host::readArguments()) {
    host_arguments::settleArguments(windows_host::argumentCountRef(), windows_host::argumentList(),
                                    findsRegularFile);
  }
  runMirzel();
}
