/*
 * Builds the commands' messages in fixed-size Line buffers, and reads a text form into memory with
 * its check and decoding. A Line must be cleared before its first add; the helpers append to it
 * through addv, and writeOutput or writeError hands the finished text to the host. readForm reads
 * the file, looks for the header line, then leaves the rest to decodeForm, which fills in the
 * check whether or not the body gets decoded.
 */
#include "commands/command_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "commands/command_messages.h"
#include "commands/form_bulk.h"
#include "frame/exits.h"

namespace commands {

void clear(Line& line) {
  line.length = 0;
  line.text[0] = 0;
}

namespace {

void addv(Line& line, const char* format, va_list list) {
  const size_t room = sizeof line.text - line.length;
  const int n = vsnprintf(line.text + line.length, room, format, list);
  // vsnprintf returns the length the text wanted, not what it wrote, so a cut text moves length
  // only to the terminator's place. On a full line length is 8191 and room 1: later adds change
  // nothing, and room never reaches 0.
  if (n > 0) line.length += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
}

}  // namespace

void add(Line& line, const char* format, ...) {
  va_list list;
  va_start(list, format);
  addv(line, format, list);
  va_end(list);
}

void addBytes(Line& line, const uint8_t* bytes, size_t count, size_t most) {
  // `most` counts input bytes, not characters shown: 41h 0Ah 42h with `most` 2 gives A\x0A and
  // then the dots.
  for (size_t i = 0; i < count && i < most; ++i) {
    const uint8_t b = bytes[i];
    if (b == '\\') {
      add(line, "\\\\");
    } else if (b >= 0x20 && b <= 0x7E) {
      add(line, "%c", b);
    } else {
      add(line, "\\x%02X", b);
    }
  }
  if (count > most) add(line, "...");
}

void addQuoted(Line& line, const uint8_t* bytes, size_t count, size_t most) {
  add(line, "\"");
  addBytes(line, bytes, count, most);
  add(line, "\"");
}

void writeOutput(const Line& line) { command_host::writeOutput(line.text); }
void writeError(const Line& line) { command_host::writeError(line.text); }

void fail(const char* format, ...) {
  Line line;
  clear(line);
  va_list list;
  va_start(list, format);
  addv(line, format, list);
  va_end(list);
  writeError(line);
}

Number grouped(uint64_t n) {
  char digits[24];
  int count = snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  Number out;
  size_t o = 0;
  for (int i = 0; i < count; ++i) {
    // 28672 has five digits: at i = 2 three are left, so the comma goes before the 6. i > 0 keeps
    // 672 from starting with one.
    if (i > 0 && (count - i) % 3 == 0) out.text[o++] = ',';
    out.text[o++] = digits[i];
  }
  out.text[o] = 0;
  return out;
}

Number byteText(uint32_t offset) {
  Number out;
  // The Number that grouped returns lives until this statement ends, long enough for its text to
  // be copied.
  snprintf(out.text, sizeof out.text, "%.40s (%Xh)", grouped(offset).text, offset);
  return out;
}

const char* plural(uint64_t n) { return n == 1 ? "" : "s"; }

Number dateText(uint16_t date, uint16_t time) {
  Number out;
  // The date word holds years since 1980, month and day in 7, 4 and 5 bits; the time word holds
  // seconds halved. 18CFh and 63C0h give 1992-06-15 12:30:00.
  snprintf(out.text, sizeof out.text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9),
           (date >> 5) & 15u, date & 31u, time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
  return out;
}

Line errorText(uint16_t code) {
  Line line;
  clear(line);
  for (const char* p = dosErrorMessage(code); *p != 0; ++p) {
    // A line end inside the message becomes a space, the last one is dropped. p[2] is read only
    // once p[1] is a line feed, so the look ahead stays within the string.
    if (*p == '\r' && p[1] == '\n') {
      if (p[2] != 0) add(line, " ");
      ++p;
      continue;
    }
    add(line, "%c", *p);
  }
  return line;
}

bool readWhole(const char* name, command_host::FileRead& file) {
  uint16_t error;
  if (command_host::readFile(name, kMostFileBytes, file, error)) return true;
  fail(kFileErrorMessage, name, errorText(error).text);
  return false;
}

void decodeForm(Form& form) {
  form.original = nullptr;
  form.originalLength = 0;
  // checked and decoded in one pass, into room for the most that a body of
  // this length stands for: a byte an element
  EditHeader header;
  editReadHeader(form.file.bytes, form.file.length, &header);
  uint8_t* bytes = nullptr;
  // The test keeps the unsigned subtraction from wrapping when the file is shorter than a header.
  const size_t most = form.file.length > kEditHeaderSize ? form.file.length - kEditHeaderSize : 0;
  if (header.whole && header.versionKnown) bytes = command_host::memory(most + 1);
  if (bytes == nullptr) {  // nothing of the body is read, or no room for it
    editCheck(form.file.bytes, form.file.length, &form.check);
    return;
  }
  const size_t made = checkAndDecode(form.file.bytes, form.file.length, &form.check, bytes, most);
  form.original = bytes;
  form.originalLength = static_cast<uint32_t>(made);
}

FormRead readForm(const char* name, Form& form) {
  // Set before the read, so that a caller finds no original after an early return; form.check is
  // not filled in on those paths.
  form.file.bytes = nullptr;
  form.original = nullptr;
  form.originalLength = 0;
  if (!readWhole(name, form.file)) return FormRead::kUnreadable;
  EditHeader header;
  editReadHeader(form.file.bytes, form.file.length, &header);
  if (!header.magic) return FormRead::kNoHeaderLine;
  decodeForm(form);
  return FormRead::kRead;
}

void addDamage(Line& line, const EditRepair& repair, bool withLines) {
  // Indexed by damage bit: a damage of 5 has bits 0 and 2, giving kBomDamage and kLineFeedDamage.
  // Slot 1 is null because its name depends on repair.from.
  static const char* const kNames[kEditDamageKinds] = {kBomDamage, nullptr, kLineFeedDamage,
                                                      kBlanksDamage, kFinalDamage};
  bool first = true;
  for (int k = 0; k < kEditDamageKinds; ++k) {
    if ((repair.damage & (1 << k)) == 0) continue;
    if (k == 1 && repair.reason == kEditEitherEncoding) continue;  // the reason names it
    const char* text = kNames[k];
    if (k == 1) text = repair.from == kEditFromCp437 ? kCp437Damage : kLatin1Damage;
    add(line, "%s%s", first ? "" : ", ", text);
    if (withLines && repair.lines[k] != 0) add(line, " (line %u)", repair.lines[k]);
    first = false;
  }
}

void addBodyText(Line& line, const EditCheck& check) {
  const EditBody& body = check.body;
  switch (check.answer) {
    case kEditCheckFits:
      add(line, kBodyFitsLine, grouped(body.length).text, plural(body.length));
      break;
    case kEditCheckMismatch: {
      const int64_t d = check.difference;
      const uint64_t size = static_cast<uint64_t>(d < 0 ? -d : d);
      add(line, kBodyMismatchLine, grouped(body.length).text, plural(body.length), grouped(size).text,
          d > 0 ? "more" : "fewer");
      break;
    }
    case kEditCheckNoLength:
      add(line, kBodyNoLengthLine, grouped(body.length).text, plural(body.length));
      break;
    case kEditCheckStops:
      // Every body error but kEditUnknownForm is worded as an end inside an escape, without line
      // and column.
      if (body.error == kEditUnknownForm) {
        add(line, kBodyStopsLine, body.line, body.column, grouped(body.length).text,
            plural(body.length));
      } else {
        add(line, kBodyEndsInEscapeLine, grouped(body.length).text, plural(body.length));
      }
      break;
    case kEditCheckShort:
    case kEditCheckVersion:
      add(line, "no body read");
      break;
  }
}

void addReason(Line& line, const EditRepair& repair) {
  switch (repair.reason) {
    case kEditSomeLineEnds:
      add(line, kSomeLineEndsReason, grouped(repair.missing).text, grouped(repair.candidates).text);
      break;
    case kEditCheckCharacter:
      add(line, "%s", kCheckCharacterReason);
      break;
    case kEditStillFails: {
      Line body;
      clear(body);
      addBodyText(body, repair.still);
      add(line, kStillFailsReason, body.text);
      break;
    }
    case kEditEitherEncoding:
      add(line, "%s", kEitherEncodingReason);
      break;
    case kEditNoReason:
      break;
  }
}

}  // namespace commands
