// DosErrorMessages: the message for each DOS error code.
#include "frame/exits.h"

namespace {

// Turns a DOS error code into text ready to print, for reportDosError to pass on. The code itself
// is the table's index, so the entries must stay in code order without gaps. The result is a
// static string and never null, so a caller neither tests nor frees it.
const char kSomeErrorMessage[] = "Some error caused abortion.\r\n";

// Indexed by the error code; a null entry (code 14) and every code past the
// end get kSomeErrorMessage.
const char* const DosErrorMessages[] = {
    /* 0 */ "There is not enough space on the diskette.\r\n",
    /* 1 */ "Program error.  Bad function number.\r\n",
    /* 2 */ "The file cannot be found.\r\n",
    /* 3 */ "The subdirectory path specified does not exist.\r\n",
    /* 4 */ "Not enough handle available:  Set FILES=20.\r\n",
    /* 5 */ "No access allowed.\r\n",
    /* 6 */ "Program error.  Incorrect handle specified.\r\n",
    /* 7 */ "Memory control block is destroyed.\r\n"
            "Reboot As Soon As Possible (ASAP).\r\n",
    /* 8 */ "There is not enough free system memory.\r\n",
    /* 9 */ "Program error.  Bad memory block address specified.\r\n",
    /* 10 */ "Program error.  Bad environment specified.\r\n",
    /* 11 */ "Program error.  Bad format specified.\r\n",
    /* 12 */ "Program error.  Bad access code used.\r\n",
    /* 13 */ "Program error.  Bad data used.\r\n",
    /* 14 */ nullptr,
    /* 15 */ "The specified drive does not exist.\r\n",
    /* 16 */ "The current directory was removed.\r\n",
    /* 17 */ "This device is not the same as before.\r\n",
};

// Follows the table's size by itself; with 18 entries the last code covered is 17.
const uint16_t kMessageCount = sizeof(DosErrorMessages) / sizeof(DosErrorMessages[0]);

}  // namespace

const char* dosErrorMessage(uint16_t code) {
  // The range test must come first, as it guards the table read: 18 fails it, while 14 passes and
  // is caught by the null test.
  if (code < kMessageCount && DosErrorMessages[code] != nullptr) return DosErrorMessages[code];
  return kSomeErrorMessage;
}
