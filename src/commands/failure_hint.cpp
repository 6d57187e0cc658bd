// The line that follows a failure of the conversion back (the decoder
// stops, or the length differs) and the refusal to make a text form of a
// text form behind a byte order mark: the damage an editor did and the
// command that undoes it, or the length and the command that shows where.
// The screen stays as it was; the line goes to standard error.
#include "commands/command_messages.h"
#include "commands/command_text.h"
#include "commands/commands.h"
#include "cmdline/options.h"
#include "frame/exits.h"
#include "textform/textform_messages.h"

namespace commands {
namespace {

// The failures that a hint follows.
bool isHinted(const char* message) {
  return message == kLengthMessage || message == kUnknownCodeMessage ||
         message == kMissingAfterCaratMessage || message == kMissingAfterPlusMessage ||
         message == kMissingAfterHashMessage || message == kMissingLineFeedMessage ||
         message == kSameFileMessage;
}

bool behindByteOrderMark(const command_host::FileRead& file) {
  static const uint8_t kStart[] = {0xEF, 0xBB, 0xBF, 'm', 'i', 'r', 'z', 'e', 'l'};
  if (file.length < sizeof kStart) return false;
  for (size_t i = 0; i < sizeof kStart; ++i) {
    if (file.bytes[i] != kStart[i]) return false;
  }
  return true;
}

}  // namespace

void hintAfterFailure() {
  if (failureMessage == nullptr || !isHinted(failureMessage)) return;
  const char* name = fileName.typedName;
  command_host::FileRead file;
  uint16_t error;
  if (name[0] == 0 || !command_host::readFile(name, kMostFileBytes, file, error)) return;
  // the encoder refuses every file that is its own text file: only a text
  // form behind a byte order mark is hinted at
  if (failureMessage == kSameFileMessage && !behindByteOrderMark(file)) return;
  const size_t capacity = editRepairCapacity(file.length);
  uint8_t* out = command_host::memory(capacity);
  if (out == nullptr) return;
  EditRepair repair;
  editRepair(file.bytes, file.length, out, capacity, &repair);
  Line line, damage;
  clear(line), clear(damage);
  // damage is named only where --repair can undo it: otherwise the length
  if (repair.answer == kEditRepairMade) {
    addDamage(damage, repair, false);
    add(line, kRepairHint, name, damage.text, name);
  } else {
    EditCheck check;
    editCheck(file.bytes, file.length, &check);
    if (check.answer == kEditCheckMismatch) {
      const int64_t d = check.difference;
      const uint64_t size = static_cast<uint64_t>(d < 0 ? -d : d);
      add(line, kLengthHint, grouped(check.body.length).text, plural(check.body.length),
          grouped(size).text, d > 0 ? "more" : "fewer", name);
    } else {
      return;
    }
  }
  writeError(line);
}

}  // namespace commands
