// The editing and patch rooms for the engine's JavaScript face (find, room,
// replace, check, repair, makePatch, applyPatch): each call takes blocks of
// webAllocate, calls the room, and leaves its answer in `answer` (numbers,
// by the indices below, which web/src/engine.mjs reads) and, where it makes
// bytes, in a block of its own.  The messages are made by the face from
// these numbers, with the commands' own words.
#include "editing/editing.h"
#include "patch/patch.h"
#include "platform/shared/messages.h"
#include "web_host.h"

namespace {

// The answer of the last call.  Indices: see each call.
uint32_t answer[48];
double answerSeconds = 0;

void clearAnswer() { __builtin_memset(answer, 0, sizeof answer); }

// A form's check and decoding.
struct Decoded {
  EditCheck check;
  uint8_t* original;  // nullptr where the form is no text form or memory ran out
  uint32_t length;
};

bool decode(const uint8_t* form, uint32_t length, Decoded& d) {
  editCheck(form, length, &d.check);
  d.original = nullptr;
  d.length = 0;
  if (!d.check.header.magic || d.check.answer == kEditCheckShort ||
      d.check.answer == kEditCheckVersion) {
    return false;
  }
  d.original = web_host::allocate(d.check.body.length + 1);
  if (d.original == nullptr) return false;
  d.length = static_cast<uint32_t>(
      editDecode(form, length, &d.check.header, d.original, d.check.body.length));
  return true;
}

// The check's numbers from `at` on: answer, header (whole, magic, version
// known, checked, carat, plus, hash, line length, recorded, date, time, the
// extension's four bytes), body (length, error, line, column), difference
// (low and high words).
void putCheck(const EditCheck& c, uint32_t at) {
  const EditHeader& h = c.header;
  uint32_t* a = answer + at;
  a[0] = c.answer;
  a[1] = h.whole, a[2] = h.magic, a[3] = h.versionKnown, a[4] = h.checked;
  a[5] = h.carat, a[6] = h.plus, a[7] = h.hash, a[8] = h.lineLength;
  a[9] = h.recorded, a[10] = h.date, a[11] = h.time;
  __builtin_memcpy(&a[12], h.extension, 4);
  a[13] = c.body.length, a[14] = c.body.error, a[15] = c.body.line, a[16] = c.body.column;
  a[17] = static_cast<uint32_t>(c.difference);
  a[18] = static_cast<uint32_t>(static_cast<uint64_t>(c.difference) >> 32);
}

// The place where `text` stands at or after byte `from`: found from the
// element of that byte, with the bytes before it counted.
bool findFrom(const uint8_t* form, uint32_t length, const EditHeader& header, const uint8_t* text,
              uint32_t textLength, uint32_t from, EditMatch& match) {
  size_t position = kEditHeaderSize;
  if (from > 0) {
    EditElement e;
    if (!editElementOfByte(form, length, &header, from, &e)) return false;
    position = e.start;
  }
  return editFindFrom(form, length, &header, text, textLength, position, from, &match);
}

}  // namespace

WEB_EXPORT(webAnswer) const uint32_t* webAnswer() { return answer; }
WEB_EXPORT(webAnswerSeconds) double webAnswerSeconds() { return answerSeconds; }

// The check of a form: the numbers of putCheck from 0.
WEB_EXPORT(webCheck) void webCheck(const uint8_t* form, uint32_t length) {
  clearAnswer();
  EditCheck check;
  editCheck(form, length, &check);
  putCheck(check, 0);
}

// 1 with answer 0: the offset, 1: the match's first position, 2: the
// position after it; 0 when the bytes stand nowhere from `from` on, or the
// form is no text form (answer 3: 1).
WEB_EXPORT(webFind) int32_t webFind(const uint8_t* form, uint32_t length, const uint8_t* text,
                                    uint32_t textLength, uint32_t from) {
  clearAnswer();
  EditHeader header;
  editReadHeader(form, length, &header);
  if (!header.magic || !header.whole || textLength == 0) {
    answer[3] = 1;
    return 0;
  }
  EditMatch match;
  if (!findFrom(form, length, header, text, textLength, from, match)) return 0;
  answer[0] = match.offset;
  answer[1] = static_cast<uint32_t>(match.start);
  answer[2] = static_cast<uint32_t>(match.end);
  return 1;
}

// 1 with answer 0: start, 1: length, 2: spare, 3: the terminator; 0 where
// no string holds that byte (or the form is no text form).
WEB_EXPORT(webRoom) int32_t webRoom(const uint8_t* form, uint32_t length, uint32_t offset) {
  clearAnswer();
  Decoded d;
  if (!decode(form, length, d)) return 0;
  EditRoom room;
  if (!editRoom(d.original, d.length, offset, &room)) return 0;
  answer[0] = room.start, answer[1] = room.length, answer[2] = room.spare;
  answer[3] = room.terminator;
  return 1;
}

// The `count` bytes at `offset` replaced by `bytes`.  Returns what stops it
// or the room's answer: -1 the form is no text form, -2 it fails the check,
// -3 the bytes are past the original's end (answer 12: its length), -4 no
// memory; else the EditReplaceAnswer, with answer 0..11: offset, blanks,
// nuls, taken, spare, longer, needed, changed, the new form's block, its
// length, the old bytes' block (the original's, from the offset), the new
// bytes' block (the new form's decoding, from the offset; 0 where memory
// ran out).
WEB_EXPORT(webReplace) int32_t webReplace(const uint8_t* form, uint32_t length, uint32_t offset,
                                          uint32_t count, const uint8_t* bytes, uint32_t byteCount,
                                          int32_t nuls) {
  clearAnswer();
  Decoded d;
  if (!decode(form, length, d)) return d.check.header.magic ? -2 : -1;
  if (d.check.answer != kEditCheckFits) return -2;
  if (offset > d.length || count > d.length - offset) {
    answer[12] = d.length;
    return -3;
  }
  EditMatch place;
  if (count == 0) {
    EditElement e;
    size_t start = length;
    if (offset < d.length && editElementOfByte(form, length, &d.check.header, offset, &e)) start = e.start;
    place = {offset, start, start};
  } else if (!findFrom(form, length, d.check.header, d.original + offset, count, offset, place) ||
             place.offset != offset) {
    return -3;  // never: the bytes stand there
  }
  const size_t capacity = length + 3 * (static_cast<size_t>(byteCount) + 4) + 16;
  uint8_t* out = web_host::allocate(static_cast<uint32_t>(capacity));
  if (out == nullptr) return -4;
  EditReplacement r;
  editReplace(form, length, &d.check.header, d.original, d.length, &place, d.original + offset,
              count, bytes, byteCount, nuls != 0, out, capacity, &r);
  const uint32_t numbers[] = {r.offset, r.blanks, r.nuls, r.taken, r.spare, r.longer, r.needed,
                              r.changed, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out)),
                              static_cast<uint32_t>(r.length),
                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.original + offset))};
  __builtin_memcpy(answer, numbers, sizeof numbers);
  Decoded after;
  if (r.answer == kEditReplaced && decode(out, static_cast<uint32_t>(r.length), after) &&
      after.length >= r.offset + r.changed) {
    answer[11] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(after.original + r.offset));
  }
  return r.answer;
}

// The damage named and undone.  Returns the EditRepairAnswer (-4: no
// memory), with answer 0: damage, 1: from, 2: reason, 3: missing,
// 4: candidates, 5..9: the lines of the kinds, 10: the repaired form's
// block, 11: its length; the check of the repaired form (kEditRepairMade)
// or the `still` check (kEditStillFails) from 20 on.
WEB_EXPORT(webRepair) int32_t webRepair(const uint8_t* form, uint32_t length) {
  clearAnswer();
  const size_t capacity = editRepairCapacity(length);
  uint8_t* out = web_host::allocate(static_cast<uint32_t>(capacity));
  if (out == nullptr) return -4;
  EditRepair repair;
  editRepair(form, length, out, capacity, &repair);
  answer[0] = repair.damage, answer[1] = repair.from, answer[2] = repair.reason;
  answer[3] = repair.missing, answer[4] = repair.candidates;
  for (int k = 0; k < kEditDamageKinds; ++k) answer[5 + k] = repair.lines[k];
  answer[10] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out));
  answer[11] = static_cast<uint32_t>(repair.length);
  if (repair.answer == kEditRepairMade) {
    EditCheck check;
    editCheck(out, repair.length, &check);
    putCheck(check, 20);
  } else {
    putCheck(repair.still, 20);
  }
  return repair.answer;
}

// The BPS patch that turns `source` into what the changed form stands for,
// its metadata line named `name` (already a word: upper case, no blank) and
// dated as the form's header line.  Returns the PatchStatus; -1 the form is
// no text form, -2 it fails the check, -4 no memory; answer 0: the patch's
// block, 1: its size, 2: the changed file's length; the form's check from 20.
WEB_EXPORT(webMakePatch) int32_t webMakePatch(const uint8_t* source, uint32_t sourceSize,
                                              const uint8_t* form, uint32_t length, const char* name) {
  clearAnswer();
  Decoded d;
  const bool read = decode(form, length, d);
  putCheck(d.check, 20);
  if (!d.check.header.magic) return -1;
  if (d.check.answer != kEditCheckFits) return -2;
  if (!read) return -4;
  answer[2] = d.length;
  const EditHeader& h = d.check.header;
  PatchLine line;
  line.version = host_messages::kProgramVersion;
  line.name = name;
  line.length = sourceSize;
  line.year = static_cast<uint16_t>(1980 + (h.date >> 9));
  line.month = static_cast<uint8_t>((h.date >> 5) & 15);
  line.day = static_cast<uint8_t>(h.date & 31);
  line.hour = static_cast<uint8_t>(h.time >> 11);
  line.minute = static_cast<uint8_t>((h.time >> 5) & 63);
  line.second = static_cast<uint8_t>((h.time & 31) * 2);
  const uint32_t capacity = bpsMakeCapacity(d.length, kPatchLineLargest);
  uint8_t* patch = web_host::allocate(capacity);
  if (patch == nullptr) return -4;
  uint32_t size = 0;
  const PatchStatus status = bpsMake(source, sourceSize, d.original, d.length, line, patch, capacity, size);
  answer[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(patch));
  answer[1] = size;
  return status;
}

// The patch applied to `source`.  Returns the PatchStatus (-4: no memory),
// with answer 0: the result's block, 1: its size, 2: 1 where the metadata
// records a date, 2 where it is also a local time (webAnswerSeconds), 3: its DOS date word, 4: its time word; 5..: the report
// (fault, faultAt, sourceSize, sourceCrc, targetSize, targetCrc, foundSize,
// foundCrc, kind).
WEB_EXPORT(webApplyPatch) int32_t webApplyPatch(const uint8_t* patch, uint32_t patchSize,
                                                const uint8_t* source, uint32_t sourceSize) {
  clearAnswer();
  PatchReport report;
  __builtin_memset(&report, 0, sizeof report);
  PatchStatus status = patchRead(patch, patchSize, sourceSize, report);
  uint8_t* target = nullptr;
  if (status == kPatchOk) {
    target = web_host::allocate(report.targetSize + 1);
    if (target == nullptr) return -4;
    status = patchApply(patch, patchSize, source, sourceSize, target, report.targetSize, report);
  }
  const uint32_t numbers[] = {report.fault, report.faultAt, report.sourceSize, report.sourceCrc,
                              report.targetSize, report.targetCrc, report.foundSize, report.foundCrc,
                              report.kind};
  __builtin_memcpy(answer + 5, numbers, sizeof numbers);
  if (status != kPatchOk) return status;
  answer[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
  answer[1] = report.targetSize;
  PatchLineRead read;
  if (report.kind == kPatchKindBps && report.metadataSize != 0 &&
      patchLineOf(patch + report.metadataAt, report.metadataSize, read)) {
    const PatchLine& l = read.line;
    answer[2] = 1;
    answer[3] = static_cast<uint32_t>(((l.year - 1980) << 9) | (l.month << 5) | l.day);
    answer[4] = static_cast<uint32_t>((l.hour << 11) | (l.minute << 5) | (l.second / 2));
    // the local time of those words: their seconds are even
    const host::LocalTime local = {l.year, l.month, l.day, l.hour, l.minute, l.second / 2 * 2};
    double seconds;
    if (web_host::secondsOf(local, seconds)) {
      answerSeconds = seconds;
      answer[2] = 2;
    }
  }
  return status;
}

// The form's position of the element that stands for byte `offset`, or -1
// (past the end, or no text form).
WEB_EXPORT(webElementOfByte) int32_t webElementOfByte(const uint8_t* form, uint32_t length,
                                                      uint32_t offset) {
  EditHeader header;
  editReadHeader(form, length, &header);
  EditElement e;
  if (!header.magic || !header.whole || !editElementOfByte(form, length, &header, offset, &e)) return -1;
  return static_cast<int32_t>(e.start);
}

// The byte of the original at `position` of the form, or -1 (in the header
// line, past the last byte, or no text form).
WEB_EXPORT(webByteAtPosition) int32_t webByteAtPosition(const uint8_t* form, uint32_t length,
                                                        uint32_t position) {
  EditHeader header;
  editReadHeader(form, length, &header);
  uint32_t offset;
  if (!header.magic || !header.whole || !editByteAtPosition(form, length, &header, position, &offset)) {
    return -1;
  }
  return static_cast<int32_t>(offset);
}
