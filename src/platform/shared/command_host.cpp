// The commands' host over the adapter: a file replaced in place, a new file
// put at its name, what is at a name, the lines on the standard streams and
// the commands' memory, the same sequence on every host.
#include "commands/command_host.h"

#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

using command_host::NameKind;

// The path that the adapter's calls take for the file that `name` (as
// typed) names.
bool pathOf(const char* name, bool mayBeNew, char* path, uint16_t& error) {
  char dosName[host::kCommandPath];
  shared_host::dosNameOf(name, dosName, sizeof dosName);
  return host::commandPath(dosName, mayBeNew, path, error);
}

// `text`, then `suffix`, into `out` of `size` bytes, cut to fit.
void joinText(const char* text, const char* suffix, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = text; *p != 0 && n + 1 < size; ++p) out[n++] = *p;
  for (const char* p = suffix; *p != 0 && n + 1 < size; ++p) out[n++] = *p;
  out[n] = 0;
}

bool failed(command_host::ReplaceResult& result, uint16_t error) {
  result.refusal = command_host::ReplaceRefusal::kFailed;
  result.error = error;
  return false;
}

// A file at `path` that holds something (or anything but a file).
bool takenAt(const char* path) {
  uint64_t length = 0;
  const NameKind kind = host::entryAt(path, length);
  return kind != NameKind::kNothing && !(kind == NameKind::kFile && length == 0);
}

// `bytes` into the temporary file `handle`, with its mode (and a stamp),
// flushed and closed: the first step that fails gives `error`.
bool writeTemporary(host::SystemHandle handle, uint32_t mode, const host::ReplacedFile* replaced,
                    const uint8_t* bytes, size_t length, const command_host::DosStamp* stamp,
                    uint16_t& error) {
  bool ok = host::writeWhole(handle, bytes, length, error) &&
            host::giveMode(handle, mode, replaced, error);
  if (ok && stamp != nullptr) ok = host::setDosStamp(handle, stamp->date, stamp->time, error);
  ok = ok && host::flushFile(handle, error);
  uint16_t closeError = 0;
  if (!host::closeFile(handle, closeError) && ok) ok = false, error = closeError;
  return ok;
}

// The commands' blocks live until the process ends, held here so that the
// sanitizer build's leak check sees them held rather than lost.
void* heldBlocks[256];

void hold(void* block, void* in_place_of) {
  for (void*& held : heldBlocks) {
    if (held == in_place_of) {
      held = block;
      return;
    }
  }
}

// The longest line written on a standard stream, its end included.
const size_t kLongestLine = 16384;

void writeLine(bool toError, const char* text) {
  shared_host::flushScreen();
  static char line[kLongestLine];
  size_t n = 0;
  for (const char* p = text; *p != 0 && n + 2 < sizeof line; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    line[n++] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  line[n++] = '\n';
  host::writeStandardLine(toError, line, n);
}

}  // namespace

void command_host::releaseFile(FileRead& file) {
  hold(nullptr, file.bytes);
  host::releaseMemory(file.bytes);
  file.bytes = nullptr;
  file.length = 0;
}

bool command_host::fileIsThere(const char* name) {
  char dosName[host::kCommandPath];
  shared_host::dosNameOf(name, dosName, sizeof dosName);
  return host::findsRegularFile(dosName);
}

uint8_t* command_host::memory(size_t size) {
  uint8_t* bytes = host::commandMemory(size + 1);
  if (bytes != nullptr) hold(bytes, nullptr);
  return bytes;
}

void command_host::writeOutput(const char* text) { writeLine(false, text); }
void command_host::writeError(const char* text) { writeLine(true, text); }

bool command_host::replaceInPlace(const char* name, const FileRead& file, const uint8_t* bytes,
                                  size_t length, const DosStamp* stamp, ReplaceResult& result) {
  result.refusal = ReplaceRefusal::kNone;
  result.error = 0;
  result.backupName[0] = 0;
  char path[host::kCommandPath];
  if (!pathOf(name, false, path, result.error)) {
    result.refusal = ReplaceRefusal::kFailed;
    return false;
  }
  joinText(host::shownName(name, path), ".BAK", result.backupName, sizeof result.backupName);
  host::ReplacedFile now;
  if (!host::replacedFileAt(path, now, result.error)) return failed(result, result.error);
  if (now.kind != NameKind::kFile || now.readOnly) {
    return failed(result, kAccessDenied);  // never through a link, never a read-only file
  }
  for (int i = 0; i < 4; ++i) {
    if (now.identity[i] != file.identity[i]) {
      result.refusal = ReplaceRefusal::kChanged;
      return false;
    }
  }
  // the backup: a second name of the file, or a copy where the file system
  // makes no hard link; never over a file
  char backup[host::kCommandPath + host::kNameBeside];
  joinText(path, ".BAK", backup, sizeof backup);
  host::NewName made = host::linkNew(path, backup, result.error);
  if (made == host::NewName::kImpossible) {
    made = host::copyNew(path, backup, file.bytes, file.length, now, result.error);
  }
  if (made == host::NewName::kTaken) {
    result.refusal = ReplaceRefusal::kBackupTaken;
    return false;
  }
  if (made != host::NewName::kMade) return failed(result, result.error);
  // the new bytes under a name of their own in the same directory, renamed
  // over the file once they are on the disk
  char temporary[host::kCommandPath + host::kNameBeside];
  host::SystemHandle handle;
  uint32_t mode;
  if (!host::createBeside(path, &now, temporary, handle, mode, result.error)) {
    return failed(result, result.error);
  }
  if (!writeTemporary(handle, mode, &now, bytes, length, stamp, result.error) ||
      !host::renameOver(temporary, path, result.error)) {
    host::removeFile(temporary);
    return failed(result, result.error);
  }
  // the rename itself to the disk
  host::flushDirectoryOf(path);
  return true;
}

command_host::NameKind command_host::nameKind(const char* name) {
  char path[host::kCommandPath];
  uint16_t error;
  uint64_t length;
  if (!pathOf(name, false, path, error)) return NameKind::kNothing;
  return host::entryAt(path, length);
}

bool command_host::writeNewFile(const char* name, const uint8_t* bytes, size_t length, bool& taken,
                                char* shownName, size_t shownSize, uint16_t& error) {
  taken = false;
  char path[host::kCommandPath];
  if (!pathOf(name, true, path, error)) return false;
  joinText(host::shownName(name, path), "", shownName, shownSize);
  if (takenAt(path)) {
    taken = true;
    return false;
  }
  // the bytes under a name of their own in the same directory, flushed
  char temporary[host::kCommandPath + host::kNameBeside];
  host::SystemHandle handle;
  uint32_t mode;
  if (!host::createBeside(path, nullptr, temporary, handle, mode, error)) return false;
  bool ok = writeTemporary(handle, mode, nullptr, bytes, length, nullptr, error);
  // put at the name, never over a file that has taken it meanwhile
  if (ok) {
    const host::NewName placed = host::placeNew(temporary, path, error);
    ok = placed == host::NewName::kMade;
    if (placed == host::NewName::kTaken) {
      if (takenAt(path)) {
        taken = true;
      } else {
        ok = host::renameOver(temporary, path, error);  // the empty file at the name is replaced
      }
    }
  }
  if (!ok) {
    host::removeFile(temporary);
    return false;
  }
  host::flushDirectoryOf(path);
  return true;
}

void command_host::leftTemporaries(const char* name, void (*found)(const char* temporary)) {
  char path[host::kCommandPath];
  uint16_t error;
  if (!pathOf(name, true, path, error)) return;
  host::temporariesBeside(name, path, found);
}
