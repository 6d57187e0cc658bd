#include "host_messages.h"

const char kVersionLineStart[] = "mirzel ";
// The program's version, as the project's CMakeLists.txt and
// packaging/changelog give it (the configure checks that they agree).
const char kProgramVersion[] = "1.0";
// The text form's version is the one its header line carries after "mirzel".
const char kVersionLineEnd[] = " (text form 0000)\r\n";

const char kNoFHintStart[] = "mirzel: to convert ";
const char kNoFHintMiddle[] = ", give its name after F: mirzel F";
const char kNoFHintEnd[] = "\r\n";
