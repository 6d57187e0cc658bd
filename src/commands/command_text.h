// What the commands share: lines built piece by piece, numbers and bytes as
// the messages show them, and a form read and checked.
#ifndef MIRZEL_COMMANDS_COMMAND_TEXT_H
#define MIRZEL_COMMANDS_COMMAND_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include "commands/command_host.h"
#include "editing/editing.h"

namespace commands {

// A line of output, cut at its capacity.
struct Line {
  char text[8192];
  size_t length;
};

void clear(Line& line);
// printf-style; %s, %u, %X and widths as printf takes them.
void add(Line& line, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Bytes as the commands take them back: 20h-7Eh as themselves, a backslash
// as \\, every other byte as \xHH; at most `most` bytes, then "...".
void addBytes(Line& line, const uint8_t* bytes, size_t count, size_t most);
// The same in double quotes.
void addQuoted(Line& line, const uint8_t* bytes, size_t count, size_t most);

void writeOutput(const Line& line);
void writeError(const Line& line);
// A message on standard error: the format with its arguments.
void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Numbers as "28,672"; a byte of the original as "4,711 (1267h)".
struct Number {
  char text[64];
};
Number grouped(uint64_t n);
Number byteText(uint32_t offset);
const char* plural(uint64_t n);
// DOS date and time words as "1992-06-15 12:30:00".
Number dateText(uint16_t date, uint16_t time);

// The DOS error message of a code, without its line end.
Line errorText(uint16_t code);

// A file read whole, and, for a text form, its check and its decoding.
struct Form {
  command_host::FileRead file;
  EditCheck check;
  uint8_t* original;        // the bytes the body stands for (as far as the decoder reads)
  uint32_t originalLength;
};

// The largest file the commands read.
const size_t kMostFileBytes = 64u << 20;

// Reads a file; on failure says so on standard error.
bool readWhole(const char* name, command_host::FileRead& file);
// Reads and checks a text form, and decodes it.  A form that fails the
// check is read; one that cannot be read is said so on standard error.
enum class FormRead { kRead, kUnreadable, kNoHeaderLine };
FormRead readForm(const char* name, Form& form);
// Decodes what the bytes of `file` stand for, when they are a form.
void decodeForm(Form& form);

// The damage named by a repair, each kind with the line where it shows
// when `withLines`, joined by ", ".
void addDamage(Line& line, const EditRepair& repair, bool withLines);
// Why a repair is refused.
void addReason(Line& line, const EditRepair& repair);
// What the check says of the body, as --check's "body:" line (without it).
void addBodyText(Line& line, const EditCheck& check);

// The name that decoding the form of `formName` makes: its name part with
// the extension its header line records, in the current directory.
void decodedName(const char* formName, const EditHeader& h, char* out, size_t size);

}  // namespace commands

#endif
