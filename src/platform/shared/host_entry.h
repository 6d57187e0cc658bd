// What a host's main() includes: the shared host's run, and what the test
// build (MIRZEL_TEST_BUILD, defined for main.cpp alone) does before it: the
// converters' kernel taken from the environment (MIRZEL_TEST_KERNEL).
#ifndef MIRZEL_PLATFORM_SHARED_HOST_ENTRY_H
#define MIRZEL_PLATFORM_SHARED_HOST_ENTRY_H

#include "platform/shared/shared_host.h"

#ifdef MIRZEL_TEST_BUILD
#include "kernels/kernels.h"
static void (*const kBeforeRun)() = forceKernelOfTestEnvironment;
#else
static void (*const kBeforeRun)() = nullptr;
#endif

#endif
