// The entry of the POSIX host: the host gets ready, then the program runs.
#include "frame/driver.h"
#include "posix_host.h"

int main(int argc, char** argv) {
  posix_host::rememberArguments(argc, argv);
  posix_host::openTerminal();
  posix_host::installSignalHandlers();
  posix_host::enterKeyMode(true);
  runMirzel();
}
