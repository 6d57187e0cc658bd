// The entry of the POSIX host: the host gets ready, then the program runs.
#include "frame/driver.h"
#include "posix_host.h"

int main(int argc, char** argv) {
  posix_host::openStandardStreams();
  posix_host::rememberArguments(argc, argv);
  posix_host::installSignalHandlers();
  runMirzel();
}
