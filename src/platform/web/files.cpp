// The DOS file services over the page's current directory: files in the
// module's memory, named as the Linux host finds names in a directory (a
// name found exactly or, failing that, ignoring ASCII case; of several, the
// first in byte order; a new name upper-cased).  The directory has no
// directories in it: a name with a directory part is DOS error 3, as a
// missing directory is on Linux.
#include "platform/platform.h"
#include "web_host.h"

namespace {

const uint16_t kPathNotFound = 3;
const uint16_t kNoHandleLeft = 4;
const uint16_t kNoAccess = 5;
const uint16_t kBadHandle = 6;
const uint16_t kOtherError = 14;  // "Some error caused abortion."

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

bool same(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

bool before(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

size_t lengthOf(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// The file of exactly this name, or -1.
int exactly(const char* name) {
  for (int i = 0; i < kFiles; ++i)
    if (files[i].used && files[i].named && same(files[i].name, name)) return i;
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

enum class Named { kFile, kNone, kDirectory };

// The name in the directory that a DOS name stands for: the drive prefix
// dropped, a leading ".\" too, and the '.' of a name without extension.
// kDirectory: the name is the directory itself (error 5 as a file);
// otherwise false with error 3 for a name with a directory part.
bool directoryName(const char* dosName, char* out, Named& what, uint16_t& error) {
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
    what = Named::kDirectory;
    return true;
  }
  if (out[n - 1] == '.') out[--n] = 0;
  what = Named::kFile;
  return true;
}

// The file that a DOS name finds; -1 with error 2, 3 or 5.
int fileOf(const char* dosName, uint16_t& error) {
  char name[kLongestName + 1];
  Named what;
  if (!directoryName(dosName, name, what, error)) return -1;
  if (what == Named::kDirectory) {
    error = kNoAccess;
    return -1;
  }
  const int found = find(name);
  if (found < 0) error = kFileNotFound;
  return found;
}

void copyName(char* to, const char* from) {
  size_t i = 0;
  for (; from[i] != 0 && i < kLongestName; ++i) to[i] = from[i];
  to[i] = 0;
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

bool openHandle(int file, bool writable, uint16_t& handle, uint16_t& error) {
  for (int h = 0; h < kHandles; ++h) {
    if (handles[h].open) continue;
    handles[h] = {true, writable, static_cast<uint16_t>(file), 0};
    ++files[file].opens;
    handle = static_cast<uint16_t>(kFirstHandle + h);
    return true;
  }
  error = kNoHandleLeft;
  return false;
}

void release(int file) {
  if (!files[file].named && files[file].opens == 0) files[file].used = false;
}

void removeName(int file) {
  files[file].named = false;
  release(file);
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
  for (uint32_t i = 0; i < nameLength; ++i) f.name[i] = name[i];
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
WEB_EXPORT(webFileNameLength) uint32_t webFileNameLength(int32_t i) { return lengthOf(files[i].name); }
WEB_EXPORT(webFileBytes) const uint8_t* webFileBytes(int32_t i) { return files[i].bytes; }
WEB_EXPORT(webFileLength) uint32_t webFileLength(int32_t i) { return files[i].length; }
WEB_EXPORT(webFileModified) double webFileModified(int32_t i) { return files[i].modified; }
// The index of the page's file that it still is, unchanged; -1 for a file
// that the run made, wrote or dated.
WEB_EXPORT(webFileSource) int32_t webFileSource(int32_t i) {
  return files[i].changed ? -1 : files[i].source;
}

bool web_host::hasFileForDosName(const char* dosName) {
  uint16_t error;
  return fileOf(dosName, error) >= 0;
}

// --- The DOS services ------------------------------------------------------------

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  const int file = fileOf(name, error);
  return file >= 0 && openHandle(file, false, handle, error);
}

bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  char entry[kLongestName + 1];
  Named what;
  if (!directoryName(name, entry, what, error)) return false;
  if (what == Named::kDirectory) {
    error = kNoAccess;
    return false;
  }
  if (find(entry) >= 0) {
    error = kFileExists;
    return false;
  }
  for (char* c = entry; *c != 0; ++c) *c = asciiUpper(*c);
  const int slot = freeSlot();
  if (slot < 0) {
    error = kNoHandleLeft;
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
    error = kBadHandle;
    return false;
  }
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

// --- Results: made under a name of their own and put at their name --------------
//
// No other program changes the page's files during a run, yet the calls keep
// the same steps as on Linux: the result is an entry of its own until it is
// complete, and only then takes its name, replacing no file there but the one
// that the run was allowed to replace.

namespace {

// The found file's length and date; which file it is, the handle on it tells.
FileStamp stampOf(const WebFile& file) {
  FileStamp stamp = {};
  stamp.words[0] = file.length;
  __builtin_memcpy(&stamp.words[1], &file.modified, sizeof file.modified);
  return stamp;
}

void closeFound(ResultPlace& place) {
  uint16_t error;
  if (place.found != kNoHandle) dosClose(place.found, error);
  place.found = kNoHandle;
}

// The file open on `handle`, or -1.
int fileOpenOn(uint16_t handle) {
  OpenFile* f = openFile(handle);
  return f == nullptr ? -1 : f->file;
}

}  // namespace

bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  place.found = kNoHandle;
  const int file = fileOf(place.name, error);
  if (file < 0 || !openHandle(file, false, place.found, error)) return false;
  length = files[file].length;
  place.foundStamp = stampOf(files[file]);
  return true;
}

// The empty file is looked at once more: replaced later only while it stays
// empty.
bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  const int found = fileOpenOn(place.found);
  if (place.replaces != kReplacesEmpty || found < 0 || files[found].length == 0) return true;
  error = kFileNotEmpty;
  return false;
}

// The result's name followed by ".1.TMP" (the page has no process number),
// created only where that name is free.
bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  const char ending[] = ".1.TMP";
  const size_t length = lengthOf(place.name);
  if (length + sizeof ending > kTemporaryNameSize) {
    error = kPathNotFound;
    return false;
  }
  __builtin_memcpy(place.temporaryName, place.name, length);
  __builtin_memcpy(place.temporaryName + length, ending, sizeof ending);
  return dosCreateNew(place.temporaryName, place.handle, error);
}

// The result takes the spelling of the file it replaces (t.bin stays t.bin),
// and the upper-cased name where the name is free.
bool dosPlaceResult(ResultPlace& place, uint16_t& error) {
  char entry[kLongestName + 1];
  Named what;
  const int result = fileOpenOn(place.handle);
  if (result < 0) {
    closeFound(place);
    error = kBadHandle;
    return false;
  }
  if (!directoryName(place.name, entry, what, error)) {
    closeFound(place);
    return false;
  }
  if (what == Named::kDirectory) {
    closeFound(place);
    error = kNoAccess;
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
    const int found = fileOpenOn(place.found);
    const FileStamp now = there >= 0 ? stampOf(files[there]) : FileStamp{};
    const bool unchanged =
        there >= 0 && there == found &&
        (place.replaces == kReplacesAsked
             ? __builtin_memcmp(now.words, place.foundStamp.words, sizeof now.words) == 0
             : files[there].length == 0);
    closeFound(place);
    if (!unchanged) {
      error = kFileChanged;
      return false;
    }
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

namespace {

bool readInto(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
              uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kBadHandle;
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
bool writeFrom(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
               uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kBadHandle;
    return false;
  }
  if (!f->writable) {
    error = kNoAccess;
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
  bytesWritten = count;
  return true;
}

bool inWorkBuffer(uint32_t offset, uint16_t count, uint16_t& error) {
  if (offset <= kWorkBufferSize && count <= kWorkBufferSize - offset) return true;
  error = kOtherError;
  return false;
}

}  // namespace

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
  return inWorkBuffer(offset, count, error) &&
         readInto(handle, workBufferMemory + offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesWritten,
                  uint16_t& error) {
  return inWorkBuffer(offset, count, error) &&
         writeFrom(handle, workBufferMemory + offset, count, bytesWritten, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kBadHandle;
    return false;
  }
  int64_t base = method == kSeekFromStart ? 0 : method == kSeekFromCurrent ? f->position : files[f->file].length;
  int64_t at = base + offset;
  if (at < 0 || at > 0xFFFFFFFF) {
    error = kOtherError;  // EINVAL on Linux
    return false;
  }
  f->position = static_cast<uint32_t>(at);
  position = f->position;
  return true;
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kBadHandle;
    return false;
  }
  web_host::packDateTime(files[f->file].modified, date, time);
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  OpenFile* f = openFile(handle);
  if (f == nullptr) {
    error = kBadHandle;
    return false;
  }
  double seconds;
  if (!web_host::unpackDateTime(date, time, seconds)) {
    error = kOtherError;  // mktime's failure on Linux
    return false;
  }
  files[f->file].modified = seconds;
  files[f->file].changed = true;
  return true;
}

bool dosIsSameFile(uint16_t handle, const char* name) {
  OpenFile* f = openFile(handle);
  uint16_t error;
  return f != nullptr && fileOf(name, error) == f->file;
}
