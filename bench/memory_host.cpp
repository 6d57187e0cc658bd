/*
 * Carries out the platform operations on a table of named byte vectors and runs the whole program
 * over them. run() restores the program's records, sets the command tail and calls runMirzel(),
 * whose file calls go through a small table of handles into the stored files. dosTerminate() ends
 * the run by jumping back into run(), which then frees the handles. Files and their contents
 * outlive a run, so the caller can prepare input before it and look at output after it. An
 * operation that fails returns false and sets a DOS error code.
 */
#include "memory_host.h"

#include <setjmp.h>
#include <string.h>

#include <map>

#include "cmdline/options.h"
#include "frame/driver.h"
#include "platform/platform.h"

// run() does not clear this buffer, so a run starts with what the one before left in it.
uint8_t posixWorkBuffer[kWorkBufferSize];

namespace {

struct File {
  // A removed file stays in the table with this false, so look names up through lookUp(), not by a
  // bare find.
  bool exists = false;
  std::vector<uint8_t> bytes;
  uint16_t date = 0;
  uint16_t time = 0;
};

struct Handle {
  File* file = nullptr;  // nullptr: the handle is free
  size_t position = 0;
};

const uint16_t kFileNotFound = 2;
const uint16_t kTooManyOpenFiles = 4;
const uint16_t kInvalidHandle = 6;
const uint16_t kFirstHandle = 5;  // after the five that DOS keeps open
const size_t kHandleCount = 8;

// Handles keep pointers to the entries. That holds because a std::map does not move its elements
// on insertion and no entry is erased here.
std::map<std::string, File> files;
Handle handles[kHandleCount];

std::string commandTail;
// Valid only while run() is active, since it is run()'s frame that the jump returns to.
jmp_buf endOfRun;
int exitCode = 0;

// The records the option parser fills, as they were before the first run.
bool recordsSaved = false;
ConversionSettings savedSettings;
FileNameParts savedFileName;

File* lookUp(const char* name) {
  auto it = files.find(name);
  return it != files.end() && it->second.exists ? &it->second : nullptr;
}

// Handle 5 is slot 0 and handle 12 is slot 7; any other number, or a free slot, gives nullptr.
Handle* handleOf(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return nullptr;
  Handle* h = &handles[handle - kFirstHandle];
  return h->file != nullptr ? h : nullptr;
}

bool openHandle(File* file, uint16_t& handle, uint16_t& error) {
  for (size_t i = 0; i < kHandleCount; ++i) {
    if (handles[i].file == nullptr) {
      handles[i].file = file;
      handles[i].position = 0;
      handle = static_cast<uint16_t>(kFirstHandle + i);
      return true;
    }
  }
  error = kTooManyOpenFiles;
  return false;
}

// A short read is a success: at position 90 of a 100-byte file, a count of 32 gives 10 bytes, and
// the next read gives 0, which marks the end.
bool readInto(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
              uint16_t& error) {
  Handle* h = handleOf(handle);
  if (h == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  const std::vector<uint8_t>& bytes = h->file->bytes;
  size_t available = h->position < bytes.size() ? bytes.size() - h->position : 0;
  size_t n = count < available ? count : available;
  memcpy(buffer, bytes.data() + h->position, n);
  h->position += n;
  bytesRead = static_cast<uint16_t>(n);
  return true;
}

bool writeFrom(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
               uint16_t& error) {
  Handle* h = handleOf(handle);
  if (h == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  std::vector<uint8_t>& bytes = h->file->bytes;
  // Grows the file only when the write passes its end: 32 bytes at position 90 make 100 bytes into
  // 122. A gap left by a seek past the end is filled with zeros.
  if (bytes.size() < h->position + count) bytes.resize(h->position + count);
  memcpy(bytes.data() + h->position, buffer, count);
  h->position += count;
  bytesWritten = count;
  return true;
}

}  // namespace

namespace memory_host {

void putFile(const std::string& name, const std::vector<uint8_t>& bytes, uint16_t date,
             uint16_t time) {
  File& file = files[name];
  file.exists = true;
  file.bytes = bytes;
  file.date = date;
  file.time = time;
}

const std::vector<uint8_t>* findFile(const std::string& name) {
  File* file = lookUp(name.c_str());
  return file != nullptr ? &file->bytes : nullptr;
}

void removeFile(const std::string& name) {
  File* file = lookUp(name.c_str());
  if (file == nullptr) return;
  file->exists = false;
  file->bytes.clear();
}

int run(const std::string& options) {
  if (!recordsSaved) {
    // Must happen before the first runMirzel(), because the option parser changes these records.
    savedSettings = settings;
    savedFileName = fileName;
    recordsSaved = true;
  }
  settings = savedSettings;
  fileName = savedFileName;
  commandTail = options + '\r';
  // setjmp gives 0 when called directly and 1 after dosTerminate() jumps, so the program is not
  // started a second time. The jump skips the frames between, which must not hold objects that
  // need destructors.
  if (setjmp(endOfRun) == 0) runMirzel();
  for (Handle& h : handles) h.file = nullptr;  // DOS closes them at exit
  return exitCode;
}

}  // namespace memory_host

// --- The platform operations ------------------------------------------------

uint8_t dosVersionMajor() { return 5; }

bool dosShrinkToImage(uint16_t& /*error*/) { return true; }

// The work buffer is a static array, so there is nothing to allocate.
bool dosAllocateWorkBuffer(uint16_t& /*error*/) { return true; }

void dosTerminate(uint8_t code) {
  exitCode = code;
  longjmp(endOfRun, 1);
}

void dosTerminateVersion1() { dosTerminate(0); }

const uint8_t* dosCommandTail() { return reinterpret_cast<const uint8_t*>(commandTail.c_str()); }

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  File* file = lookUp(name);
  if (file == nullptr) {
    error = kFileNotFound;
    return false;
  }
  return openHandle(file, handle, error);
}

bool dosCreate(const char* name, uint16_t& handle, uint16_t& error) {
  File& file = files[name];
  // Creating over an existing name empties that file and reuses its entry.
  file.exists = true;
  file.bytes.clear();
  file.date = 0x0021;  // 1980-01-01
  file.time = 0;
  return openHandle(&file, handle, error);
}

bool dosClose(uint16_t handle, uint16_t& error) {
  Handle* h = handleOf(handle);
  if (h == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  h->file = nullptr;
  return true;
}

bool dosDelete(const char* name, uint16_t& error) {
  if (lookUp(name) == nullptr) {
    error = kFileNotFound;
    return false;
  }
  memory_host::removeFile(name);
  return true;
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
  if (offset + count > kWorkBufferSize) {
    error = kInvalidHandle;
    return false;
  }
  return readInto(handle, posixWorkBuffer + offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesWritten,
                  uint16_t& error) {
  if (offset + count > kWorkBufferSize) {
    error = kInvalidHandle;
    return false;
  }
  return writeFrom(handle, posixWorkBuffer + offset, count, bytesWritten, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  Handle* h = handleOf(handle);
  if (h == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  int64_t base = method == kSeekFromStart     ? 0
                 : method == kSeekFromCurrent ? static_cast<int64_t>(h->position)
                                              : static_cast<int64_t>(h->file->bytes.size());
  int64_t at = base + offset;
  // A seek to before the start stops at 0: from the end of a 10-byte file, an offset of -20 gives
  // -10, then 0.
  if (at < 0) at = 0;
  h->position = static_cast<size_t>(at);
  position = static_cast<uint32_t>(at);
  return true;
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  Handle* h = handleOf(handle);
  if (h == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  date = h->file->date;
  time = h->file->time;
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  Handle* h = handleOf(handle);
  if (h == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  // Writes leave the date and time alone, so the order of writing and stamping does not matter.
  h->file->date = date;
  h->file->time = time;
  return true;
}

bool dosIsSameFile(uint16_t handle, const char* name) {
  Handle* h = handleOf(handle);
  // Compares table entries, not contents; a name that does not exist gives nullptr, which no open
  // handle holds.
  return h != nullptr && lookUp(name) == h->file;
}

void biosTeletype(uint8_t /*character*/) {}

void biosSetCursor(uint8_t /*row*/, uint8_t /*column*/) {}

void biosWriteCharacter(uint8_t /*character*/, uint8_t /*attribute*/) {}

// The scan code is in the high byte and the character in the low byte.
uint16_t biosReadKey() { return 0x316E; }  // 'n'
