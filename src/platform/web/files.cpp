// The file services by name over the page's current directory: files in
// the module's memory, named as the Linux host finds names in a directory (a
// name found exactly or, failing that, ignoring ASCII case; of several, the
// first in byte order; a new name upper-cased).  The directory has no
// directories in it: a name with a directory part is DOS error 3, as a
// missing directory is on Linux.  The reads, writes and dates by handle are
// the adapter's (host_adapter.h); the shared host keeps their rules.
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"
#include "web_host.h"

namespace {

const size_t kLongestName = 255;

struct WebFile {
  bool used;     // the slot holds a file: in the directory, or still open
  bool named;    // in the directory under `name`
  bool changed;  // written, dated or made by this run
  int32_t source;  // the index of the page's file it came in as, or -1
  char name[kLongestName + 1];
  uint8_t* bytes;
  uint32_t length, capacity;
  double modified;  // seconds since 1970
  uint32_t writes;  // how often the run wrote it: part of its stamp
  uint16_t opens;
};

const int kFiles = 64;
WebFile files[kFiles];
int32_t filesGiven = 0;

struct OpenFile {
  bool open;
  bool writable;
  uint16_t file;
  uint32_t position;
};
const uint16_t kFirstHandle = 5;  // after the five that DOS opens for a program
const int kHandles = 20;
OpenFile handles[kHandles];

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (asciiUpper(*a) != asciiUpper(*b)) return false;
  return *a == *b;
}

bool before(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// The file of exactly this name, or -1.
int exactly(const char* name) {
  for (int i = 0; i < kFiles; ++i)
    if (files[i].used && files[i].named && shared_host::sameText(files[i].name, name)) return i;
  return -1;
}

// The file that a name finds: exactly, else ignoring case (the first in byte
// order), or -1.
int find(const char* name) {
  int found = exactly(name);
  if (found >= 0) return found;
  for (int i = 0; i < kFiles; ++i) {
    if (!files[i].used || !files[i].named || !sameIgnoringCase(files[i].name, name)) continue;
    if (found < 0 || before(files[i].name, files[found].name)) found = i;
  }
  return found;
}

bool onlyDots(const char* name) {
  for (; *name != 0; ++name)
    if (*name != '.') return false;
  return true;
}

// The name in the directory that a DOS name stands for: the drive prefix
// dropped, a leading ".\" too, and the '.' of a name without extension.
// False with error 5 for the directory itself (no file), error 3 for a name
// with a directory part.
bool directoryName(const char* dosName, char* out, uint16_t& error) {
  const char* p = dosName;
  if (p[0] != 0 && p[1] == ':') p += 2;
  while (p[0] == '.' && p[1] == '\\') {  // ".\" is the current directory
    p += 2;
    while (*p == '\\') ++p;
  }
  size_t n = 0;
  for (const char* q = p; *q != 0; ++q) {
    if (*q == '\\') {
      bool trailing = true;
      for (const char* r = q; *r != 0; ++r) trailing = trailing && *r == '\\';
      if (trailing && q != p) break;  // "NAME\" names NAME
      error = kPathNotFound;
      return false;
    }
    if (n == kLongestName) {
      error = kPathNotFound;
      return false;
    }
    out[n++] = *q;
  }
  out[n] = 0;
  if (n == 0 || onlyDots(out)) {
    error = kAccessDenied;
    return false;
  }
  if (out[n - 1] == '.') out[--n] = 0;
  return true;
}

// The file that a DOS name finds; -1 with error 2, 3 or 5.
int fileOf(const char* dosName, uint16_t& error) {
  char name[kLongestName + 1];
  if (!directoryName(dosName, name, error)) return -1;
  const int found = find(name);
  if (found < 0) error = kFileNotFound;
  return found;
}

void copyName(char* to, const char* from) {
  size_t n = shared_host::textLength(from);
  if (n > kLongestName) n = kLongestName;
  shared_host::copyBytes(to, from, n);
  to[n] = 0;
}

int freeSlot() {
  for (int i = 0; i < kFiles; ++i)
    if (!files[i].used) return i;
  return -1;
}

OpenFile* openFile(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  OpenFile* f = &handles[handle - kFirstHandle];
  return f->open ? f : nullptr;
}

// The file open on `handle`, or -1.
int fileOpenOn(uint16_t handle) {
  OpenFile* f = openFile(handle);
  return f == nullptr ? -1 : f->file;
}

bool openHandle(int file, bool writable, uint16_t& handle, uint16_t& error) {
  for (int h = 0; h < kHandles; ++h) {
    if (handles[h].open) continue;
    handles[h] = {true, writable, static_cast<uint16_t>(file), 0};
    ++files[file].opens;
    handle = static_cast<uint16_t>(kFirstHandle + h);
    return true;
  }
  error = kTooManyOpenFiles;
  return false;
}

void release(int file) {
  if (!files[file].named && files[file].opens == 0) files[file].used = false;
}

void removeName(int file) {
  files[file].named = false;
  release(file);
}

// Which file it is (its slot), its length, its date and how often the run
// wrote it.
FileStamp stampOfFile(int file) {
  const WebFile& f = files[file];
  FileStamp stamp = {};
  stamp.words[0] = f.length;
  stamp.words[2] = static_cast<uint32_t>(file);
  __builtin_memcpy(&stamp.words[3], &f.modified, sizeof f.modified);
  stamp.words[5] = f.writes;
  return stamp;
}

}  // namespace

// --- The page's side: the directory in and out ---------------------------------

WEB_EXPORT(webAllocate) uint8_t* webAllocate(uint32_t size) { return web_host::allocate(size); }

// Puts a file of the page's directory in, its bytes already at `bytes` (a
// block of webAllocate); its index, or -1 when the directory is full or the
// name is empty or too long.
WEB_EXPORT(webAddFile) int32_t webAddFile(const char* name, uint32_t nameLength, uint8_t* bytes,
                                         uint32_t length, double modified) {
  const int slot = freeSlot();
  if (slot < 0 || nameLength == 0 || nameLength > kLongestName) return -1;
  WebFile& f = files[slot];
  f = WebFile{};
  f.used = f.named = true;
  f.source = filesGiven++;
  shared_host::copyBytes(f.name, name, nameLength);
  f.name[nameLength] = 0;
  f.bytes = bytes;
  f.length = f.capacity = length;
  f.modified = modified;
  return slot;
}

WEB_EXPORT(webFileSlots) int32_t webFileSlots() { return kFiles; }
// Whether the slot holds a file of the directory after the run.
WEB_EXPORT(webFileNamed) int32_t webFileNamed(int32_t i) { return files[i].used && files[i].named; }
WEB_EXPORT(webFileName) const char* webFileName(int32_t i) { return files[i].name; }
WEB_EXPORT(webFileNameLength) uint32_t webFileNameLength(int32_t i) {
  return shared_host::textLength(files[i].name);
}
WEB_EXPORT(webFileBytes) const uint8_t* webFileBytes(int32_t i) { return files[i].bytes; }
WEB_EXPORT(webFileLength) uint32_t webFileLength(int32_t i) { return files[i].length; }
WEB_EXPORT(webFileModified) double webFileModified(int32_t i) { return files[i].modified; }
// The index of the page's file that it still is, unchanged; -1 for a file
// that the run made, wrote or dated.
WEB_EXPORT(webFileSource) int32_t webFileSource(int32_t i) {
  return files[i].changed ? -1 : files[i].source;
}

// --- The DOS services by name ------------------------------------------------------

bool host::findsRegularFile(const char* dosName) {
  uint16_t error;
  return fileOf(dosName, error) >= 0;
}

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  const int file = fileOf(name, error);
  if (file < 0 || !openHandle(file, false, handle, error)) return false;
  shared_host::keepSnapshot(handle);
  return true;
}

bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  char entry[kLongestName + 1];
  if (!directoryName(name, entry, error)) return false;
  if (find(entry) >= 0) {
    error = kFileExists;
    return false;
  }
  for (char* c = entry; *c != 0; ++c) *c = asciiUpper(*c);
  const int slot = freeSlot();
  if (slot < 0) {
    error = kTooManyOpenFiles;
    return false;
  }
  WebFile& f = files[slot];
  f = WebFile{};
  f.used = f.named = f.changed = true;
  f.source = -1;
  copyName(f.name, entry);
  f.modified = web_host::now();
  if (!openHandle(slot, true, handle, error)) {
    f.used = false;
    return false;
  }
  return true;
}

bool dosClose(uint16_t handle, uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  shared_host::forgetSnapshot(handle);
  f->open = false;
  --files[f->file].opens;
  release(f->file);
  return true;
}

bool dosDelete(const char* name, uint16_t& error) {
  const int file = fileOf(name, error);
  if (file < 0) return false;
  removeName(file);
  return true;
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  int64_t base = method == kSeekFromStart ? 0 : method == kSeekFromCurrent ? f->position : files[f->file].length;
  int64_t at = base + offset;
  if (at < 0 || at > 0xFFFFFFFF) {
    error = kSomeError;  // EINVAL on Linux
    return false;
  }
  f->position = static_cast<uint32_t>(at);
  position = f->position;
  return true;
}

bool dosIsSameFile(uint16_t handle, const char* name) {
  uint16_t error;
  const int file = fileOpenOn(handle);
  return file >= 0 && fileOf(name, error) == file;
}

// --- Results: made under a name of their own and put at their name --------------
//
// No other program changes the page's files during a run, yet the calls keep
// the same steps as on Linux: the result is an entry of its own until it is
// complete, and only then takes its name, replacing no file there but the one
// that the run was allowed to replace.

namespace {

void closeFound(ResultPlace& place) {
  uint16_t error;
  if (place.found != kNoHandle) dosClose(place.found, error);
  place.found = kNoHandle;
}

}  // namespace

bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  place.found = kNoHandle;
  const int file = fileOf(place.name, error);
  if (file < 0 || !openHandle(file, false, place.found, error)) return false;
  length = files[file].length;
  place.foundStamp = stampOfFile(file);
  return true;
}

// The empty file is looked at once more: replaced later only while it stays
// empty.  A page's file has one name, and the run may write it.
bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  const int found = fileOpenOn(place.found);
  if (place.replaces != kReplacesEmpty || found < 0) return true;
  return shared_host::emptyFileMayGo(files[found].length, true, error);
}

// Beside the result's name, under the shared rule of its temporary name
// (the page has no process number: 1), created only where that name is free.
bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!shared_host::temporaryNameOf(place.name, 1, attempt, place.temporaryName,
                                      sizeof place.temporaryName)) {
      error = kPathNotFound;
      return false;
    }
    if (dosCreateNew(place.temporaryName, place.handle, error)) return true;
    if (error != kFileExists) return false;
  }
  return false;
}

// The result takes the spelling of the file it replaces (t.bin stays t.bin),
// and the upper-cased name where the name is free.
bool dosPlaceResult(ResultPlace& place, uint16_t& error) {
  char entry[kLongestName + 1];
  const int result = fileOpenOn(place.handle);
  if (result < 0) {
    closeFound(place);
    error = kInvalidHandle;
    return false;
  }
  if (!directoryName(place.name, entry, error)) {
    closeFound(place);
    return false;
  }
  const int there = find(entry);
  if (place.replaces == kReplacesNothing || place.found == kNoHandle) {
    closeFound(place);
    if (there >= 0) {
      error = kFileExists;
      return false;
    }
    for (char* c = entry; *c != 0; ++c) *c = asciiUpper(*c);
  } else {
    const bool sameEntry = there >= 0 && there == fileOpenOn(place.found);
    const FileStamp now = there >= 0 ? stampOfFile(there) : FileStamp{};
    closeFound(place);
    if (!shared_host::foundStillAllows(place, sameEntry, now, true, error)) return false;
    copyName(entry, files[there].name);
    removeName(there);
  }
  copyName(files[result].name, entry);
  files[result].named = true;
  return true;
}

// The temporary entry goes only while it is the run's own.
bool dosDropResult(ResultPlace& place, uint16_t& error) {
  closeFound(place);
  const bool ours = dosIsSameFile(place.handle, place.temporaryName);
  dosClose(place.handle, error);
  if (!ours) {
    error = kFileNotFound;
    return false;
  }
  return dosDelete(place.temporaryName, error);
}

// --- The adapter's file services by handle -------------------------------------------

bool host::readBytes(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
                     uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  const WebFile& file = files[f->file];
  uint32_t n = 0;
  if (f->position < file.length) {
    n = file.length - f->position;
    if (n > count) n = count;
    __builtin_memcpy(buffer, file.bytes + f->position, n);
  }
  f->position += n;
  bytesRead = static_cast<uint16_t>(n);
  return true;
}

// A write that the module's memory has no room for writes no byte, as a
// full disk does.
bool host::writeBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                      uint16_t& bytesWritten, uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  if (!f->writable) {
    error = kAccessDenied;
    return false;
  }
  WebFile& file = files[f->file];
  bytesWritten = 0;
  if (count == 0) return true;
  const uint32_t end = f->position + count;
  if (end < f->position) return true;  // beyond 4 GB: no room
  if (!web_host::enlarge(file.bytes, file.capacity, file.length, end)) return true;
  if (f->position > file.length) __builtin_memset(file.bytes + file.length, 0, f->position - file.length);
  __builtin_memcpy(file.bytes + f->position, buffer, count);
  f->position = end;
  if (end > file.length) file.length = end;
  file.changed = true;
  file.modified = web_host::now();
  ++file.writes;
  bytesWritten = count;
  return true;
}

// Nothing is held: memory is as quick as a held write.
bool host::writeWorkBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                          uint16_t& bytesWritten, uint16_t& error) {
  return writeBytes(handle, buffer, count, bytesWritten, error);
}

bool host::stampOf(uint16_t handle, FileStamp& stamp) {
  const int file = fileOpenOn(handle);
  if (file >= 0) stamp = stampOfFile(file);
  return file >= 0;
}

bool host::lastWrite(uint16_t handle, LocalTime& time, uint16_t& error) {
  const int file = fileOpenOn(handle);
  if (file < 0) {
    error = kInvalidHandle;
    return false;
  }
  time = web_host::localTimeOf(files[file].modified);
  return true;
}

bool host::setLastWrite(uint16_t handle, const LocalTime& time, uint16_t& error) {
  const int file = fileOpenOn(handle);
  if (file < 0) {
    error = kInvalidHandle;
    return false;
  }
  double seconds;
  if (!web_host::secondsOf(time, seconds)) {
    error = kSomeError;  // mktime's failure on Linux
    return false;
  }
  files[file].modified = seconds;
  files[file].changed = true;
  return true;
}

// The commands beside the conversion do not run here (no_commands.cpp).
bool host::identityOf(const char* /*name*/, uint16_t handle, uint64_t* identity) {
  const int file = fileOpenOn(handle);
  if (file < 0) return false;
  identity[0] = static_cast<uint64_t>(file);
  identity[1] = identity[2] = identity[3] = 0;
  return true;
}
