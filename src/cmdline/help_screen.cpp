// The help box, 20 lines of 74 characters; no CR LF after its bottom border.
#include "cmdline/help.h"

#include "frame/box_characters.h"
#include "frame/exits.h"

namespace {

// Border macros and text join into one literal at compile time, so the pieces must stay string
// literals and macros. Each text row needs exactly 72 characters between its two CP_V borders to
// make 74; an escaped quote takes two places in the source but one on the screen, so rows with
// quotes look too wide here. The top and bottom rows reach 74 with CP_H5 counted as five, so a
// changed word there needs its CP_H run adjusted. In the ++250 row, 250 - 128 = 122 and 255 - 128
// = 127 give the codes shown after "^+".
const char kHelpBox[] =
    CP_TL CP_H5 CP_H "MIRZEL" CP_H "help" CP_H "list" CP_H5 CP_H CP_H CP_H CP_H "changes" CP_H "software" CP_H "etc" CP_H "to" CP_H ".text" CP_H "file" CP_H5 CP_H CP_H CP_TR "\r\n"
    CP_V "  Have you ever wanted to correct that spelling error in your software  " CP_V "\r\n"
    CP_V "but was hesitant about using DEBUG.COM?  Why not modify it with your    " CP_V "\r\n"
    CP_V "favorite editor?  This program has no memory resident mode.             " CP_V "\r\n"
    CP_V "MIRZEL Fc;/file.exe<ntr>       read \"c:/file.exe\", make text \"file.FFF\" " CP_V "\r\n"
    CP_V "                               chr(0)-chr(13)->\"^@\"-\"^M\" only. \"^\"->\"^2\"" CP_V "\r\n"
    CP_V "MIRZEL Ffile.a + ^^31<ntr>     extended codes->\"^+chr(128)\"-\"^+chr(255)\"" CP_V "\r\n"
    CP_V "                               default ignore. chr(0)-chr(31)->\"^@\"-\"^_\"" CP_V "\r\n"
    CP_V "MIRZEL Ffile.com Etxt<ntr>     use file extension \".txt\", not \".FFF\".   " CP_V "\r\n"
    CP_V "MIRZEL Ffile.exe ^#<ntr>       instead of \"^@\",\"^A\" etc, use \"#@\",\"#A\". " CP_V "\r\n"
    CP_V "MIRZEL Ffile.drv +<ntr>        chr(128)-chr(255) to ^+chr(0)-^+chr(127)." CP_V "\r\n"
    CP_V "MIRZEL Ffile.sys +!<ntr>       \"^+chr(0)\" etc to \"^!chr(0)\" etc.        " CP_V "\r\n"
    CP_V "MIRZEL Ffile.    ++250<ntr>    chr(250)-chr(255) to ^+chr(122)-^+(127)  " CP_V "\r\n"
    CP_V "MIRZEL Ffile.z   L50<ntr>      a new line every 50 chrs (default 72).   " CP_V "\r\n"
    CP_V "  If the file read was a FFF text file made by this, it is changed back." CP_V "\r\n"
    CP_V "  Only use overwrite to change .FFF text file, fill w/spaces.  Text ends" CP_V "\r\n"
    CP_V "in dollar sign or null \"^@\".  Replace \"^A\" by \"x\" or \"^#C\" by \"Z\"/\"^X\"  " CP_V "\r\n"
    CP_V "are ok because all represent one character in the original software.    " CP_V "\r\n"
    CP_V "See documents and MIRZELDC.TXT for detail, or type above without values." CP_V "\r\n"
    CP_BL "v1.0" CP_H "no" CP_H "edition" CP_H "the" CP_H "MIRZEL" CP_H "project" CP_H CP_H CP_H
    "no" CP_H "postal" CP_H "address" CP_H CP_H CP_H "no" CP_H "firm" CP_H5 CP_H CP_H CP_H CP_BR;

}  // namespace

// The header declares this [[noreturn]], so exitWithMessage must end the program itself; coming
// back from it would be undefined behaviour.
void showHelpScreen() { exitWithMessage(kHelpBox); }
