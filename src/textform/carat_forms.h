// What the byte after a carat character begins: the tests of state
// AfterCarat in their order, the one place that order is written, and the
// predicates on the escape characters that go with it.  The named states,
// the encoder's checks and the bulk kernels' rules all read it.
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

// A control letter is '@' to '_', or 'a' to 'z' as its upper-case letter.
constexpr bool isControlLetter(uint8_t n) {
  return (n >= '@' && n <= '_') || (n >= 'a' && n <= 'z');
}

// A control letter's value: the upper-case letter minus 40h.
constexpr uint8_t controlLetterValue(uint8_t n) {
  return static_cast<uint8_t>((n >= 'a' && n <= 'z' ? n - 32 : n) - 0x40);
}

// The bytes that the plus and hash forms give for the m behind the mark.
constexpr uint8_t plusFormValue(uint8_t m) { return static_cast<uint8_t>(m | 0x80); }
constexpr uint8_t hashFormValue(uint8_t m) { return static_cast<uint8_t>((m - 0x40) | 0x80); }

// Where two roles share a byte, the earlier test wins.
constexpr CaratForm caratForm(uint8_t n, uint8_t plus, uint8_t hash) {
  if (n == plus) return kPlusForm;
  if (n == hash) return kHashForm;
  if (n == '\r') return kSoftBreakForm;
  if (n == '2') return kCaratEscapeForm;
  if (isControlLetter(n)) return kControlForm;
  return kUnknownForm;
}

// A plus or hash character that is also '2' or a control letter would read
// back as another form: the encoder refuses it.
constexpr bool isAmbiguousMark(uint8_t c) { return c == '2' || isControlLetter(c); }

// Whether every byte after a carat character has one meaning, so that no
// order of the tests decides: the plus and hash characters differ from each
// other, from the carat character, from CR, '2' and every control letter.
constexpr bool caratRolesApart(uint8_t carat, uint8_t plus, uint8_t hash) {
  return plus != hash && plus != carat && hash != carat && plus != '\r' && hash != '\r' &&
         !isAmbiguousMark(plus) && !isAmbiguousMark(hash);
}

#endif
