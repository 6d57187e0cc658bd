/*
 * Replaces a file through the host and reports the outcome: the caller's `done` lines and the
 * backup's name on success, one message on standard error on a refusal. replaceFile is
 * replaceFileDated without a stamp.
 */
#include "commands/in_place.h"

#include "commands/command_messages.h"
#include "commands/command_text.h"

namespace commands {

bool replaceFile(const char* name, const command_host::FileRead& file, const uint8_t* bytes,
                 size_t length, const Line* done, int count) {
  return replaceFileDated(name, file, bytes, length, nullptr, done, count);
}

bool replaceFileDated(const char* name, const command_host::FileRead& file, const uint8_t* bytes,
                      size_t length, const command_host::DosStamp* stamp, const Line* done,
                      int count) {
  // Static, so each call overwrites the last result; its backupName is used on success and when
  // the backup's name is taken.
  static command_host::ReplaceResult result;
  if (command_host::replaceInPlace(name, file, bytes, length, stamp, result)) {
    for (int i = 0; i < count; ++i) writeOutput(done[i]);
    Line line;
    clear(line);
    add(line, kBackupLine, result.backupName);
    writeOutput(line);
    return true;
  }
  switch (result.refusal) {
    case command_host::ReplaceRefusal::kBackupTaken:
      fail(kBackupTakenMessage, result.backupName);
      break;
    case command_host::ReplaceRefusal::kChanged:
      fail(kChangedMessage, name);
      break;
    case command_host::ReplaceRefusal::kFailed:
    // kNone has no wording of its own and is reported like kFailed, with the error code's text.
    case command_host::ReplaceRefusal::kNone:
      fail(kNotReplacedMessage, name, errorText(result.error).text);
      break;
  }
  return false;
}

}  // namespace commands
