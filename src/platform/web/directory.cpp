// The page's current directory inside the module: files named as the Linux
// host finds names in a directory (a name found exactly or, failing that,
// ignoring ASCII case; of several, the first in byte order; a new name
// upper-cased).  The directory has no directories in it: a name with a
// directory part is DOS error 3, as a missing directory is on Linux.  The
// page puts its files in and takes them back through the exports below.
#include "directory.h"

#include "platform/shared/text.h"
#include "web_host.h"

web_host::WebFile web_host::files[web_host::kFiles];

namespace {

using namespace web_host;
using shared_host::asciiUpper;
using shared_host::comesBefore;
using shared_host::onlyDots;
using shared_host::sameIgnoringCase;

int32_t filesGiven = 0;

const uint16_t kFirstHandle = 5;  // after the five that DOS opens for a program
const int kHandles = 20;
OpenFile handles[kHandles];

// The file of exactly this name, or -1.
int exactly(const char* name) {
  for (int i = 0; i < kFiles; ++i)
    if (files[i].used && files[i].named && shared_host::sameText(files[i].name, name)) return i;
  return -1;
}

// The slot is free once the file has left the directory and no handle is
// open on it.
void release(int file) {
  if (!files[file].named && files[file].opens == 0) files[file].used = false;
}

}  // namespace

int web_host::find(const char* name) {
  int found = exactly(name);
  if (found >= 0) return found;
  for (int i = 0; i < kFiles; ++i) {
    if (!files[i].used || !files[i].named || !sameIgnoringCase(files[i].name, name)) continue;
    if (found < 0 || comesBefore(files[i].name, files[found].name)) found = i;
  }
  return found;
}

bool web_host::directoryName(const char* dosName, char* out, uint16_t& error) {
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

int web_host::fileOf(const char* dosName, uint16_t& error) {
  char name[kLongestName + 1];
  if (!directoryName(dosName, name, error)) return -1;
  const int found = find(name);
  if (found < 0) error = kFileNotFound;
  return found;
}

void web_host::copyName(char* to, const char* from) {
  size_t n = shared_host::textLength(from);
  if (n > kLongestName) n = kLongestName;
  shared_host::copyBytes(to, from, n);
  to[n] = 0;
}

int web_host::freeSlot() {
  for (int i = 0; i < kFiles; ++i)
    if (!files[i].used) return i;
  return -1;
}

OpenFile* web_host::openFile(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  OpenFile* f = &handles[handle - kFirstHandle];
  return f->open ? f : nullptr;
}

int web_host::fileOpenOn(uint16_t handle) {
  OpenFile* f = openFile(handle);
  return f == nullptr ? -1 : f->file;
}

bool web_host::openHandle(int file, bool writable, uint16_t& handle, uint16_t& error) {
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

void web_host::removeName(int file) {
  files[file].named = false;
  release(file);
}

FileStamp web_host::stampOfFile(int file) {
  const WebFile& f = files[file];
  FileStamp stamp = {};
  stamp.words[0] = f.length;
  stamp.words[2] = static_cast<uint32_t>(file);
  __builtin_memcpy(&stamp.words[3], &f.modified, sizeof f.modified);
  stamp.words[5] = f.writes;
  return stamp;
}

void web_host::upperCase(char* name) {
  for (; *name != 0; ++name) *name = asciiUpper(*name);
}

void web_host::closeHandle(OpenFile& open) {
  open.open = false;
  --files[open.file].opens;
  release(open.file);
}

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

