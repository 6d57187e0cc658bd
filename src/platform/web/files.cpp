// The DOS file services over the page's current directory (directory.h):
// those by name, and the adapter's reads, writes and dates by handle
// (host_adapter.h), whose rules (a file changed while read, the work
// buffer's bounds, the DOS date words) the shared host keeps.
#include "directory.h"
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "web_host.h"

using namespace web_host;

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
  upperCase(entry);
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
  closeHandle(*f);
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

// --- The adapter's file services by handle -----------------------------------------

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

// Nothing is held back: a write into memory costs no system call.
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
