// mirzel --find FORM TEXT: every place where the bytes of TEXT stand in the
// original that FORM stands for, with its line and column in the form.
#include "commands/command_messages.h"
#include "commands/command_table.h"
#include "commands/command_text.h"

namespace commands {

uint8_t findCommand(const CommandArguments& a) {
  const char* name = a.names[0];
  Form form;
  const FormRead read = readForm(name, form);
  if (read == FormRead::kUnreadable) return 1;
  if (read == FormRead::kNoHeaderLine || form.original == nullptr) {
    fail(read == FormRead::kNoHeaderLine ? kNotTextFormMessage : kFormFailsMessage, name, name);
    return 1;
  }
  const uint8_t* text = a.texts[0];
  const size_t textLength = a.textLengths[0];
  EditMatch match;
  uint32_t found = 0;
  size_t at = kEditHeaderSize;
  uint32_t offset = 0;
  size_t counted = 0, lineStart = 0;
  uint32_t line = 1;
  for (; editFindFrom(form.file.bytes, form.file.length, &form.check.header, text, textLength, at, offset,
                      &match);
       ++found) {
    // lines counted on from the place before, not from the start each time
    for (; counted < match.start; ++counted) {
      if (form.file.bytes[counted] == '\n') ++line, lineStart = counted + 1;
    }
    const uint32_t column = static_cast<uint32_t>(match.start - lineStart + 1);
    Line shown;
    clear(shown);
    add(shown, kFoundLine, byteText(match.offset).text, line, column);
    writeOutput(shown);
    // the next place begins with a later element
    EditElement e;
    EditBodyError error;
    editElementAt(form.file.bytes, form.file.length, &form.check.header, match.start, &e, &error);
    at = match.start + e.size;
    offset = match.offset + 1;
  }
  if (found == 0) {
    Line shown;
    clear(shown);
    addBytes(shown, text, textLength, textLength);
    fail(kNotFoundMessage, name, shown.text);
    return 1;
  }
  return 0;
}

}  // namespace commands
