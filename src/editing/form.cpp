// The header line and the elements of the body, read as the decoder reads
// them, and the check of a whole form.
#include "editing/editing.h"

#include "textform/carat_forms.h"

namespace {

const uint8_t kMagicText[] = {'m', 'i', 'r', 'z', 'e', 'l'};

// Three nibble pairs, or kEditNoLength when a character is none.
uint32_t lengthField(const uint8_t* form, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 6; ++i) {
    const uint8_t c = form[at + i];
    if (c < 0x20 || c > 0x2F) return kEditNoLength;
    value = value * 16 + (c - 0x20);
  }
  return value;
}

uint16_t wordField(const uint8_t* form, size_t at) {
  uint16_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = static_cast<uint16_t>(value * 16 + ((form[at + i] - 0x20) & 0x0F));
  return value;
}

}  // namespace

void editReadHeader(const uint8_t* form, size_t length, EditHeader* header) {
  EditHeader h = {};
  h.recorded = kEditNoLength;
  h.whole = length >= kEditHeaderSize;
  h.magic = length >= 6;
  for (size_t i = 0; i < 6 && h.magic; ++i) h.magic = form[i] == kMagicText[i];
  if (h.whole) {
    h.versionKnown = form[6] == '0' && form[7] == '0' && form[8] == '0' && form[9] == '0';
    uint32_t sum = 0;
    for (size_t i = 0; i < 72; ++i) sum += form[i];
    h.checked = static_cast<uint8_t>(((sum & 0xFF) & 0x7F) | 0x20) == form[72];
    h.carat = form[30];
    h.plus = form[31];
    h.hash = form[32];
    h.lineLength = form[33] == ' ' ? 0 : form[33];
    h.recorded = lengthField(form, 10);
    h.date = wordField(form, 22);
    h.time = wordField(form, 26);
    for (size_t i = 0; i < 3 && form[36 + i] != 0; ++i) h.extension[i] = static_cast<char>(form[36 + i]);
  }
  *header = h;
}

bool editElementAt(const uint8_t* form, size_t length, const EditHeader* header, size_t position,
                   EditElement* element, EditBodyError* error) {
  *error = kEditBodyWhole;
  element->start = position;
  if (position >= length) return false;
  const uint8_t b = form[position];
  if (b != header->carat) {
    element->size = 1;
    element->byte = b;
    return true;
  }
  if (position + 1 >= length) {
    *error = kEditMissingAfterCarat;
    return false;
  }
  const uint8_t n = form[position + 1];
  switch (caratForm(n, header->plus, header->hash)) {
    case kPlusForm:
    case kHashForm:
      if (position + 2 >= length) {
        *error = n == header->plus ? kEditMissingAfterPlus : kEditMissingAfterHash;
        return false;
      }
      element->size = 3;
      element->byte = n == header->plus ? plusFormValue(form[position + 2])
                                        : hashFormValue(form[position + 2]);
      return true;
    case kSoftBreakForm:
      if (position + 2 >= length) {
        *error = kEditMissingLineFeed;
        return false;
      }
      element->size = 3;
      element->byte = -1;
      return true;
    case kCaratEscapeForm:
      element->size = 2;
      element->byte = header->carat;
      return true;
    case kControlForm:
      element->size = 2;
      element->byte = controlLetterValue(n);
      return true;
    case kUnknownForm:
      break;
  }
  *error = kEditUnknownForm;
  return false;
}

void editLineColumn(const uint8_t* form, size_t length, size_t position, uint32_t* line,
                    uint32_t* column) {
  uint32_t l = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < position && i < length; ++i) {
    if (form[i] == '\n') ++l, lineStart = i + 1;
  }
  *line = l;
  *column = static_cast<uint32_t>(position - lineStart + 1);
}

void editReadBody(const uint8_t* form, size_t length, const EditHeader* header, EditBody* body) {
  uint32_t count = 0;
  size_t at = kEditHeaderSize;
  EditElement e;
  EditBodyError error = kEditBodyWhole;
  while (editElementAt(form, length, header, at, &e, &error)) {
    if (e.byte >= 0) ++count;
    at += e.size;
  }
  body->length = count;
  body->error = error;
  body->errorAt = at;
  body->line = body->column = 0;
  if (error != kEditBodyWhole) editLineColumn(form, length, at, &body->line, &body->column);
}

size_t editDecode(const uint8_t* form, size_t length, const EditHeader* header, uint8_t* out,
                  size_t capacity) {
  size_t count = 0;
  size_t at = kEditHeaderSize;
  EditElement e;
  EditBodyError error;
  while (count < capacity && editElementAt(form, length, header, at, &e, &error)) {
    if (e.byte >= 0) out[count++] = static_cast<uint8_t>(e.byte);
    at += e.size;
  }
  return count;
}

bool editElementOfByte(const uint8_t* form, size_t length, const EditHeader* header,
                       uint32_t offset, EditElement* element) {
  uint32_t count = 0;
  size_t at = kEditHeaderSize;
  EditBodyError error;
  while (editElementAt(form, length, header, at, element, &error)) {
    if (element->byte >= 0) {
      if (count == offset) return true;
      ++count;
    }
    at += element->size;
  }
  return false;
}

bool editByteAtPosition(const uint8_t* form, size_t length, const EditHeader* header,
                        size_t position, uint32_t* offset) {
  if (position < kEditHeaderSize) return false;
  uint32_t count = 0;
  size_t at = kEditHeaderSize;
  EditElement e;
  EditBodyError error;
  while (editElementAt(form, length, header, at, &e, &error)) {
    if (e.byte >= 0) {
      if (position < at + e.size) {
        *offset = count;
        return true;
      }
      ++count;
    }
    at += e.size;
  }
  return false;
}

void editCheck(const uint8_t* form, size_t length, EditCheck* check) {
  editReadHeader(form, length, &check->header);
  check->body = EditBody{0, kEditBodyWhole, 0, 0, 0};
  check->difference = 0;
  if (!check->header.whole) {
    check->answer = kEditCheckShort;
    return;
  }
  if (!check->header.versionKnown) {
    check->answer = kEditCheckVersion;
    return;
  }
  editReadBody(form, length, &check->header, &check->body);
  if (check->body.error != kEditBodyWhole) {
    check->answer = kEditCheckStops;
    return;
  }
  if (check->header.recorded == kEditNoLength) {
    check->answer = kEditCheckNoLength;
    return;
  }
  check->difference = static_cast<int64_t>(check->body.length) - check->header.recorded;
  check->answer = (check->difference & 0xFFFFFF) == 0 ? kEditCheckFits : kEditCheckMismatch;
}
