// The double-line box characters of code page 437, as string pieces.  Each is
// a literal of its own, so a following character can never extend the escape.
#ifndef MIRZEL_FRAME_BOX_CHARACTERS_H
#define MIRZEL_FRAME_BOX_CHARACTERS_H

#define CP_TL "\xC9"  // top left corner
#define CP_H "\xCD"   // horizontal line
#define CP_TR "\xBB"  // top right corner
#define CP_V "\xBA"   // vertical line
#define CP_BL "\xC8"  // bottom left corner
#define CP_BR "\xBC"  // bottom right corner

#define CP_H5 CP_H CP_H CP_H CP_H CP_H
#define CP_H10 CP_H5 CP_H5

#endif
