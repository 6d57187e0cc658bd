// The in-memory host: the platform operations over an in-memory file system, a
// command tail and a list of keys that a target sets, a captured screen, and
// runs of the whole program that end by jumping back here.
//
// One run at a time, in one thread.  A target sets up the files, the tail and
// the keys, calls run(), and then looks at what the run left.
#ifndef MIRZEL_PLATFORM_MEMORY_MEMORY_HOST_H
#define MIRZEL_PLATFORM_MEMORY_MEMORY_HOST_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace memory_host {

struct File {
  std::string name;  // as created or added, for messages only
  std::vector<uint8_t> bytes;
  uint16_t date = 0;
  uint16_t time = 0;
};

// The date and time words of a file that a run creates, until it sets others.
const uint16_t kCreatedDate = 0x0021;  // 1980-01-01
const uint16_t kCreatedTime = 0x0000;

// Empties the file system, the keys and the screen, and lifts the space limit.
// The command tail stays unset until setCommandTail.
void clear();

// Adds a file under a DOS name ("IN.BIN", "D\IN.BIN"); directories exist
// when a file lies in them.
void addFile(const std::string& name, const std::vector<uint8_t>& bytes, uint16_t date,
             uint16_t time);

// The file a DOS name finds by the host's lookup (drive prefix, '\', a last
// '.' dropped, ASCII case ignored), or nullptr.
const File* findFile(const std::string& name);

// Removes a file; false when the name finds none.  Its storage is kept for
// the next file that a run creates, which still starts empty, so that
// repeated runs do not allocate afresh.
bool removeFile(const std::string& name);

// Every file in the file system.
std::vector<const File*> files();

// The tail that dosCommandTail returns: the bytes as given, which must end
// with a CR.  Kept by pointer: it must stay alive until the run is over.
void setCommandTail(const uint8_t* tail);

// Keys that biosReadKey returns in order (scan code high, character low).
// When they are used up, a key read ends the run as at the end of standard
// input: a message and exit code 1.
void setKeys(const std::vector<uint16_t>& keys);

// How many more bytes the file system takes; a write beyond that writes fewer
// bytes than asked, as a full disk does.
void setFreeSpace(size_t bytes);

// Called with the name of every dosOpenRead, before it is looked up.
void setOpenObserver(void (*observer)(const char* name));

// Everything the run showed: teletype bytes and positioned characters, in
// order.  Capped at 1 MB.
const std::string& screen();

struct RunResult {
  int exitCode;
  bool keysRanOut;  // a key was wanted after the list was used up
};

// Fills the work buffer with a pattern and runs the whole program once; the
// run sets the program's records to their start values itself.  Handles still open at the end are closed, as DOS
// does at exit.
RunResult run();

// A failed check of a target: prints the reason and the screen, then aborts,
// so that libFuzzer records the input.
[[noreturn]] void fail(const char* what);

inline void expect(bool holds, const char* what) {
  if (!holds) fail(what);
}

// Whether the screen ends with / holds a text.
bool screenEndsWith(const std::string& text);
bool screenHolds(const std::string& text);

}  // namespace memory_host

#endif
