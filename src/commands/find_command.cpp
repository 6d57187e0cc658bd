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
  for (size_t at = kEditHeaderSize;
       editFind(form.file.bytes, form.file.length, &form.check.header, text, textLength, at, &match);
       ++found) {
    uint32_t line, column;
    editLineColumn(form.file.bytes, form.file.length, match.start, &line, &column);
    Line shown;
    clear(shown);
    add(shown, kFoundLine, byteText(match.offset).text, line, column);
    writeOutput(shown);
    // the next place begins with a later element
    EditElement e;
    EditBodyError error;
    editElementAt(form.file.bytes, form.file.length, &form.check.header, match.start, &e, &error);
    at = match.start + e.size;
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
