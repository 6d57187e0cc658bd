// The commands and the reading of their arguments: the name first, then
// the texts (\xHH a byte, \\ a backslash), then the options.
#include "commands/command_table.h"

#include <string.h>

#include "commands/command_messages.h"
#include "commands/command_text.h"
#include "commands/commands.h"
#include "commands/patch_commands.h"

namespace commands {
namespace {

// Each row gives the name, the usage text, the number of texts after the file name, two flags, the
// function and the help line. kHelpLines picks the rows by index, so a new row needs an entry
// there as well.
const Command kCommands[] = {
    {"--check", "--check FORM", 0, false, false, checkCommand,
     "mirzel --check FORM         what FORM stands for, its damage, its changes\r\n"},
    {"--repair", "--repair FORM", 0, false, false, repairCommand,
     "mirzel --repair FORM        undoes the damage an editor did to FORM\r\n"},
    {"--strings", "--strings FILE", 0, false, false, stringsCommand,
     "mirzel --strings FILE       the strings of FILE, or of a form's original\r\n"},
    {"--find", "--find FORM TEXT", 1, false, false, findCommand,
     "mirzel --find FORM TEXT     every place where the bytes of TEXT stand\r\n"},
    {"--replace", "--replace FORM OLD NEW [--at OFFSET] [--nul]", 2, true, true, replaceCommand,
     "mirzel --replace FORM OLD NEW [--at OFFSET] [--nul]  OLD by NEW, same length\r\n"},
};

// The commands that read their whole command line themselves.
struct WholeLineCommand {
  const char* name;
  // Gets the arguments untouched, with the command name still at index 0, and its result becomes
  // that of runCommand.
  uint8_t (*run)(int count, const char* const* arguments);
  const char* helpLine;
};

const WholeLineCommand kPatchCommands[] = {
    {"--patch", patchCommand,
     "mirzel --patch FORM [--]    writes NAME.BPS, the change in FORM as a patch\r\n"},
    {"--apply", applyCommand,
     "mirzel --apply PATCH FILE   applies a BPS or IPS patch to FILE in place\r\n"},
    {"--show", showCommand,
     "mirzel --show PATCH [FILE]  what a patch records and changes, not applying it\r\n"},
};

const WholeLineCommand* wholeLineCommandNamed(const char* name) {
  for (const WholeLineCommand& c : kPatchCommands) {
    if (strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// The comparison is exact, case included. Null means that the name is not in this table, though it
// may be in kPatchCommands.
const Command* commandNamed(const char* name) {
  for (const Command& c : kCommands) {
    if (strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// Returns the failure code itself, so that a caller can report and leave in one statement.
uint8_t usage(const Command& c) {
  fail(kUsageMessage, c.name, c.usage);
  return 1;
}

// Indexed by the number of texts less one, then by the text: --find (1 text) reads row 0,
// --replace (2 texts) row 1. A command with three texts would need a further row.
const char* const kTextNames[2][2] = {{"TEXT", ""}, {"OLD", "NEW"}};

}  // namespace

// The null pointer at the end marks where the list stops, so new lines go before it.
const char* const kHelpLines[] = {kCommands[0].helpLine, kCommands[1].helpLine, kCommands[2].helpLine,
                                  kCommands[3].helpLine, kCommands[4].helpLine,
                                  kPatchCommands[0].helpLine, kPatchCommands[1].helpLine,
                                  kPatchCommands[2].helpLine, nullptr};

bool isCommand(const char* argument) {
  return commandNamed(argument) != nullptr || wholeLineCommandNamed(argument) != nullptr;
}

// Call it only when isCommand is true for arguments[0]: the result of commandNamed is dereferenced
// without a test.
uint8_t runCommand(int count, const char* const* arguments) {
  if (const WholeLineCommand* whole = wholeLineCommandNamed(arguments[0])) {
    return whole->run(count, arguments);
  }
  const Command& c = *commandNamed(arguments[0]);
  static CommandArguments a;
  // The struct is static, so an earlier call's values would stay; the zeros also serve as the
  // defaults for absent options and empty texts.
  memset(&a, 0, sizeof a);
  // The 2 stands for the command and the file name: --replace with its two texts needs a count of
  // at least 4.
  if (count < 2 + c.texts) return usage(c);
  a.names[0] = arguments[1];
  for (int t = 0; t < c.texts; ++t) {
    const char* given = arguments[2 + t];
    a.given[t] = given;
    const size_t length = strlen(given);
    // An empty NEW is let through without parsing and keeps the length 0 from the memset; an empty
    // OLD still goes to editParseText.
    if (length == 0 && c.emptyLast && t == c.texts - 1) continue;
    if (!editParseText(reinterpret_cast<const uint8_t*>(given), length, a.texts[t], kMostTextBytes,
                       &a.textLengths[t])) {
      fail(kBadTextMessage, kTextNames[c.texts - 1][t]);
      return 1;
    }
  }
  for (int i = 2 + c.texts; i < count; ++i) {
    const char* option = arguments[i];
    // Each option is taken once: a second --nul or --at, or an --at with nothing behind it, falls
    // through to the unknown argument message.
    if (c.options && strcmp(option, "--nul") == 0 && !a.nuls) {
      a.nuls = true;
    } else if (c.options && strcmp(option, "--at") == 0 && !a.at && i + 1 < count) {
      if (!editParseOffset(arguments[i + 1], &a.offset)) {
        fail(kBadOffsetMessage, arguments[i + 1]);
        return 1;
      }
      a.at = true;
      // Steps over the offset, which would otherwise be read as an option in the next round.
      ++i;
    } else if (c.options) {
      fail(kUnknownArgumentMessage, option);
      return 1;
    } else {
      // A command without options takes nothing after its texts, so one extra argument shows its
      // usage.
      return usage(c);
    }
  }
  return c.run(a);
}

}  // namespace commands
