// The platform operations of the in-memory host.  Files live in memory, the
// command tail and the keys come from the target, the screen is a byte
// string, and dosTerminate jumps back into run().
#include "platform/platform.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "frame/driver.h"
#include "platform/memory/memory_host.h"
#include "platform/shared/shared_host.h"

// The inline accessors of platform/flat/work_access.h index this array by offset with no range
// check. checkWorkRange covers only the transfers between a file and the buffer.
uint8_t workBufferMemory[kWorkBufferSize];

namespace {

using memory_host::File;

const size_t kScreenCap = 1 << 20;
// run() fills the whole work buffer with this byte, so what an earlier run left there cannot reach
// the next one.
const uint8_t kWorkPattern = 0xCC;
const char kNoMoreKeysMessage[] = "No more keys can come; the question stays unanswered.\r\n";

// --- Names -------------------------------------------------------------------

// The key a DOS name is found by: no drive prefix, the last component without
// a '.' at its end, ASCII letters in upper case.
std::string lookupKey(const char* dosName) {
  std::string key = dosName;
  if (key.size() >= 2 && key[1] == ':' &&
      ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z'))) {
    key.erase(0, 2);
  }
  size_t lastSeparator = key.rfind('\\');
  size_t finalStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  // The test against finalStart keeps this to the last component, and only one '.' goes:
  // "c:sub\in." becomes "SUB\IN", while "D\." becomes "D\", which finalNameIsEmpty then catches. A
  // leading '\' stays in the key, so "\IN.BIN" and "IN.BIN" are two different files here.
  if (key.size() > finalStart && key.back() == '.') key.pop_back();
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return key;
}

// The key is what lookups compare. The file is shared with the handles open on it, so an entry can
// be erased, renamed or given another file while a handle goes on using the old one.
struct Entry {
  std::string key;
  std::shared_ptr<File> file;
};
std::vector<Entry> directory;

// Unlimited unless a target sets a limit; far from overflowing either way.
const size_t kUnlimitedSpace = size_t(1) << 48;
// Writes lower this by what a file grows, and truncation or dosDelete raises it again. addFile and
// removeFile leave it alone, so files that a target sets up do not count against its limit.
size_t freeSpace = kUnlimitedSpace;

bool finalNameIsEmpty(const std::string& key) {
  return key.empty() || key.back() == '\\';
}

// Whether the directory part of a key exists: the current directory always,
// any other when some file lies in it.
bool directoryExists(const std::string& key) {
  size_t lastSeparator = key.rfind('\\');
  if (lastSeparator == std::string::npos) return true;
  std::string prefix = key.substr(0, lastSeparator + 1);
  for (const Entry& entry : directory) {
    // The prefix ends in '\', so a file in "SUB2\" does not make "SUB\" exist. Deleting the last
    // file of a directory makes the directory vanish with it, and a create there then gets error
    // 3.
    if (entry.key.size() > prefix.size() && entry.key.compare(0, prefix.size(), prefix) == 0) {
      return true;
    }
  }
  return false;
}

// The storage of the file removed last, kept for the next file that a run
// creates, so that runs that remove and create the same files again do not
// allocate and fill fresh memory each time.  Only its capacity is kept: a
// created file always starts empty.
std::vector<uint8_t> spareBytes;

// Keeps the storage of a file that has left the directory, when nothing but
// the caller still holds the file.
void keepStorageIfLast(const std::shared_ptr<File>& file) {
  // The caller's own reference is the one that counts as 1. A higher count means that an entry, a
  // handle or another caller still uses the bytes, and clearing them would empty a file in use.
  if (file.use_count() != 1) return;
  file->bytes.clear();
  spareBytes.swap(file->bytes);
}

// The pointer goes into the vector `directory`, so adding or erasing an entry invalidates it. Use
// it before either happens; findExisting hands out the shared file instead, which outlives such
// changes.
Entry* findEntry(const std::string& key) {
  for (Entry& entry : directory) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// Finds an existing file, or gives the DOS error: 3 for a missing directory,
// 2 for a missing file.
std::shared_ptr<File> findExisting(const char* name, uint16_t& error) {
  std::string key = lookupKey(name);
  if (!directoryExists(key)) {
    error = kPathNotFound;
    return nullptr;
  }
  Entry* entry = finalNameIsEmpty(key) ? nullptr : findEntry(key);
  if (entry == nullptr) {
    error = kFileNotFound;
    return nullptr;
  }
  return entry->file;
}

// --- Handles -------------------------------------------------------------------

// DOS gives 20 handles, of which 0 to 4 are the standard devices.
const uint16_t kFirstHandle = 5;
const uint16_t kHandleCount = 20;
// One open of a file. Each open has its own position, while the bytes and the time words belong to
// the shared File, so two handles on one file see each other's changes.
struct OpenFile {
  std::shared_ptr<File> file;  // null: the handle is free
  uint32_t position;
  bool writable;
};
OpenFile handles[kHandleCount];

OpenFile* openFile(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kHandleCount || !handles[handle].file) return nullptr;
  return &handles[handle];
}

// Takes the lowest free slot and starts at position 0. With slots 0 to 4 left unused, 15 files can
// be open at once. On failure `handle` is not touched, which dosFindResult relies on to leave
// place.found at kNoHandle.
bool allocateHandle(const std::shared_ptr<File>& file, bool writable, uint16_t& handle,
                    uint16_t& error) {
  for (uint16_t h = kFirstHandle; h < kHandleCount; ++h) {
    if (handles[h].file) continue;
    handles[h] = OpenFile{file, 0, writable};
    handle = h;
    return true;
  }
  error = kTooManyOpenFiles;
  return false;
}

void closeAllHandles() {
  for (OpenFile& open : handles) open = OpenFile{};
}

bool readInto(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
              uint16_t& error) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  const std::vector<uint8_t>& bytes = open->file->bytes;
  // dosSeek may have put the position past the end; such a read succeeds with 0 bytes, as at the
  // end of the file. Testing first also keeps the unsigned subtraction from wrapping.
  size_t available = open->position < bytes.size() ? bytes.size() - open->position : 0;
  size_t n = count < available ? count : available;
  // An empty vector may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (n != 0) memcpy(buffer, bytes.data() + open->position, n);
  open->position += static_cast<uint32_t>(n);
  bytesRead = static_cast<uint16_t>(n);
  return true;
}

// A write takes what the free space allows; a write of 0 bytes sets the
// file's length to the position, as function 40h does.
bool writeFrom(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
               uint16_t& error) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  if (!open->writable) {
    error = kAccessDenied;
    return false;
  }
  std::vector<uint8_t>& bytes = open->file->bytes;
  if (count == 0) {
    if (open->position > bytes.size() && open->position - bytes.size() > freeSpace) {
      error = kAccessDenied;
      return false;
    }
    // Cutting a 100-byte file at position 40 gives 60 bytes back to the free space; setting the
    // length past the end takes the difference, and resize fills the gap with zeros.
    if (open->position > bytes.size()) freeSpace -= open->position - bytes.size();
    else freeSpace += bytes.size() - open->position;
    bytes.resize(open->position);
    bytesWritten = 0;
    return true;
  }
  size_t end = static_cast<size_t>(open->position) + count;
  size_t growth = end > bytes.size() ? end - bytes.size() : 0;
  size_t n = count;
  // A short write is a success with fewer bytes, not an error. With a file of 100 bytes, position
  // 90, count 50 and 30 bytes free, growth is 40 and cut is 10, so 40 bytes are written: 10 over
  // old bytes and 30 new ones.
  if (growth > freeSpace) {
    size_t cut = growth - freeSpace;
    n = cut >= n ? 0 : n - cut;
    end = static_cast<size_t>(open->position) + n;
    growth = end > bytes.size() ? end - bytes.size() : 0;
  }
  if (end > bytes.size()) bytes.resize(end, 0);
  if (n != 0) memcpy(bytes.data() + open->position, buffer, n);
  freeSpace -= growth;
  open->position += static_cast<uint32_t>(n);
  bytesWritten = static_cast<uint16_t>(n);
  return true;
}

// Ends the whole process through fail() rather than returning a DOS error, since a range outside
// the buffer is a mistake of the program and not a condition of the disk.
void checkWorkRange(uint32_t offset, uint16_t count, const char* operation) {
  // The offset is tested first, so the subtraction in the second test cannot wrap, as offset +
  // count might.
  if (offset > kWorkBufferSize || count > kWorkBufferSize - offset) {
    char what[120];
    snprintf(what, sizeof what, "%s beyond the work buffer: offset %u, %u bytes", operation,
             static_cast<unsigned>(offset), static_cast<unsigned>(count));
    memory_host::fail(what);
  }
}

// --- Run ------------------------------------------------------------------------

const uint8_t* commandTail = nullptr;
std::vector<uint16_t> keys;
size_t nextKey = 0;
bool keysRanOut = false;
std::string screenBytes;
void (*openObserver)(const char*) = nullptr;

// Valid only while run() is active: setjmp fills it there and dosTerminate jumps to it. `running`
// guards against a jump into a run() that has returned.
jmp_buf runEnd;
bool running = false;
int exitCode = -1;

void show(uint8_t byte) {
  if (screenBytes.size() < kScreenCap) screenBytes.push_back(static_cast<char>(byte));
}

}  // namespace

// --- The in-memory host's own operations -----------------------------------------------

void memory_host::clear() {
  directory.clear();
  closeAllHandles();
  freeSpace = kUnlimitedSpace;
  keys.clear();
  nextKey = 0;
  screenBytes.clear();
  openObserver = nullptr;
}

void memory_host::addFile(const std::string& name, const std::vector<uint8_t>& bytes,
                        uint16_t date, uint16_t time) {
  std::string key = lookupKey(name.c_str());
  auto file = std::make_shared<File>();
  file->name = name;
  file->bytes = bytes;
  file->date = date;
  file->time = time;
  // A name already present gets a new File object instead of new bytes in the old one, so a handle
  // that is open on the old file keeps the old content.
  if (Entry* entry = findEntry(key)) {
    entry->file = file;
  } else {
    directory.push_back(Entry{key, file});
  }
}

// The pointer is borrowed from the directory entry. It stays good only until the file is removed
// or replaced or the file system is cleared.
const File* memory_host::findFile(const std::string& name) {
  Entry* entry = findEntry(lookupKey(name.c_str()));
  return entry == nullptr ? nullptr : entry->file.get();
}

bool memory_host::removeFile(const std::string& name) {
  std::string key = lookupKey(name.c_str());
  for (size_t i = 0; i < directory.size(); ++i) {
    if (directory[i].key != key) continue;
    // The reference is moved out before the entry is erased, so the file survives the erase and
    // keepStorageIfLast can count its remaining holders.
    std::shared_ptr<File> file = std::move(directory[i].file);
    directory.erase(directory.begin() + static_cast<long>(i));
    keepStorageIfLast(file);
    return true;
  }
  return false;
}

std::vector<const File*> memory_host::files() {
  std::vector<const File*> all;
  for (const Entry& entry : directory) all.push_back(entry.file.get());
  return all;
}

void memory_host::setCommandTail(const uint8_t* tail) { commandTail = tail; }

void memory_host::setKeys(const std::vector<uint16_t>& list) {
  keys = list;
  nextKey = 0;
}

void memory_host::setFreeSpace(size_t bytes) { freeSpace = bytes; }

void memory_host::setOpenObserver(void (*observer)(const char*)) { openObserver = observer; }

const std::string& memory_host::screen() { return screenBytes; }

// Files, free space and the place in the key list carry over from one run to the next; a target
// that wants a fresh start calls clear() or sets them again. What changes between setjmp and the
// jump back is kept in globals, because a local changed there would have no defined value
// afterwards.
memory_host::RunResult memory_host::run() {
  if (commandTail == nullptr) fail("run() without a command tail");
  memset(workBufferMemory, kWorkPattern, kWorkBufferSize);
  screenBytes.clear();
  keysRanOut = false;
  exitCode = -1;
  running = true;
  // setjmp returns 0 when called directly, which starts the program. The longjmp in dosTerminate
  // makes it return 1, and the run is over.
  if (setjmp(runEnd) == 0) {
    runMirzel();
  }
  running = false;
  closeAllHandles();
  return RunResult{exitCode, keysRanOut};
}

bool memory_host::screenEndsWith(const std::string& text) {
  // The size test comes first because the subtraction would wrap for a text longer than the
  // screen.
  return screenBytes.size() >= text.size() &&
         screenBytes.compare(screenBytes.size() - text.size(), text.size(), text) == 0;
}

bool memory_host::screenHolds(const std::string& text) {
  return screenBytes.find(text) != std::string::npos;
}

void memory_host::fail(const char* what) {
  fprintf(stderr, "\n*** %s\n*** screen (%zu bytes):\n", what, screenBytes.size());
  for (unsigned char c : screenBytes) {
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) fputc(c, stderr);
    else if (c != '\r') fprintf(stderr, "\\x%02X", c);
  }
  fprintf(stderr, "\n*** end of screen\n");
  abort();
}

// --- Process and memory -----------------------------------------------------------

uint8_t dosVersionMajor() { return 5; }

bool dosShrinkToImage(uint16_t&) { return true; }

bool dosAllocateWorkBuffer(uint16_t&) { return true; }

void dosTerminate(uint8_t code) {
  if (!running) memory_host::fail("dosTerminate outside a run");
  if (code > 1) memory_host::fail("exit code other than 0 or 1");
  exitCode = code;
  // The jump drops every frame between here and run() without running destructors, so no object
  // that needs one may be alive in those frames. exitCode is set before the jump because run()
  // reads it afterwards.
  longjmp(runEnd, 1);
}

void dosTerminateVersion1() { memory_host::fail("the DOS 1 ending under DOS 5"); }

const uint8_t* dosCommandTail() { return commandTail; }

// --- Files -----------------------------------------------------------------------

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  // The observer also hears names that turn out to be missing. dosFindResult and dosIsSameFile
  // look names up without coming through here, so it does not hear theirs.
  if (openObserver != nullptr) openObserver(name);
  std::shared_ptr<File> file = findExisting(name, error);
  if (!file) return false;
  return allocateHandle(file, false, handle, error);
}

bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  std::string key = lookupKey(name);
  if (!directoryExists(key)) {
    error = kPathNotFound;
    return false;
  }
  if (finalNameIsEmpty(key)) {
    error = kFileNotFound;
    return false;
  }
  if (findEntry(key) != nullptr) {
    error = kFileExists;
    return false;
  }
  std::shared_ptr<File> file = std::make_shared<File>();
  file->name = name;
  spareBytes.clear();
  // Takes over the capacity of the file removed last and leaves spareBytes without storage, so two
  // files cannot end up sharing it.
  file->bytes.swap(spareBytes);
  directory.push_back(Entry{key, file});
  file->date = memory_host::kCreatedDate;
  file->time = memory_host::kCreatedTime;
  // This is the one place that gives out a writable handle; dosOpenRead and dosFindResult ask for
  // read-only ones, on which writeFrom reports kAccessDenied.
  return allocateHandle(file, true, handle, error);
}

bool dosClose(uint16_t handle, uint16_t& error) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  *open = OpenFile{};
  return true;
}

bool dosDelete(const char* name, uint16_t& error) {
  std::shared_ptr<File> file = findExisting(name, error);
  if (!file) return false;
  // An open handle keeps the data, as an unlinked file keeps it on POSIX.
  memory_host::removeFile(name);
  // removeFile has dropped the entry's reference, so a count of 1 means that no handle is open on
  // the file. The size must be added before keepStorageIfLast empties the bytes.
  if (file.use_count() == 1) freeSpace += file->bytes.size();
  keepStorageIfLast(file);
  return true;
}

// --- Results: made under a name of their own and put at their name --------------

namespace {

// The found file's length and date and time words; which file it is, the
// handle on it tells.
FileStamp stampOf(const File& file) {
  FileStamp stamp = {};
  stamp.words[0] = static_cast<uint32_t>(file.bytes.size());
  stamp.words[2] = file.date;
  stamp.words[3] = file.time;
  return stamp;
}

// May be called repeatedly: after the first call place.found is kNoHandle and nothing more
// happens. The paths of dosPlaceResult and dosDropResult count on that.
void closeFound(ResultPlace& place) {
  uint16_t error;
  if (place.found != kNoHandle) dosClose(place.found, error);
  place.found = kNoHandle;
}

// Gives the entry at `from` the name `to`, replacing none.
void renameEntry(const char* from, const char* to) {
  // The entry at `from` must exist, and the caller must have made sure that `to` is free. Only the
  // key and the name change, so handles open on the file stay valid.
  Entry* entry = findEntry(lookupKey(from));
  entry->key = lookupKey(to);
  entry->file->name = to;
}

}  // namespace

// The handle in place.found stays open on success. It keeps this File object alive, so
// dosPlaceResult can tell by comparing pointers whether the name still leads to the same file or
// to a newer one.
bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  place.found = kNoHandle;
  std::shared_ptr<File> file = findExisting(place.name, error);
  if (!file) return false;
  if (!allocateHandle(file, false, place.found, error)) return false;
  length = static_cast<uint32_t>(file->bytes.size());
  place.foundStamp = stampOf(*file);
  return true;
}

// Deletes nothing here, unlike the DOS host: the old file stays at its name until dosPlaceResult
// has the finished result ready to take over.
bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  OpenFile* found = openFile(place.found);
  if (place.replaces != kReplacesEmpty || found == nullptr) return true;
  return shared_host::emptyFileMayGo(found->file->bytes.size(), true, error);
}

bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  if (!shared_host::temporaryNameOf(place.name, 1, 0, place.temporaryName, kTemporaryNameSize)) {
    error = kPathNotFound;
    return false;
  }
  return dosCreateNew(place.temporaryName, place.handle, error);
}

bool dosPlaceResult(ResultPlace& place, uint16_t& error) {
  uint16_t ignored;
  std::shared_ptr<File> there = findExisting(place.name, ignored);
  // With nothing to replace, a file that now stands at the name must have appeared since the
  // search, and it is kept: the result is refused with kFileExists.
  if (place.replaces == kReplacesNothing || place.found == kNoHandle) {
    if (there) {
      closeFound(place);
      error = kFileExists;
      return false;
    }
  } else {
    OpenFile* found = openFile(place.found);
    const bool same = found != nullptr && there == found->file;
    if (!shared_host::foundStillAllows(place, same, same ? stampOf(*there) : FileStamp{}, true, error)) {
      closeFound(place);
      return false;
    }
    closeFound(place);
    // Both the found handle and `there` must let go before dosDelete, which gives the file's space
    // back and keeps its storage only when its own reference is the last.
    there.reset();
    dosDelete(place.name, error);
  }
  closeFound(place);
  renameEntry(place.temporaryName, place.name);
  return true;
}

bool dosDropResult(ResultPlace& place, uint16_t& error) {
  closeFound(place);
  // Asked before the close, because dosIsSameFile needs the open handle. Once dosPlaceResult has
  // renamed the result, the temporary name no longer leads to it, so a placed result is not
  // deleted here.
  bool ours = dosIsSameFile(place.handle, place.temporaryName);
  dosClose(place.handle, error);
  return ours && dosDelete(place.temporaryName, error);
}

bool dosRead(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
             uint16_t& error) {
  return readInto(handle, buffer, count, bytesRead, error);
}

bool dosWrite(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
              uint16_t& error) {
  return writeFrom(handle, buffer, count, bytesWritten, error);
}

bool dosReadWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesRead,
                 uint16_t& error) {
  checkWorkRange(offset, count, "read");
  return readInto(handle, workBufferMemory + offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesWritten,
                  uint16_t& error) {
  checkWorkRange(offset, count, "write");
  return writeFrom(handle, workBufferMemory + offset, count, bytesWritten, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  int64_t base = 0;
  if (method == kSeekFromCurrent) base = open->position;
  else if (method == kSeekFromEnd) base = static_cast<int64_t>(open->file->bytes.size());
  // Computed in 64 bits, so that neither sign can overflow. In a 10-byte file, -4 from the end
  // gives position 6, while -11 gives -1 and kSeekError with the old position kept. A target past
  // the end is accepted.
  int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) {
    error = kSeekError;
    return false;
  }
  open->position = static_cast<uint32_t>(target);
  position = open->position;
  return true;
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  date = open->file->date;
  time = open->file->time;
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  open->file->date = date;
  open->file->time = time;
  return true;
}

bool dosIsSameFile(uint16_t handle, const char* name) {
  OpenFile* open = openFile(handle);
  if (open == nullptr) return false;
  uint16_t error;
  std::shared_ptr<File> file = findExisting(name, error);
  // Compares the objects, not the names or contents: a file deleted and created again under the
  // same name is a different file.
  return file && file == open->file;
}

// --- Screen and keyboard ---------------------------------------------------------

void biosTeletype(uint8_t character) { show(character); }

// Cursor moves leave no trace, so the captured screen holds characters in the order they were
// shown, not by where they stood.
void biosSetCursor(uint8_t, uint8_t) {}

void biosWriteCharacter(uint8_t character, uint8_t) { show(character); }

uint16_t biosReadKey() {
  if (nextKey < keys.size()) return keys[nextKey++];
  keysRanOut = true;
  for (const char* p = kNoMoreKeysMessage; *p != 0; ++p) show(static_cast<uint8_t>(*p));
  // Does not return: it jumps back into run() with exit code 1, so no key value is needed after
  // it.
  dosTerminate(1);
}
