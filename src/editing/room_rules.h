// The string rules that replacing shares with the room (room.cpp); not part
// of the room's face.
#ifndef MIRZEL_EDITING_ROOM_RULES_H
#define MIRZEL_EDITING_ROOM_RULES_H

#include "editing/editing.h"

struct StringEnd {
  uint32_t end;  // the terminator's first byte, or the byte that ends the string
  EditTerminator terminator;
};

// The end of the string whose bytes go on at index j.
StringEnd editStringEnd(const uint8_t* bytes, uint32_t n, uint32_t j);
uint32_t terminatorSize(EditTerminator t);
// The spare bytes from index i on.
uint32_t editSpare(const uint8_t* bytes, uint32_t n, uint32_t i);

#endif
