// What --patch, --apply and --show share: a form decoded in memory with its
// original found and checked, the names they make, the patch made in
// memory, the change list, the files they read.
#include <string.h>

#include "commands/command_messages.h"
#include "commands/patch_commands.h"
#include "commands/patch_messages.h"
#include "patch/patch.h"
#include "platform/shared/messages.h"
#include "textform/textform_messages.h"

namespace commands {
namespace {

const uint32_t kMostChangesListed = 1000;

// A message of the decoder as one line: its first line break `first`, the
// others blanks, the blanks in front and the last line end left out.
Line oneLine(const char* message, const char* first) {
  Line line;
  clear(line);
  while (*message == ' ') ++message;
  bool broken = false;
  for (const char* p = message; *p != 0; ++p) {
    if (*p == '\r' && p[1] == '\n') {
      ++p;
      if (p[1] == 0) break;
      add(line, "%s", broken ? " " : first);
      broken = true;
      while (p[1] == ' ') ++p;
      continue;
    }
    add(line, "%c", *p);
  }
  return line;
}

const char* decoderMessage(EditBodyError error) {
  switch (error) {
    case kEditUnknownForm: return kUnknownCodeMessage;
    case kEditMissingAfterCarat: return kMissingAfterCaratMessage;
    case kEditMissingAfterPlus: return kMissingAfterPlusMessage;
    case kEditMissingAfterHash: return kMissingAfterHashMessage;
    case kEditMissingLineFeed: return kMissingLineFeedMessage;
    case kEditBodyWhole: break;
  }
  return kUnknownCodeMessage;
}

// The decoder makes no file of an extension with a drive or directory mark
// or a control code in it.
bool extensionTaken(const EditHeader& h) {
  for (int i = 0; i < 3 && h.extension[i] != 0; ++i) {
    const uint8_t c = static_cast<uint8_t>(h.extension[i]);
    if (c < 0x20 || c == ':' || c == '\\' || c == '/') return false;
  }
  return true;
}

bool checkForm(const char* name, const Form& form, bool newLength) {
  const EditCheck& check = form.check;
  switch (check.answer) {
    case kEditCheckShort:
      fail(kShortFormLine, name);
      return false;
    case kEditCheckVersion: {
      Line version;
      clear(version);
      addBytes(version, form.file.bytes + 6, 4, 4);
      fail(kVersionLine, name, version.text);
      return false;
    }
    case kEditCheckStops:
      fail(kFormStopsMessage, name, check.body.line, check.body.column,
           oneLine(decoderMessage(check.body.error), ": ").text);
      return false;
    case kEditCheckNoLength:
      if (newLength) break;
      fail(kFormNoLengthMessage, name);
      return false;
    case kEditCheckMismatch: {
      if (newLength) break;
      const int64_t d = check.difference;
      const uint64_t size = static_cast<uint64_t>(d < 0 ? -d : d);
      fail(kFormLengthMessage, name, grouped(check.body.length).text, plural(check.body.length),
           grouped(size).text, d > 0 ? "more" : "fewer");
      return false;
    }
    case kEditCheckFits:
      break;
  }
  if (!extensionTaken(check.header)) {
    fail(kFormExtensionMessage, name, oneLine(kBadExtensionMessage, " ").text);
    return false;
  }
  if (form.original == nullptr) {
    fail(kFileErrorMessage, name, errorText(8).text);
    return false;
  }
  if (!check.header.checked) fail(kHeaderChangedWarning, name);
  return true;
}

}  // namespace

bool readTarget(const char* name, command_host::FileRead& file) {
  switch (command_host::nameKind(name)) {
    case command_host::NameKind::kLink:
      fail(kLinkRefusedMessage, name);
      return false;
    case command_host::NameKind::kOther:
      fail(kNotFileRefusedMessage, name);
      return false;
    case command_host::NameKind::kNothing:
    case command_host::NameKind::kFile:
      break;
  }
  return readWhole(name, file);
}

bool readPatch(const char* name, command_host::FileRead& patch) {
  if (!readWhole(name, patch)) return false;
  if (patch.length > 0xFFFFFFFFu ||
      patchKindOf(patch.bytes, static_cast<uint32_t>(patch.length)) == kPatchKindNone) {
    fail(kNotAPatchMessage, name);
    return false;
  }
  return true;
}

bool readFormWithOriginal(const char* formName, bool newLength, bool replacing, FormWithOriginal& f) {
  const FormRead read = readForm(formName, f.form);
  if (read == FormRead::kUnreadable) return false;
  if (read == FormRead::kNoHeaderLine) {
    fail(kNotTextFormMessage, formName);
    return false;
  }
  if (!checkForm(formName, f.form, newLength)) return false;
  const EditHeader& h = f.form.check.header;
  decodedName(formName, h, f.originalName, sizeof f.originalName);
  const char* name = f.originalName;
  switch (command_host::nameKind(name)) {
    case command_host::NameKind::kNothing:
      fail(kOriginalMissingMessage, name);
      return false;
    case command_host::NameKind::kOther:
      fail(kOriginalNotFileMessage, name);
      return false;
    case command_host::NameKind::kLink:
      if (replacing) {
        fail(kLinkRefusedMessage, name);
        return false;
      }
      break;
    case command_host::NameKind::kFile:
      break;
  }
  if (!readWhole(name, f.original)) return false;
  if (h.recorded != kEditNoLength && f.original.length != h.recorded) {
    fail(kOriginalLengthMessage, name, grouped(f.original.length).text, grouped(h.recorded).text);
    return false;
  }
  if (f.original.date != h.date || f.original.time != h.time) {
    fail(kOriginalDateWarning, name, dateText(f.original.date, f.original.time).text,
         dateText(h.date, h.time).text);
  }
  return true;
}

void stemOf(const char* name, const char* extension, char* out, size_t size) {
  const char* part = name;
  for (const char* p = name; *p != 0; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
  }
  const char* dot = strrchr(part, '.');
  size_t n = 0;
  for (const char* p = part; *p != 0 && p != dot && n + strlen(extension) + 1 < size; ++p) {
    const char c = *p;
    out[n++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  for (const char* p = extension; *p != 0; ++p) out[n++] = *p;
  out[n] = 0;
}

bool makePatch(const uint8_t* source, uint32_t sourceSize, const uint8_t* target,
               uint32_t targetSize, const char* sourceName, uint16_t date, uint16_t time,
               MadePatch& made) {
  // the name as one word of the line: its name part in upper case, blanks
  // and control bytes as '_'
  char name[256];
  const char* part = sourceName;
  for (const char* p = sourceName; *p != 0; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
  }
  size_t n = 0;
  for (const char* p = part; *p != 0 && n + 1 < sizeof name; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    name[n++] = c <= 0x20 || c == 0x7F ? '_' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : *p;
  }
  name[n] = 0;
  PatchLine line;
  line.version = host_messages::kProgramVersion;
  line.name = name;
  line.length = sourceSize;
  line.year = static_cast<uint16_t>(1980 + (date >> 9));
  line.month = static_cast<uint8_t>((date >> 5) & 15);
  line.day = static_cast<uint8_t>(date & 31);
  line.hour = static_cast<uint8_t>(time >> 11);
  line.minute = static_cast<uint8_t>((time >> 5) & 63);
  line.second = static_cast<uint8_t>((time & 31) * 2);
  const uint32_t capacity = bpsMakeCapacity(targetSize, kPatchLineLargest);
  made.bytes = command_host::memory(capacity);
  made.size = 0;
  if (made.bytes == nullptr) {
    fail(kFileErrorMessage, sourceName, errorText(8).text);
    return false;
  }
  const PatchStatus status =
      bpsMake(source, sourceSize, target, targetSize, line, made.bytes, capacity, made.size);
  if (status == kPatchTooLarge) {
    fail(kFileSizeMessage, sourceName, grouped(sourceSize > targetSize ? sourceSize : targetSize).text, "s");
    return false;
  }
  if (status != kPatchOk) {
    fail(kFileErrorMessage, sourceName, errorText(8).text);
    return false;
  }
  return true;
}

void listChanges(const uint8_t* patch, uint32_t patchSize, uint32_t sourceSize,
                 const uint8_t* source, const uint8_t* target) {
  static PatchRunCursor cursor;
  patchRunsBegin(cursor, patch, patchSize, sourceSize, target);
  PatchRun run;
  uint32_t count = 0;
  static char text[kRunLineLargest + 1];
  while (patchRunNext(cursor, run)) {
    if (count++ >= kMostChangesListed) continue;
    const uint32_t length = patchRunLine(run, source, true, text, kRunLineLargest);
    text[length] = 0;
    command_host::writeOutput(text);
  }
  Line line;
  clear(line);
  if (count > kMostChangesListed) {
    add(line, kMoreChangesLine, grouped(count - kMostChangesListed).text,
        plural(count - kMostChangesListed));
    writeOutput(line);
    clear(line);
  }
  if (count == 0) {
    add(line, "%s", kNoChangesLine);
  } else {
    add(line, kChangesLine, grouped(count).text, plural(count));
  }
  writeOutput(line);
}

}  // namespace commands

namespace commands {

void sayPatchFailure(const char* patchName, const char* fileName, PatchStatus status,
                     const PatchReport& report) {
  switch (status) {
    case kPatchNotAPatch:
      fail(kNotAPatchMessage, patchName);
      break;
    case kPatchDamaged: {
      const int fault = report.fault < 9 ? report.fault : 0;
      fail(kDamagedMessage, patchName, kFaultTexts[fault], grouped(report.faultAt).text);
      break;
    }
    case kPatchWrongSource:
      fail(kWrongSourceMessage, fileName, grouped(report.sourceSize).text, report.sourceCrc,
           fileName, grouped(report.foundSize).text, report.foundCrc);
      break;
    case kPatchTargetCheckFails:
      fail(kTargetCheckMessage, patchName, report.targetCrc);
      break;
    case kPatchTooLarge:
      fail(kResultTooLargeMessage, patchName, grouped(report.targetSize).text);
      break;
    case kPatchNoRoom:
    case kPatchNothingChanged:
    case kPatchOk:
      fail(kFileErrorMessage, patchName, errorText(8).text);
      break;
  }
}

}  // namespace commands

namespace commands {
namespace {

void sayLeft(const char* temporary) { fail(kLeftTemporaryWarning, temporary); }

}  // namespace

void nameLeftTemporaries(const char* name) { command_host::leftTemporaries(name, sayLeft); }

}  // namespace commands
