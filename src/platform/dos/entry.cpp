// MIRZEL.EXE's entry from the tiny-model start (crt0.cpp).
#include "frame/driver.h"

extern "C" [[noreturn]] void tinyModelEntry() { runMirzel(); }
