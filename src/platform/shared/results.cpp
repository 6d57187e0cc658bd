// The rules of a result's name that every host over ordinary memory keeps:
// the temporary name beside it, and what may stand at the name when the
// result takes it.
#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

// Appends the decimal digits of `value`; false when they do not fit.
bool appendNumber(char* out, size_t size, size_t& length, unsigned long value) {
  // Holds the longest 64-bit value, 18446744073709551615, which has 20 digits; no ending zero is
  // stored, as `n` carries the count.
  char digits[20];
  const size_t n = shared_host::decimalDigits(value, digits);
  // One byte stays free for the ending zero: with size 10 and length 7, two digits fit and three
  // do not.
  if (length + n >= size) return false;
  shared_host::copyBytes(out + length, digits, n);
  length += n;
  return true;
}

// Keeps the same free byte as appendNumber; on false, `out` and `length` are unchanged.
bool appendText(char* out, size_t size, size_t& length, const char* text) {
  const size_t n = shared_host::textLength(text);
  if (length + n >= size) return false;
  shared_host::copyBytes(out + length, text, n);
  length += n;
  return true;
}

}  // namespace

uint64_t shared_host::lengthOf(const FileStamp& stamp) {
  // The low word comes first: words 0 and 1 give 4294967296.
  return stamp.words[0] | (static_cast<uint64_t>(stamp.words[1]) << 32);
}

bool shared_host::sameStamp(const FileStamp& a, const FileStamp& b) {
  for (int i = 0; i < 12; ++i)
    if (a.words[i] != b.words[i]) return false;
  return true;
}

// For base "OUT" and process 123, attempt 0 gives "OUT.123.TMP" and attempt 2 gives
// "OUT.123-2.TMP".
bool shared_host::temporaryNameOf(const char* base, unsigned long process, int attempt, char* out,
                                  size_t size) {
  size_t length = 0;
  const bool fits = appendText(out, size, length, base) && appendText(out, size, length, ".") &&
                    appendNumber(out, size, length, process) &&
                    (attempt == 0 || (appendText(out, size, length, "-") &&
                                      appendNumber(out, size, length, static_cast<unsigned long>(attempt)))) &&
                    appendText(out, size, length, ".TMP");
  // A name that does not fit becomes the empty string, so no cut-off name is left to use; `size`
  // must be at least 1.
  out[fits ? length : 0] = 0;
  return fits;
}

bool shared_host::foundStillAllows(const ResultPlace& place, bool sameEntry, const FileStamp& now,
                                   bool oneNameWritable, uint16_t& error) {
  // Set ahead for the early returns, so `error` means something only when the result is false.
  error = kFileChanged;
  if (!sameEntry) return false;
  if (place.replaces == kReplacesAsked) return sameStamp(now, place.foundStamp);
  // For the empty file only the length counts here; its other stamp words may differ.
  if (lengthOf(now) != 0) return false;
  if (oneNameWritable) return true;
  error = kAccessDenied;
  return false;
}

bool shared_host::emptyFileMayGo(uint64_t length, bool oneNameWritable, uint16_t& error) {
  // Checked first, so a filled file that is also not writable gives kFileNotEmpty.
  if (length != 0) {
    error = kFileNotEmpty;
    return false;
  }
  if (oneNameWritable) return true;
  error = kAccessDenied;
  return false;
}
