// What the pieces of the web host share among themselves; nothing above
// src/platform includes this.  The web host runs the program inside a
// WebAssembly module: the page's JavaScript hands it the current directory,
// the command tail and the answers, calls webRun, and takes the screen and
// the directory back when the run has ended through the imported endRun.
// Beside the adapter (host_adapter.h) it keeps only what the page's side
// needs: the module's memory blocks and the page's clock.
#ifndef MIRZEL_PLATFORM_WEB_WEB_HOST_H
#define MIRZEL_PLATFORM_WEB_WEB_HOST_H

#include <stddef.h>
#include <stdint.h>

#include "platform/shared/host_adapter.h"

// A function of the module's JavaScript face.
#define WEB_EXPORT(name) extern "C" __attribute__((export_name(#name), visibility("default")))
// A function that the JavaScript face provides.
#define WEB_IMPORT(name) extern "C" __attribute__((import_module("env"), import_name(#name)))

namespace web_host {

// --- memory.cpp: the module's memory above its own data ---------------------
// Blocks that live until the next run; 16-byte aligned; nullptr when the
// memory cannot grow so far.
uint8_t* allocate(uint32_t size);
// Gives `block` (of `capacity` bytes) room for `needed` bytes: in place when
// it is the last block, else by a copy into a new block.  False, the block
// unchanged, when the memory cannot grow so far.
bool enlarge(uint8_t*& block, uint32_t& capacity, uint32_t length, uint32_t needed);

// --- dates.cpp: the page's clock and time zone ---------------------------------
// Seconds since 1970 as the page's local time, and back (false when the
// local time names no instant).
host::LocalTime localTimeOf(double seconds);
bool secondsOf(const host::LocalTime& time, double& seconds);
// The page's clock, in whole seconds since 1970.
double now();

}  // namespace web_host

#endif
