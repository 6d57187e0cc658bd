// mirzel --check FORM: the header line's record, what the body stands for
// against it, the damage an editor did, and where the form's decoding
// differs from the file it makes when that file is in the current directory.
#include "commands/command_table.h"
#include "commands/command_messages.h"
#include "commands/command_text.h"

namespace commands {
namespace {

const uint32_t kShownBytes = 32;
const uint32_t kJoinedChanges = 8;  // equal bytes between runs shown as one
const uint32_t kMostChangesShown = 100;

const char* shownCharacter(uint8_t c, char* out) {
  Line line;
  clear(line);
  addBytes(line, &c, 1, 1);
  for (size_t i = 0; i <= line.length; ++i) out[i] = line.text[i];
  return out;
}

void showRecord(const EditHeader& h) {
  char carat[8], plus[8], hash[8];
  Line lengthText;
  clear(lengthText);
  if (h.lineLength == 0) {
    add(lengthText, "no soft line breaks");
  } else {
    add(lengthText, "lines of %u", h.lineLength);
  }
  Line line;
  clear(line);
  const char* extension = h.extension[0] != 0 ? h.extension : "(none)";
  if (h.recorded == kEditNoLength) {
    add(line, kNoLengthRecordLine, extension, dateText(h.date, h.time).text,
        shownCharacter(h.carat, carat), shownCharacter(h.plus, plus), shownCharacter(h.hash, hash),
        lengthText.text);
  } else {
    add(line, kRecordLine, grouped(h.recorded).text, extension, dateText(h.date, h.time).text,
        shownCharacter(h.carat, carat), shownCharacter(h.plus, plus), shownCharacter(h.hash, hash),
        lengthText.text);
  }
  writeOutput(line);
  if (!h.checked) {
    clear(line);
    add(line, "%s", kHeaderChangedLine);
    writeOutput(line);
  }
}

}  // namespace

// The name that decoding the form makes: its name part with the recorded
// extension, in the current directory.
void decodedName(const char* formName, const EditHeader& h, char* out, size_t size) {
  const char* part = formName;
  for (const char* p = formName; *p != 0; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
  }
  size_t n = 0;
  const char* dot = nullptr;
  for (const char* p = part; *p != 0; ++p) {
    if (*p == '.') dot = p;
  }
  for (const char* p = part; *p != 0 && p != dot && n + 5 < size; ++p) out[n++] = *p;
  out[n++] = '.';
  for (int i = 0; i < 3 && h.extension[i] != 0; ++i) out[n++] = h.extension[i];
  out[n] = 0;
}

namespace {

// One change: where it is in the original and the form, the bytes of the
// file beside the form, those the form stands for.
void showChange(const Form& form, const char* name, const uint8_t* made, uint32_t offset,
                uint32_t madeCount, uint32_t formCount) {
  EditElement element;
  uint32_t line = 0, column = 0;
  if (editElementOfByte(form.file.bytes, form.file.length, &form.check.header, offset, &element)) {
    editLineColumn(form.file.bytes, form.file.length, element.start, &line, &column);
  } else {
    editLineColumn(form.file.bytes, form.file.length, form.file.length, &line, &column);
  }
  Line old, now, text;
  clear(old), clear(now), clear(text);
  addQuoted(old, made + offset, madeCount, kShownBytes);
  addQuoted(now, form.original + offset, formCount, kShownBytes);
  add(text, kChangeLine, byteText(offset).text, line, column, old.text, name, now.text);
  writeOutput(text);
}

void showChanges(const char* formName, const Form& form) {
  char name[600];
  decodedName(formName, form.check.header, name, sizeof name);
  if (!command_host::fileIsThere(name)) {
    Line line;
    clear(line);
    add(line, kNoFileLine, name);
    writeOutput(line);
    return;
  }
  command_host::FileRead made;
  if (!readWhole(name, made)) return;
  const uint32_t madeLength = static_cast<uint32_t>(made.length);
  uint32_t count = 0;
  if (madeLength != form.originalLength) {
    // an insertion or a deletion: one span between the equal start and end
    EditSpan span;
    editChangedSpan(made.bytes, madeLength, form.original, form.originalLength, &span);
    showChange(form, name, made.bytes, span.offset, span.aLength, span.bLength);
    count = 1;
  } else {
    EditChange change;
    for (uint32_t from = 0; editNextChange(made.bytes, madeLength, form.original, form.originalLength,
                                           from, kJoinedChanges, &change);
         from = change.offset + change.length) {
      if (count++ < kMostChangesShown) {
        showChange(form, name, made.bytes, change.offset, change.length, change.length);
      }
    }
  }
  Line text;
  clear(text);
  if (count == 0) {
    add(text, kSameAsFileLine, name);
  } else {
    add(text, kChangesCountLine, name, grouped(count).text, plural(count));
  }
  writeOutput(text);
  command_host::releaseFile(made);
}

}  // namespace

// The damage line of --check: what an editor did, with the lines where it
// shows, and whether --repair undoes it.  False when no damage is known.
bool showDamage(const char* name, const command_host::FileRead& file) {
  const size_t capacity = editRepairCapacity(file.length);
  uint8_t* out = command_host::memory(capacity);
  if (out == nullptr) return false;
  EditRepair repair;
  editRepair(file.bytes, file.length, out, capacity, &repair);
  if (repair.damage == 0) return false;
  Line damage, reason, line;
  clear(damage), clear(reason), clear(line);
  addDamage(damage, repair, true);
  if (repair.answer == kEditRepairMade) {
    add(line, kDamageRepairableLine, damage.text, name);
  } else {
    addReason(reason, repair);
    add(line, kDamageRefusedLine, damage.text, reason.text);
  }
  writeOutput(line);
  return true;
}

uint8_t checkCommand(const CommandArguments& a) {
  Form form;
  const FormRead read = readForm(a.names[0], form);
  if (read == FormRead::kUnreadable) return 1;
  if (read == FormRead::kNoHeaderLine) {
    // a form behind a byte order mark, or no form at all
    if (!showDamage(a.names[0], form.file)) fail(kNotTextFormMessage, a.names[0]);
    return 1;
  }
  const EditCheck& check = form.check;
  if (check.answer == kEditCheckShort) {
    fail(kShortFormLine, a.names[0]);
    return 1;
  }
  if (check.answer == kEditCheckVersion) {
    Line version;
    clear(version);
    addBytes(version, form.file.bytes + 6, 4, 4);
    fail(kVersionLine, a.names[0], version.text);
    return 1;
  }
  showRecord(check.header);
  Line line;
  clear(line);
  addBodyText(line, check);
  writeOutput(line);
  if (check.answer != kEditCheckFits) showDamage(a.names[0], form.file);
  if (check.answer == kEditCheckFits || check.answer == kEditCheckMismatch ||
      check.answer == kEditCheckNoLength) {
    showChanges(a.names[0], form);
  }
  return check.answer == kEditCheckFits ? 0 : 1;
}

}  // namespace commands
