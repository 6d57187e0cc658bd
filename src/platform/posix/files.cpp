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
#include "platform/shared/shared_host.h"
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

// A read of a file opened for reading that ended before the length the file
// had when it was opened.
bool endsShort(int fd) {
  uint64_t length;
  if (!shared_host::lengthAtOpen(static_cast<uint16_t>(fd), length)) return false;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  return at >= 0 && static_cast<uint64_t>(at) < length;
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
  shared_host::keepSnapshot(handle);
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
  shared_host::forgetSnapshot(handle);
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

// Reads until `count` bytes or the end.  A read that ends short of the
// length the file had when it was opened is a file changed meanwhile, or one
// whose reads end short of its length.
bool host::readBytes(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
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
  if (done < count && endsShort(handle)) {
    error = shared_host::unchangedSinceOpen(handle) ? kAccessDenied : kFileChanged;
    return false;
  }
  bytesRead = static_cast<uint16_t>(done);
  return true;
}

// A write that the disk has no room for writes fewer bytes, as on DOS.
bool host::writeBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                      uint16_t& bytesWritten, uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  const ssize_t done = posix_host::writeUntilFull(handle, buffer, count);
  if (done < 0) return failWith(errno, error);
  bytesWritten = static_cast<uint16_t>(done);
  return true;
}

bool host::writeWorkBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                          uint16_t& bytesWritten, uint16_t& error) {
  return posix_host::holdWrite(handle, buffer, count, bytesWritten, error);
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

bool host::stampOf(uint16_t handle, FileStamp& stamp) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  stamp = posix_host::stampOf(st);
  return true;
}

bool host::lastWrite(uint16_t handle, LocalTime& written, uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  struct stat st;
  if (fstat(handle, &st) != 0) return failWith(errno, error);
  struct tm local;
  if (localtime_r(&st.st_mtim.tv_sec, &local) == nullptr) {
    written = {st.st_mtim.tv_sec < 0 ? 0 : 9999, 1, 1, 0, 0, 0};
    return true;
  }
  written = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec};
  return true;
}

bool host::setLastWrite(uint16_t handle, const LocalTime& written, uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  struct tm local;
  memset(&local, 0, sizeof local);
  local.tm_year = written.year - 1900;
  local.tm_mon = written.month - 1;
  local.tm_mday = written.day;
  local.tm_hour = written.hour;
  local.tm_min = written.minute;
  local.tm_sec = written.second;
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
