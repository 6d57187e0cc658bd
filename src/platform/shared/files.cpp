// The file services by handle that every host over ordinary memory keeps
// alike: reads that see a file changed since it was opened, the work
// buffer's bounds, and the packed DOS date and time.
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"

namespace {

// --- Files that change while they are read -----------------------------------

// What a file opened for reading was when it was opened: a file rewritten
// meanwhile, even to the same length, differs in its times.
struct Snapshot {
  bool kept;
  uint16_t handle;
  FileStamp stamp;
};
const int kSnapshots = 16;
Snapshot snapshots[kSnapshots];

Snapshot* snapshotOf(uint16_t handle) {
  for (Snapshot& s : snapshots)
    if (s.kept && s.handle == handle) return &s;
  return nullptr;
}

// Reads until `count` bytes or the end: fewer bytes than asked means the
// end of the file, as on DOS.  A read that finds nothing more of a file
// that changed since it was opened fails with error 17.
bool readChecked(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
                 uint16_t& error) {
  uint16_t done = 0;
  if (!host::readBytes(handle, buffer, count, done, error)) return false;
  if (done == 0 && !shared_host::unchangedSinceOpen(handle)) {
    error = kFileChanged;
    return false;
  }
  bytesRead = done;
  return true;
}

bool inWorkBuffer(uint32_t offset, uint16_t count, uint16_t& error) {
  if (offset <= kWorkBufferSize && count <= kWorkBufferSize - offset) return true;
  error = kSomeError;
  return false;
}

// --- Dates and times ----------------------------------------------------------

const uint16_t kEarliestDate = (0 << 9) | (1 << 5) | 1;      // 1980-01-01
const uint16_t kEarliestTime = 0;                            // 00:00:00
const uint16_t kLatestDate = (127 << 9) | (12 << 5) | 31;    // 2107-12-31
const uint16_t kLatestTime = (23 << 11) | (59 << 5) | 29;    // 23:59:58

// A time before 1980 is the earliest DOS time, one after 2107 the latest.
void pack(const host::LocalTime& t, uint16_t& date, uint16_t& time) {
  if (t.year < 1980) {
    date = kEarliestDate;
    time = kEarliestTime;
  } else if (t.year > 2107) {
    date = kLatestDate;
    time = kLatestTime;
  } else {
    const int second = t.second > 59 ? 59 : t.second;  // a leap second
    date = static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
    time = static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (second / 2));
  }
}

host::LocalTime unpack(uint16_t date, uint16_t time) {
  return {1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
          time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
}

}  // namespace

void shared_host::keepSnapshot(uint16_t handle) {
  forgetSnapshot(handle);
  for (Snapshot& s : snapshots) {
    if (s.kept) continue;
    s.kept = host::stampOf(handle, s.stamp);
    s.handle = handle;
    return;
  }
}

void shared_host::forgetSnapshot(uint16_t handle) {
  if (Snapshot* s = snapshotOf(handle)) s->kept = false;
}

bool shared_host::unchangedSinceOpen(uint16_t handle) {
  const Snapshot* s = snapshotOf(handle);
  FileStamp now;
  return s == nullptr || (host::stampOf(handle, now) && shared_host::sameStamp(now, s->stamp));
}

bool shared_host::lengthAtOpen(uint16_t handle, uint64_t& length) {
  const Snapshot* s = snapshotOf(handle);
  if (s != nullptr) length = lengthOf(s->stamp);
  return s != nullptr;
}

bool shared_host::readToEnd(uint16_t handle, uint8_t* bytes, size_t size, size_t& length,
                            uint16_t& error) {
  length = 0;
  for (;;) {
    uint16_t got;
    const size_t room = size - length;
    if (room == 0) {
      error = kFileChanged;  // longer than when it was opened
      return false;
    }
    if (!dosRead(handle, bytes + length, room > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(room), got,
                 error)) {
      return false;
    }
    if (got == 0) return true;
    length += got;
  }
}

bool dosRead(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
             uint16_t& error) {
  return readChecked(handle, buffer, count, bytesRead, error);
}

bool dosWrite(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
              uint16_t& error) {
  return host::writeBytes(handle, buffer, count, bytesWritten, error);
}

bool dosReadWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesRead,
                 uint16_t& error) {
  return inWorkBuffer(offset, count, error) &&
         readChecked(handle, workBufferMemory + offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesWritten,
                  uint16_t& error) {
  return inWorkBuffer(offset, count, error) &&
         host::writeWorkBytes(handle, workBufferMemory + offset, count, bytesWritten, error);
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  host::LocalTime written;
  if (!host::lastWrite(handle, written, error)) return false;
  pack(written, date, time);
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  return host::setLastWrite(handle, unpack(date, time), error);
}
