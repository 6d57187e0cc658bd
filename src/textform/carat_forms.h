// What the byte after a carat character begins: the tests of state
// AfterCarat in their order, the one place that order is written.  The named
// states and the bulk kernels' rules both read it.
#ifndef MIRZEL_TEXTFORM_CARAT_FORMS_H
#define MIRZEL_TEXTFORM_CARAT_FORMS_H

#include <stdint.h>

enum CaratForm : uint8_t {
  kPlusForm,         // carat, plus, m: m OR 80h
  kHashForm,         // carat, hash, m: (m - 40h) OR 80h
  kSoftBreakForm,    // carat, CR, any byte: nothing
  kCaratEscapeForm,  // carat, '2': the carat character
  kControlForm,      // carat, control letter: its value, 00h to 1Fh
  kUnknownForm,      // no known form
};

// A control letter is '@' to '_', or 'a' to 'z' as its upper-case letter;
// its value is the upper-case letter minus 40h.
inline uint8_t controlLetterValue(uint8_t n) {
  if (n >= 'a' && n <= 'z') n = static_cast<uint8_t>(n - 32);
  return static_cast<uint8_t>(n - 0x40);
}

// Where two roles share a byte, the earlier test wins.
inline CaratForm caratForm(uint8_t n, uint8_t plus, uint8_t hash) {
  if (n == plus) return kPlusForm;
  if (n == hash) return kHashForm;
  if (n == '\r') return kSoftBreakForm;
  if (n == '2') return kCaratEscapeForm;
  if (controlLetterValue(n) <= 0x1F) return kControlForm;
  return kUnknownForm;
}

#endif
