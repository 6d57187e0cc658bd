// The program driver: start-up, option parsing, the end-of-options checks,
// the open and probe of the named file, and the hand-over to a converter.
#ifndef MIRZEL_FRAME_DRIVER_H
#define MIRZEL_FRAME_DRIVER_H

// Runs the whole program; every run ends inside, through one of the exits.
// A host's entry point calls this once, after the host itself is ready.
[[noreturn]] void runMirzel();

#endif
