// A small compiled program for the vim plugin's tests: its messages, where a
// real executable holds them among its code and tables, are what
// :MirzelFind must find.  Built alike in every build of the tests (no
// sanitizers, no debug information), so that its strings are the same.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kMessages[] = {
    "Press any key to continue...",
    "File not found: check the name and try again.",
    "Not enough memory to load the dictionary",
    "Disk full: %lu bytes could not be written\n",
    "Saved %d records to %s\n",
    "Usage: sample [-v] [-n COUNT] FILE...",
    "  -v        tell what is done",
    "  -n COUNT  stop after COUNT records",
    "Error %d in line %d: %s\n",
    "The quick brown fox jumps over the lazy dog",
    "Abort, Retry, Ignore?",
    "Copyright (c) the sample authors",
    "unexpected end of input",
    "record too long",
    "checksum mismatch at offset 0x%08lx\n",
    "\tindented\twith\ttabs",
    "price: $5 (five dollars)$",
    "a backslash \\ and a carat ^ and a tilde ~",
};

}  // namespace

int main(int argc, char** argv) {
  const int count = static_cast<int>(sizeof kMessages / sizeof kMessages[0]);
  int which = argc > 1 ? std::atoi(argv[1]) : 0;
  if (which < 0 || which >= count) which = 0;
  unsigned long sum = 0;
  for (int i = 0; i < count; ++i) sum += std::strlen(kMessages[i]) * static_cast<unsigned>(i + 1);
  std::printf(kMessages[which], sum, argc, argv[0]);
  std::putchar('\n');
  return sum % 2 == 0 ? 0 : 1;
}
