// The DOS file services by handle: a handle is the file descriptor.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "posix_host.h"

using posix_host::dosErrorFromErrno;
using posix_host::FinalName;
using posix_host::hostPath;

namespace {

const size_t kPathSize = PATH_MAX;

bool failWith(int errnoValue, uint16_t& error) {
  error = dosErrorFromErrno(errnoValue);
  return false;
}

// Opens without waiting on a FIFO or a device, then clears O_NONBLOCK again.
int openPath(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool handleFrom(int fd, uint16_t& handle, uint16_t& error) {
  if (fd < 0) return failWith(errno, error);
  if (fd > 0xFFFF) {
    close(fd);
    error = kTooManyOpenFiles;  // no handle the program could hold
    return false;
  }
  handle = static_cast<uint16_t>(fd);
  return true;
}

// --- Files that change while they are read -----------------------------------

// What a file opened for reading was when it was opened: a file rewritten
// meanwhile, even to the same length, differs in its modification or change
// time.
struct ReadSnapshot {
  int fd;  // -1: unused
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified, changed;
};
const int kSnapshots = 4;
ReadSnapshot snapshots[kSnapshots] = {{-1, 0, 0, 0, {}, {}}, {-1, 0, 0, 0, {}, {}},
                                      {-1, 0, 0, 0, {}, {}}, {-1, 0, 0, 0, {}, {}}};

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void forgetSnapshot(int fd) {
  for (ReadSnapshot& s : snapshots)
    if (s.fd == fd) s.fd = -1;
}

void takeSnapshot(int fd, const struct stat& st) {
  forgetSnapshot(fd);
  for (ReadSnapshot& s : snapshots) {
    if (s.fd >= 0) continue;
    s = {fd, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return;
  }
}

// False when the file open on `fd` is no longer as it was opened.
bool unchangedSinceOpen(int fd) {
  struct stat now;
  for (const ReadSnapshot& s : snapshots) {
    if (s.fd != fd) continue;
    if (fstat(fd, &now) != 0) return false;
    return now.st_dev == s.device && now.st_ino == s.inode && now.st_size == s.size &&
           sameTime(now.st_mtim, s.modified) && sameTime(now.st_ctim, s.changed);
  }
  return true;
}

// A read of a file opened for reading that ended before the length the file
// had when it was opened.
bool endsShort(int fd) {
  for (const ReadSnapshot& s : snapshots) {
    if (s.fd != fd) continue;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    return at >= 0 && at < s.size;
  }
  return false;
}

// Reads until `count` bytes or the end: fewer bytes than asked means the
// end of the file, as on DOS.  A read that finds nothing more of a file
// that changed since it was opened fails with error 17.
bool readAll(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
             uint16_t& error) {
  if (posix_host::leaseBroken(handle)) {
    error = kFileChanged;
    return false;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(handle, buffer + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else if (done == 0) {
      return failWith(errno, error);
    } else {
      break;  // the next read reports it
    }
  }
  if (done == 0 && !unchangedSinceOpen(handle)) {
    error = kFileChanged;
    return false;
  }
  if (done < count && endsShort(handle)) {
    // Changed meanwhile, or a file whose reads end short of its length.
    error = unchangedSinceOpen(handle) ? 5 : kFileChanged;
    return false;
  }
  bytesRead = static_cast<uint16_t>(done);
  return true;
}

// A write that the disk has no room for writes fewer bytes, as on DOS.
bool writeAll(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
              uint16_t& error) {
  const ssize_t done = posix_host::writeUntilFull(handle, buffer, count);
  if (done < 0) return failWith(errno, error);
  bytesWritten = static_cast<uint16_t>(done);
  return true;
}

// --- Dates and times ----------------------------------------------------------

const uint16_t kEarliestDate = (0 << 9) | (1 << 5) | 1;      // 1980-01-01
const uint16_t kEarliestTime = 0;                            // 00:00:00
const uint16_t kLatestDate = (127 << 9) | (12 << 5) | 31;    // 2107-12-31
const uint16_t kLatestTime = (23 << 11) | (59 << 5) | 29;    // 23:59:58

void packDateTime(time_t t, uint16_t& date, uint16_t& time) {
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) {
    bool early = t < 0;
    date = early ? kEarliestDate : kLatestDate;
    time = early ? kEarliestTime : kLatestTime;
    return;
  }
  int year = local.tm_year + 1900;
  if (year < 1980) {
    date = kEarliestDate;
    time = kEarliestTime;
  } else if (year > 2107) {
    date = kLatestDate;
    time = kLatestTime;
  } else {
    int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
  }
}

}  // namespace

namespace {

// Only a regular file is a file: a directory, a device, a FIFO or a socket
// is never opened, read, written or deleted.
bool isFile(const struct stat& st) { return S_ISREG(st.st_mode); }

bool refuseUnlessFile(int fd, uint16_t& handle, uint16_t& error, struct stat* opened = nullptr) {
  struct stat st;
  if (fd < 0) return failWith(errno, error);
  if (fstat(fd, &st) != 0 || !isFile(st)) {
    close(fd);
    return failWith(EACCES, error);
  }
  if (opened != nullptr) *opened = st;
  return handleFrom(fd, handle, error);
}

}  // namespace

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  char path[kPathSize];
  if (!hostPath(name, FinalName::kMustExist, path, sizeof path, error)) return false;
  struct stat st;
  if (stat(path, &st) != 0) return failWith(errno, error);
  if (!isFile(st)) return failWith(EACCES, error);  // looked at, never opened
  if (!refuseUnlessFile(openPath(path, O_RDONLY, 0), handle, error, &st)) return false;
  if (posix_host::hasNoFixedLength(handle)) {
    close(handle);
    return failWith(EACCES, error);  // as for a device
  }
  posix_host::refuseScreenFile(st, name);
  takeSnapshot(handle, st);
  // A lease sees every open for writing; where there is none, the
  // snapshot's times see what their resolution shows.
  posix_host::takeReadLease(handle);
  return true;
}

bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  char path[kPathSize];
  if (!hostPath(name, FinalName::kMayBeNew, path, sizeof path, error)) return false;
  int fd = openPath(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Something is there: a file is "exists"; a link or anything else at
    // the name is nothing to write through.
    struct stat st;
    if (lstat(path, &st) == 0 && !isFile(st)) return failWith(EACCES, error);
    error = kFileExists;
    return false;
  }
  return handleFrom(fd, handle, error);
}

bool dosClose(uint16_t handle, uint16_t& error) {
  forgetSnapshot(handle);
  posix_host::forgetLease(handle);
  if (!posix_host::sendHeldWrites(handle, error)) {
    close(handle);
    return false;
  }
  if (close(handle) != 0 && errno != EINTR) return failWith(errno, error);
  return true;
}

// The kernel's own file systems, whose files say they are regular but are
// made as they are read.
bool posix_host::hasNoFixedLength(int fd) {
  static const unsigned long kKernelFileSystems[] = {
      0x9FA0,      // proc
      0x62656572,  // sysfs
      0x64626720,  // debugfs
      0x74726163,  // tracefs
      0x73636673,  // securityfs
      0x27E0EB,    // cgroup
      0x63677270,  // cgroup2
      0x62656570,  // configfs
      0xCAFE4A11,  // bpf
      0x6165676C,  // pstore
      0xDE5E81E4,  // efivarfs
  };
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  for (unsigned long type : kKernelFileSystems)
    if (static_cast<unsigned long>(fs.f_type) == type) return true;
  return false;
}

bool dosDelete(const char* name, uint16_t& error) {
  char path[kPathSize];
  if (!hostPath(name, FinalName::kMustExist, path, sizeof path, error)) return false;
  struct stat st;
  if (lstat(path, &st) != 0) return failWith(errno, error);
  if (!isFile(st)) return failWith(EACCES, error);  // a link goes nowhere: no result is one
  posix_host::refuseScreenFile(st, name);
  if (unlink(path) != 0) return failWith(errno, error);
  return true;
}

bool dosRead(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
             uint16_t& error) {
  return readAll(handle, buffer, count, bytesRead, error);
}

bool dosWrite(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
              uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  return writeAll(handle, buffer, count, bytesWritten, error);
}

bool dosReadWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesRead,
                 uint16_t& error) {
  if (offset > kWorkBufferSize || count > kWorkBufferSize - offset) return failWith(EFAULT, error);
  return readAll(handle, workBufferMemory + offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesWritten,
                  uint16_t& error) {
  if (offset > kWorkBufferSize || count > kWorkBufferSize - offset) return failWith(EFAULT, error);
  return posix_host::holdWrite(handle, workBufferMemory + offset, count, bytesWritten, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  int whence = method == kSeekFromStart ? SEEK_SET : method == kSeekFromCurrent ? SEEK_CUR : SEEK_END;
  off_t at = lseek(handle, offset, whence);
  if (at < 0) return failWith(errno, error);
  // A DOS position has 32 bits.  A regular file beyond them reports the
  // largest, so that its length reads as too big rather than as a failing
  // seek; anything else there (a directory's end) is no DOS position at all.
  if (static_cast<uint64_t>(at) > 0xFFFFFFFFu) {
    struct stat st;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return failWith(EOVERFLOW, error);
    at = 0xFFFFFFFF;
  }
  position = static_cast<uint32_t>(at);
  return true;
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  struct stat st;
  if (fstat(handle, &st) != 0) return failWith(errno, error);
  packDateTime(st.st_mtim.tv_sec, date, time);
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  struct tm local;
  memset(&local, 0, sizeof local);
  local.tm_year = 80 + (date >> 9);
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  time_t t = mktime(&local);
  if (t == static_cast<time_t>(-1)) return failWith(EINVAL, error);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = t;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (futimens(handle, times) != 0) return failWith(errno, error);
  return true;
}

// The same file: same device and inode, whatever spelling or link led to it.
bool dosIsSameFile(uint16_t handle, const char* name) {
  char path[kPathSize];
  uint16_t error;
  if (!hostPath(name, FinalName::kMustExist, path, sizeof path, error)) return false;
  struct stat opened, named;
  if (fstat(handle, &opened) != 0 || stat(path, &named) != 0) return false;
  if (S_ISDIR(named.st_mode)) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
