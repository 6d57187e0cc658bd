// The body read in one pass, as the decoder reads it: what it stands for,
// where the decoder stops, and its bytes.  Raw bytes go a word at a time up
// to the word that holds a carat character, the escapes one element at a
// time; a decoder that the caller lends takes what it can before either.
#include "editing/editing.h"

#include "editing/body_rules.h"

namespace {

struct Pass {
  size_t at;       // where the decoder stops, or the end
  size_t count;    // the bytes the elements before `at` stand for
  EditBodyError error;
};

// From the header line's end on; the bytes go into `out` up to `capacity`,
// and with `untilFull` the pass ends there.
Pass readBody(const uint8_t* form, size_t length, const EditHeader* header, uint8_t* out,
              size_t capacity, bool untilFull, EditBulkDecoder bulk, void* context) {
  const uint8_t carat = header->carat;
  size_t at = kEditHeaderSize;
  size_t count = 0;
  for (;;) {
    if (untilFull && count >= capacity) return {at, count, kEditBodyWhole};
    if (bulk != nullptr && count < capacity && at < length) {
      size_t taken = 0;
      count += bulk(context, form + at, length - at, out + count, capacity - count, &taken);
      at += taken;
    }
    while (at + kBodyWordSize <= length) {
      const BodyWord word = bodyWord(form + at);
      if (wordHolds(word, carat)) break;
      if (count + kBodyWordSize <= capacity) {
        putBodyWord(out + count, word);
      } else {
        for (size_t k = 0; k < kBodyWordSize && count + k < capacity; ++k) out[count + k] = form[at + k];
      }
      at += kBodyWordSize;
      count += kBodyWordSize;
      if (untilFull && count >= capacity) return {at, capacity, kEditBodyWhole};
    }
    // the raw bytes before the carat character, and its escape
    EditElement e;
    EditBodyError error;
    do {
      if (!bodyElementAt(form, length, header, at, &e, &error)) return {at, count, error};
      if (e.byte >= 0) {
        if (count < capacity) out[count] = static_cast<uint8_t>(e.byte);
        ++count;
      }
      at += e.size;
    } while (e.size == 1 && !(untilFull && count >= capacity));
  }
}

void bodyOfPass(const uint8_t* form, size_t length, const Pass& pass, EditBody* body) {
  body->length = static_cast<uint32_t>(pass.count);
  body->error = pass.error;
  body->errorAt = pass.at;
  body->line = body->column = 0;
  if (pass.error != kEditBodyWhole) editLineColumn(form, length, pass.at, &body->line, &body->column);
}

}  // namespace

void editReadBody(const uint8_t* form, size_t length, const EditHeader* header, EditBody* body) {
  bodyOfPass(form, length, readBody(form, length, header, nullptr, 0, false, nullptr, nullptr), body);
}

size_t editDecode(const uint8_t* form, size_t length, const EditHeader* header, uint8_t* out,
                  size_t capacity) {
  const Pass pass = readBody(form, length, header, out, capacity, true, nullptr, nullptr);
  return pass.count < capacity ? pass.count : capacity;
}

size_t editCheckDecode(const uint8_t* form, size_t length, EditCheck* check, uint8_t* out,
                       size_t capacity, EditBulkDecoder bulk, void* context) {
  editReadHeader(form, length, &check->header);
  check->body = EditBody{0, kEditBodyWhole, 0, 0, 0};
  check->difference = 0;
  if (!check->header.whole) {
    check->answer = kEditCheckShort;
    return 0;
  }
  if (!check->header.versionKnown) {
    check->answer = kEditCheckVersion;
    return 0;
  }
  const Pass pass = readBody(form, length, &check->header, out, capacity, false, bulk, context);
  bodyOfPass(form, length, pass, &check->body);
  const size_t written = pass.count < capacity ? pass.count : capacity;
  if (check->body.error != kEditBodyWhole) {
    check->answer = kEditCheckStops;
    return written;
  }
  if (check->header.recorded == kEditNoLength) {
    check->answer = kEditCheckNoLength;
    return written;
  }
  check->difference = static_cast<int64_t>(check->body.length) - check->header.recorded;
  check->answer = (check->difference & 0xFFFFFF) == 0 ? kEditCheckFits : kEditCheckMismatch;
  return written;
}

void editCheck(const uint8_t* form, size_t length, EditCheck* check) {
  editCheckDecode(form, length, check, nullptr, 0, nullptr, nullptr);
}
