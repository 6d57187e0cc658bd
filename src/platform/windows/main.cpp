// The entry of the Windows host: the host gets ready, then the program runs.
#include "frame/driver.h"
#include "windows_host.h"

int main() {
  windows_host::findStandardHandles();
  runMirzel();
}
