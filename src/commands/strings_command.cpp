// mirzel --strings FILE: the strings of a file as `strings` finds them, or
// of the original that a text form stands for, each with its offset, its
// length, the spare bytes after it and its text.
#include <stdio.h>

#include "commands/command_messages.h"
#include "commands/command_table.h"
#include "commands/command_text.h"

namespace commands {

uint8_t stringsCommand(const CommandArguments& a) {
  const char* name = a.names[0];
  Form form;
  const FormRead read = readForm(name, form);
  if (read == FormRead::kUnreadable) return 1;
  const uint8_t* bytes = form.file.bytes;
  uint32_t length = static_cast<uint32_t>(form.file.length);
  uint8_t status = 0;
  if (read == FormRead::kRead) {
    if (form.original == nullptr) {
      fail(kFormFailsMessage, name, name);
      return 1;
    }
    bytes = form.original;
    length = form.originalLength;
  }
  EditString s;
  for (uint32_t from = 0; editNextString(bytes, length, from, &s); from = s.offset + s.length) {
    EditRoom room;
    uint32_t spare = 0;
    if (editRoom(bytes, length, s.offset + s.length - 1, &room)) spare = room.spare;
    char offset[16];
    snprintf(offset, sizeof offset, "%X", s.offset);
    Line text, line;
    clear(text), clear(line);
    addBytes(text, bytes + s.offset, s.length, s.length);
    add(line, kStringLine, offset, grouped(s.length).text, grouped(spare).text, text.text);
    writeOutput(line);
  }
  if (read == FormRead::kRead && form.check.answer == kEditCheckStops) {
    fail(kStringsStopLine, name, form.check.body.line, form.check.body.column);
    status = 1;
  }
  return status;
}

}  // namespace commands
