// mirzel --repair FORM: undoes the damage that an editor did, checks that
// the repaired form decodes to the recorded length, and replaces FORM with
// it (FORM.BAK keeps the form as it was).
#include "commands/command_messages.h"
#include "commands/command_table.h"
#include "commands/command_text.h"
#include "commands/in_place.h"

namespace commands {

uint8_t repairCommand(const CommandArguments& a) {
  const char* name = a.names[0];
  command_host::FileRead file;
  if (!readWhole(name, file)) return 1;
  const size_t capacity = editRepairCapacity(file.length);
  uint8_t* out = command_host::memory(capacity);
  if (out == nullptr) {
    fail(kFileErrorMessage, name, errorText(8).text);
    return 1;
  }
  EditRepair repair;
  editRepair(file.bytes, file.length, out, capacity, &repair);
  Line damage, reason;
  clear(damage), clear(reason);
  addDamage(damage, repair, false);
  switch (repair.answer) {
    case kEditRepairNotNeeded:
      fail(kNothingToRepairMessage, name);
      return 0;
    case kEditRepairUnknown:
    case kEditRepairOutTooSmall:
      fail(kNoKnownDamageMessage, name, name);
      return 1;
    case kEditRepairRefused:
      addReason(reason, repair);
      fail(kNotRepairedMessage, name, damage.text, reason.text);
      return 1;
    case kEditRepairMade:
      break;
  }
  EditCheck check;
  editCheck(out, repair.length, &check);
  Line line;
  clear(line);
  add(line, kRepairedMessage, name, damage.text, grouped(check.body.length).text,
      plural(check.body.length));
  return replaceFile(name, file, out, repair.length, &line, 1) ? 0 : 1;
}

}  // namespace commands
