// What the pieces of the web host share among themselves; nothing above
// src/platform includes this.  The web host runs the program inside a
// WebAssembly module: the page's JavaScript hands it the current directory,
// the command tail and the answers, calls webRun, and takes the screen and
// the directory back when the run has ended through the imported endRun.
#ifndef MIRZEL_PLATFORM_WEB_WEB_HOST_H
#define MIRZEL_PLATFORM_WEB_WEB_HOST_H

#include <stddef.h>
#include <stdint.h>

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

// --- files.cpp ----------------------------------------------------------------
// Whether the directory holds a file that the DOS name finds.
bool hasFileForDosName(const char* dosName);

// --- dates.cpp: DOS date and time words in the page's local time ---------------
void packDateTime(double seconds, uint16_t& date, uint16_t& time);
// False when the words name no local time.
bool unpackDateTime(uint16_t date, uint16_t time, double& seconds);
// The page's clock, in whole seconds since 1970.
double now();

// --- screen.cpp ----------------------------------------------------------------
// Sends out the positioned rows and all that is buffered for the screen.
void flushScreen();

// --- process.cpp ---------------------------------------------------------------
[[noreturn]] void endRun(int exitCode);

}  // namespace web_host

#endif
