// The entry of the Windows host: the shared host's run.  The test build
// (MIRZEL_TEST_BUILD) first takes the converters' kernel from its
// environment, as the Linux host's does.
#include "platform/shared/host_entry.h"

int main(int argc, char** argv) { shared_host::runHost(argc, argv, kBeforeRun); }
