// The entry of the POSIX host: the shared host's run.  The test build
// (MIRZEL_TEST_BUILD) first takes the converters' kernel from its
// environment; the shipped program's configuration is its command line alone.
#include "platform/shared/host_entry.h"

int main(int argc, char** argv) { shared_host::runHost(argc, argv, kBeforeRun); }
