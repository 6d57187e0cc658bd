// The table of commands: each one's name, its arguments, the function that
// runs it and its line in --help.
#ifndef MIRZEL_COMMANDS_COMMAND_TABLE_H
#define MIRZEL_COMMANDS_COMMAND_TABLE_H

#include <stddef.h>
#include <stdint.h>

namespace commands {

const size_t kMostTextBytes = 1024;

// The arguments of a command as read: the name, and the texts as bytes.
struct CommandArguments {
  const char* names[1];               // FORM or FILE, as given
  const char* given[2];               // TEXT, or OLD and NEW, as given
  uint8_t texts[2][kMostTextBytes];   // the same as bytes
  size_t textLengths[2];
  bool at;                            // --at OFFSET was given
  uint32_t offset;
  bool nuls;                          // --nul
};

using CommandFunction = uint8_t (*)(const CommandArguments& arguments);

struct Command {
  const char* name;       // "--find"
  const char* usage;      // "--find FORM TEXT"
  int texts;              // TEXT, OLD NEW: how many follow the name
  bool options;           // takes --at and --nul after them
  bool emptyLast;         // the last text may be empty (NEW)
  CommandFunction run;
  const char* helpLine;   // its line in --help, CR LF ended
};

uint8_t checkCommand(const CommandArguments& arguments);
uint8_t repairCommand(const CommandArguments& arguments);
uint8_t stringsCommand(const CommandArguments& arguments);
uint8_t findCommand(const CommandArguments& arguments);
uint8_t replaceCommand(const CommandArguments& arguments);

}  // namespace commands

#endif
