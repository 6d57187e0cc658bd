// mirzel --replace FORM OLD NEW [--at OFFSET] [--nul]: the one place where
// OLD stands replaced by NEW, keeping the original's length (shorter: blanks
// before the string's end, or NULs after it with --nul; longer: into the
// spare bytes after it), and FORM replaced with the result.
#include "commands/command_messages.h"
#include "commands/command_table.h"
#include "commands/command_text.h"
#include "commands/in_place.h"

namespace commands {
namespace {

const uint32_t kMostPlacesNamed = 8;

// Every place of OLD, one after another; `chosen` the one at --at's offset.
struct Places {
  uint32_t count;
  EditMatch first, chosen;
  bool found;
  Line list;  // "byte 10 (Ah), byte 200 (C8h)"
};

void findPlaces(const Form& form, const CommandArguments& a, Places& p) {
  p.count = 0;
  p.found = false;
  clear(p.list);
  EditMatch match;
  size_t at = kEditHeaderSize;
  uint32_t offset = 0;
  while (editFindFrom(form.file.bytes, form.file.length, &form.check.header, a.texts[0],
                      a.textLengths[0], at, offset, &match)) {
    if (p.count == 0) p.first = match;
    if (a.at && match.offset == a.offset && !p.found) p.chosen = match, p.found = true;
    if (p.count < kMostPlacesNamed) {
      add(p.list, "%sbyte %s", p.count == 0 ? "" : ", ", byteText(match.offset).text);
    } else if (p.count == kMostPlacesNamed) {
      add(p.list, ", ...");
    }
    ++p.count;
    EditElement e;
    EditBodyError error;
    editElementAt(form.file.bytes, form.file.length, &form.check.header, match.start, &e, &error);
    at = match.start + e.size;
    offset = match.offset + 1;
  }
}

}  // namespace

uint8_t replaceCommand(const CommandArguments& a) {
  const char* name = a.names[0];
  Form form;
  const FormRead read = readForm(name, form);
  if (read == FormRead::kUnreadable) return 1;
  if (read == FormRead::kNoHeaderLine) {
    fail(kNotTextFormMessage, name);
    return 1;
  }
  if (form.check.answer != kEditCheckFits) {
    fail(kFormFailsMessage, name, name);
    return 1;
  }
  Line old, now;
  clear(old), clear(now);
  addQuoted(old, a.texts[0], a.textLengths[0], a.textLengths[0]);
  addQuoted(now, a.texts[1], a.textLengths[1], a.textLengths[1]);
  static Places places;
  findPlaces(form, a, places);
  if (places.count == 0) {
    fail(kNotFoundMessage, name, old.text);
    return 1;
  }
  if (a.at && !places.found) {
    fail(kNotAtMessage, name, old.text, byteText(a.offset).text, places.list.text);
    return 1;
  }
  if (!a.at && places.count > 1) {
    fail(kSeveralPlacesMessage, name, old.text, grouped(places.count).text, places.list.text);
    return 1;
  }
  const EditMatch& place = a.at ? places.chosen : places.first;
  const size_t capacity = form.file.length + 3 * (a.textLengths[1] + 4) + 16;
  uint8_t* out = command_host::memory(capacity);
  if (out == nullptr) {
    fail(kFileErrorMessage, name, errorText(8).text);
    return 1;
  }
  EditReplacement r;
  editReplace(form.file.bytes, form.file.length, &form.check.header, form.original,
              form.originalLength, &place, a.texts[0], a.textLengths[0], a.texts[1],
              a.textLengths[1], a.nuls, out, capacity, &r);
  switch (r.answer) {
    case kEditReplaced:
      break;
    case kEditAlreadyThere:
      fail(kAlreadyThereMessage, name);
      return 0;
    case kEditHoldsEnd:
      fail(kHoldsEndMessage, old.text, r.needed);
      return 1;
    case kEditNoRoom: {
      const uint32_t spare = r.spare;
      fail(kNoRoomMessage, now.text, r.longer, plural(r.longer), old.text, spare, plural(spare));
      return 1;
    }
    case kEditNothingToDo:
      fail("%s", kNothingToReplaceMessage);
      return 1;
    case kEditOutTooSmall:
      fail(kFileErrorMessage, name, errorText(8).text);
      return 1;
  }
  Line what, line;
  clear(what), clear(line);
  if (r.blanks != 0) add(what, kBlanksWhat, r.blanks, plural(r.blanks));
  if (r.nuls != 0) add(what, kNulsWhat, r.nuls, plural(r.nuls));
  if (r.taken != 0) add(what, kSpareWhat, r.taken, r.spare);
  add(line, kReplacedMessage, name, byteText(r.offset).text, what.text);
  // the change: the original's bytes from the place, before and after
  Form after;
  after.file.bytes = out;
  after.file.length = r.length;
  decodeForm(after);
  Line wasText, isText;
  clear(wasText), clear(isText);
  addBytes(wasText, form.original + r.offset, r.changed, 200);
  if (after.original != nullptr && after.originalLength >= r.offset + r.changed) {
    addBytes(isText, after.original + r.offset, r.changed, 200);
  }
  if (after.check.answer != kEditCheckFits) {
    fail(kFormFailsMessage, name, name);  // never: a replacement keeps the length
    return 1;
  }
  static Line done[3];
  done[0] = line;
  clear(done[1]), clear(done[2]);
  add(done[1], kWasLine, wasText.text);
  add(done[2], kNowLine, isText.text);
  return replaceFile(name, form.file, out, r.length, done, 3) ? 0 : 1;
}

}  // namespace commands
