// The steps of a result's placing (shared/result_place.cpp keeps their
// order): the entry at the result's name opened as itself, the temporary
// file beside it, the rename that replaces nothing and its fallbacks.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

using posix_host::failWith;

namespace {

const unsigned kNoReplace = 1;  // RENAME_NOREPLACE
sigset_t signalsBeforePlacing;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The user may write the file: as root too, a file with no write permission
// for anyone is read-only, as a DOS file with that attribute is.
bool mayWrite(const char* path, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool host::openResultEntry(const HostName& name, uint16_t& found, uint16_t& error) {
  struct stat st;
  if (lstat(name.bytes, &st) != 0) return failWith(errno, error);
  if (!S_ISREG(st.st_mode)) return failWith(EACCES, error);  // a link, a directory, a device
  int fd;
  do {
    fd = open(name.bytes, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failWith(errno == ELOOP ? EACCES : errno, error);
  if (fd > 0xFFFE) {  // kNoHandle is no handle
    close(fd);
    return failWith(EACCES, error);
  }
  found = static_cast<uint16_t>(fd);
  return true;
}

bool host::foundLength(uint16_t found, const HostName& name, uint64_t& length,
                       bool& oneNameWritable, uint16_t& error) {
  struct stat st;
  if (fstat(found, &st) != 0) return failWith(errno, error);
  length = static_cast<uint64_t>(st.st_size);
  oneNameWritable = st.st_nlink == 1 && mayWrite(name.bytes, st);
  return true;
}

bool host::foundNow(uint16_t found, const HostName& name, FoundNow& now, uint16_t& error) {
  struct stat opened, named;
  if (fstat(found, &opened) != 0) return failWith(errno, error);
  now.sameEntry = lstat(name.bytes, &named) == 0 && sameFile(opened, named);
  now.stamp = posix_host::stampOf(opened);
  now.oneNameWritable = opened.st_nlink == 1 && mayWrite(name.bytes, opened);
  return true;
}

// The path found, so that the temporary file lands beside the entry found
// whatever the case it was typed in.
const char* host::temporaryBase(const char*, const HostName& name) { return name.bytes; }
unsigned long host::processNumber() { return static_cast<unsigned long>(getpid()); }
const uint16_t host::kTemporaryNameTooLong = kSomeError;  // ENAMETOOLONG
const uint16_t host::kTemporaryNamesTaken = kSomeError;   // EEXIST

// Mode 0666 less the umask, as a new file gets.
bool host::createTemporary(const char* temporaryName, uint16_t& handle, uint16_t& error) {
  int fd;
  do {
    fd = open(temporaryName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) {
    error = kFileExists;
    return false;
  }
  if (fd < 0) return failWith(errno, error);
  if (fd > 0xFFFE) {
    unlink(temporaryName);
    close(fd);
    error = kTooManyOpenFiles;  // no handle the program could hold
    return false;
  }
  posix_host::noteTemporaryFile(temporaryName);
  handle = static_cast<uint16_t>(fd);
  return true;
}

bool host::keepResult(uint16_t handle, uint16_t& error) {
  return posix_host::sendHeldWrites(handle, error);
}

void host::holdEndingSignals() { posix_host::blockHandledSignals(signalsBeforePlacing); }
void host::releaseEndingSignals(bool placed) {
  if (placed) posix_host::forgetTemporaryFile();
  posix_host::restoreSignalMask(signalsBeforePlacing);
}

bool host::placeWithoutReplacing(const char* temporaryName, const HostName& name,
                                 uint16_t& error) {
  const char* to = name.bytes;
  if (syscall(SYS_renameat2, AT_FDCWD, temporaryName, AT_FDCWD, to, kNoReplace) == 0) return true;
  if (errno == EEXIST) {
    error = kFileExists;
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failWith(errno, error);
  // No renameat2 here: a second name, then the temporary one goes.
  if (link(temporaryName, to) == 0) {
    unlink(temporaryName);
    return true;
  }
  if (errno == EEXIST) {
    error = kFileExists;
    return false;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return failWith(errno, error);
  // A file system with neither (FAT): the name is checked free, and a file
  // made there between the check and the rename is replaced.
  struct stat st;
  if (lstat(to, &st) == 0) {
    error = kFileExists;
    return false;
  }
  if (errno != ENOENT) return failWith(errno, error);
  if (rename(temporaryName, to) != 0) return failWith(errno, error);
  return true;
}

bool host::lockFound(uint16_t found) {
  int locked;
  do {
    locked = flock(found, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

void host::unlockFound(uint16_t) {}  // the close gives it back

bool host::replaceFound(uint16_t, const char* temporaryName, const HostName& name,
                        uint16_t& error) {
  return rename(temporaryName, name.bytes) == 0 || failWith(errno, error);
}

bool host::removeTemporary(uint16_t handle, const char* temporaryName, uint16_t& error) {
  struct stat opened, named;
  const bool ours = fstat(handle, &opened) == 0 && lstat(temporaryName, &named) == 0 &&
                    sameFile(opened, named);
  sigset_t saved;
  posix_host::blockHandledSignals(saved);
  posix_host::forgetTemporaryFile();
  const bool removed = ours && unlink(temporaryName) == 0;
  const int failure = errno;
  posix_host::restoreSignalMask(saved);
  if (!ours) return failWith(ENOENT, error);
  return removed || failWith(failure, error);
}
