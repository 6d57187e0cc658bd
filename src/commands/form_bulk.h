// The decoder's bulk kernels lent to the editing room: a form decoded in
// memory by the kernel that the decoder itself would run, through the work
// buffer's blocks as the decoder passes them.
#ifndef MIRZEL_COMMANDS_FORM_BULK_H
#define MIRZEL_COMMANDS_FORM_BULK_H

#include <stddef.h>
#include <stdint.h>

#include "editing/editing.h"

namespace commands {

// editCheckDecode with the kernel that decoding the form would choose (none
// where the decoder would run its named states alone).
size_t checkAndDecode(const uint8_t* form, size_t length, EditCheck* check, uint8_t* out,
                      size_t capacity);

}  // namespace commands

#endif
