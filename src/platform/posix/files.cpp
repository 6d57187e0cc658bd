// The DOS file services by handle: a handle is the file descriptor.  The
// steps of those by name (shared/files_by_name.cpp keeps their order).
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

using posix_host::failWith;

static_assert(PATH_MAX <= host::kHostNameSize, "a path fits a host name");

namespace {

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

// Only a regular file is a file: a directory, a device, a FIFO or a socket
// is never opened, read, written or deleted.
bool isFile(const struct stat& st) { return S_ISREG(st.st_mode); }

// A regular file with no fixed length: one of the kernel's own file systems
// (/proc, /sys and the like), whose files say they are regular but are made
// as they are read.
bool hasNoFixedLength(int fd) {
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

void putWide(uint32_t* words, uint64_t value) {
  words[0] = static_cast<uint32_t>(value);
  words[1] = static_cast<uint32_t>(value >> 32);
}

uint64_t wide(const uint32_t* words) { return words[0] | (static_cast<uint64_t>(words[1]) << 32); }

}  // namespace

bool host::hostName(const char* dosName, NameUse use, HostName& name, uint16_t& error) {
  const posix_host::FinalName final =
      use == kNameMustExist ? posix_host::FinalName::kMustExist : posix_host::FinalName::kMayBeNew;
  return posix_host::hostPath(dosName, final, name.bytes, PATH_MAX, error);
}

// Length first, then device, inode and the modification and change times.
FileStamp posix_host::stampOf(const struct stat& st) {
  FileStamp s = {};
  putWide(s.words, static_cast<uint64_t>(st.st_size));
  putWide(s.words + 2, st.st_dev);
  putWide(s.words + 4, st.st_ino);
  putWide(s.words + 6, static_cast<uint64_t>(st.st_mtim.tv_sec));
  s.words[8] = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  putWide(s.words + 9, static_cast<uint64_t>(st.st_ctim.tv_sec));
  s.words[11] = static_cast<uint32_t>(st.st_ctim.tv_nsec);
  return s;
}

bool host::factsOf(uint16_t handle, FileFacts& facts) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  facts.plainFile = isFile(st) && !hasNoFixedLength(handle);
  facts.reparsePoint = false;  // a descriptor is on the file a link leads to
  facts.length = static_cast<uint64_t>(st.st_size);
  facts.stamp = posix_host::stampOf(st);
  return true;
}

// The device and inode of the stamp tell the file.
void host::refuseIfScreenFile(uint16_t, const FileFacts& facts, const char* dosName) {
  struct stat st = {};
  st.st_dev = static_cast<dev_t>(wide(facts.stamp.words + 2));
  st.st_ino = static_cast<ino_t>(wide(facts.stamp.words + 4));
  posix_host::refuseScreenFile(st, dosName);
}

bool host::openToRead(const HostName& name, uint16_t& handle, uint16_t& error) {
  struct stat st;
  if (stat(name.bytes, &st) != 0) return failWith(errno, error);
  if (!isFile(st)) return failWith(EACCES, error);  // looked at, never opened
  return handleFrom(openPath(name.bytes, O_RDONLY, 0), handle, error);
}

// A lease sees every open for writing.
void host::watchForWriters(uint16_t handle) { posix_host::takeReadLease(handle); }

bool host::createNew(const HostName& name, uint16_t& handle, uint16_t& error) {
  const int fd = openPath(name.bytes, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == EEXIST) {
    error = kFileExists;
    return false;
  }
  return handleFrom(fd, handle, error);
}

// A name that went meanwhile counts as a file's.
bool host::plainEntryAt(const HostName& name) {
  struct stat st;
  return lstat(name.bytes, &st) != 0 || isFile(st);
}

bool host::closeHandle(uint16_t handle, uint16_t& error) {
  posix_host::forgetLease(handle);
  if (!posix_host::sendHeldWrites(handle, error)) {
    close(handle);
    return false;
  }
  if (close(handle) != 0 && errno != EINTR) return failWith(errno, error);
  return true;
}

bool dosDelete(const char* name, uint16_t& error) {
  host::HostName path;
  if (!host::hostName(name, host::kNameMustExist, path, error)) return false;
  struct stat st;
  if (lstat(path.bytes, &st) != 0) return failWith(errno, error);
  if (!isFile(st)) return failWith(EACCES, error);  // a link goes nowhere: no result is one
  posix_host::refuseScreenFile(st, name);
  if (unlink(path.bytes) != 0) return failWith(errno, error);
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

bool host::seek(uint16_t handle, SeekMethod method, int32_t offset, uint64_t& position,
                uint16_t& error) {
  if (!posix_host::sendHeldWrites(handle, error)) return false;
  int whence = method == kSeekFromStart ? SEEK_SET : method == kSeekFromCurrent ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(handle, offset, whence);
  if (at < 0) return failWith(errno, error);
  position = static_cast<uint64_t>(at);
  return true;
}

bool host::isRegularFile(uint16_t handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && isFile(st);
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
  host::HostName path;
  uint16_t error;
  if (!host::hostName(name, host::kNameMustExist, path, error)) return false;
  struct stat opened, named;
  if (fstat(handle, &opened) != 0 || stat(path.bytes, &named) != 0) return false;
  if (S_ISDIR(named.st_mode)) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
