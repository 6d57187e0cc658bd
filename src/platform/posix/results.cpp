// Results put in place whole: made under a name of their own beside their
// name, and put at their name in one step that replaces no file there but
// the one the user allowed to, while it is still that file.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

using posix_host::dosErrorFromErrno;
using posix_host::FinalName;
using posix_host::hostPath;

namespace {

const size_t kPathSize = PATH_MAX;
const unsigned kNoReplace = 1;  // RENAME_NOREPLACE

bool failWith(int errnoValue, uint16_t& error) {
  error = dosErrorFromErrno(errnoValue);
  return false;
}

void putWide(uint32_t* words, uint64_t value) {
  words[0] = static_cast<uint32_t>(value);
  words[1] = static_cast<uint32_t>(value >> 32);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void closeFound(ResultPlace& place) {
  if (place.found != kNoHandle) close(place.found);
  place.found = kNoHandle;
}

// The user may write the file: as root too, a file with no write permission
// for anyone is read-only, as a DOS file with that attribute is.
bool mayWrite(const char* path, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

// Whether the file open on `fd` is still the one at `path` and as the
// shared rule wants it.
bool stillFound(const ResultPlace& place, const char* path, uint16_t& error) {
  struct stat opened, named;
  if (fstat(place.found, &opened) != 0) return failWith(errno, error);
  const bool same = lstat(path, &named) == 0 && sameFile(opened, named);
  return shared_host::foundStillAllows(place, same, posix_host::stampOf(opened),
                                       opened.st_nlink == 1 && mayWrite(path, opened), error);
}

}  // namespace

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

bool posix_host::placeWithoutReplacing(const char* from, const char* to, uint16_t& error) {
  if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kNoReplace) == 0) return true;
  if (errno == EEXIST) {
    error = kFileExists;
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failWith(errno, error);
  // No renameat2 here: a second name, then the temporary one goes.
  if (link(from, to) == 0) {
    unlink(from);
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
  if (rename(from, to) != 0) return failWith(errno, error);
  return true;
}

int posix_host::createBeside(const char* path, char* temporary, size_t size) {
  const unsigned long pid = static_cast<unsigned long>(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!shared_host::temporaryNameOf(path, pid, attempt, temporary, size)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd;
    do {
      fd = open(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  char path[kPathSize];
  place.found = kNoHandle;
  if (!hostPath(place.name, FinalName::kMustExist, path, sizeof path, error)) return false;
  struct stat st;
  if (lstat(path, &st) != 0) return failWith(errno, error);
  if (!S_ISREG(st.st_mode)) return failWith(EACCES, error);  // a link, a directory, a device
  int fd;
  do {
    fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failWith(errno == ELOOP ? EACCES : errno, error);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || posix_host::hasNoFixedLength(fd) ||
      fd > 0xFFFE) {
    close(fd);
    return failWith(EACCES, error);
  }
  posix_host::refuseScreenFile(st, place.name);
  length = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.st_size);
  place.found = static_cast<uint16_t>(fd);
  place.foundStamp = posix_host::stampOf(st);
  return true;
}

// The empty file is looked at once more: replaced later only while it stays
// as it is now.
bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  if (place.replaces != kReplacesEmpty || place.found == kNoHandle) return true;
  char path[kPathSize];
  if (!hostPath(place.name, FinalName::kMustExist, path, sizeof path, error)) return false;
  struct stat st;
  if (fstat(place.found, &st) != 0) return failWith(errno, error);
  return shared_host::emptyFileMayGo(static_cast<uint64_t>(st.st_size),
                                     st.st_nlink == 1 && mayWrite(path, st), error);
}

bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  char path[kPathSize];
  if (!hostPath(place.name, FinalName::kMayBeNew, path, sizeof path, error)) return false;
  int fd = posix_host::createBeside(path, place.temporaryName, sizeof place.temporaryName);
  if (fd < 0) return failWith(errno, error);
  if (fd > 0xFFFE) {
    unlink(place.temporaryName);
    close(fd);
    error = kTooManyOpenFiles;  // no handle the program could hold
    return false;
  }
  posix_host::noteTemporaryFile(place.temporaryName);
  place.handle = static_cast<uint16_t>(fd);
  return true;
}

bool dosPlaceResult(ResultPlace& place, uint16_t& error) {
  char path[kPathSize];
  if (!posix_host::sendHeldWrites(place.handle, error)) return false;
  if (!hostPath(place.name, FinalName::kMayBeNew, path, sizeof path, error)) return false;
  sigset_t saved;
  posix_host::blockHandledSignals(saved);  // the name to remove goes with the rename
  bool placed;
  if (place.replaces == kReplacesNothing || place.found == kNoHandle) {
    placed = posix_host::placeWithoutReplacing(place.temporaryName, path, error);
  } else {
    // Of the runs that asked about one file, the one that holds its lock
    // replaces it while it is still that file; the others then find another.
    while (flock(place.found, LOCK_EX) != 0 && errno == EINTR) {
    }
    placed = stillFound(place, path, error);
    if (placed && rename(place.temporaryName, path) != 0) placed = failWith(errno, error);
    closeFound(place);  // and with it the lock
  }
  if (placed) posix_host::forgetTemporaryFile();
  posix_host::restoreSignalMask(saved);
  closeFound(place);
  return placed;
}

// The temporary file goes only while it is the run's own.
bool dosDropResult(ResultPlace& place, uint16_t& error) {
  closeFound(place);
  struct stat opened, named;
  const bool ours = fstat(place.handle, &opened) == 0 && lstat(place.temporaryName, &named) == 0 &&
                    sameFile(opened, named);
  sigset_t saved;
  posix_host::blockHandledSignals(saved);
  posix_host::forgetTemporaryFile();
  const bool removed = ours && unlink(place.temporaryName) == 0;
  const int failure = errno;
  posix_host::restoreSignalMask(saved);
  dosClose(place.handle, error);
  if (!ours) return failWith(ENOENT, error);
  return removed || failWith(failure, error);
}
