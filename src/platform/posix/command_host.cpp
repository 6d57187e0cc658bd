// The commands' calls of the adapter on Linux: paths found as option F
// finds them, a file's entry by lstat, hard links, temporaries made by
// mkostemp, renames, and lines on the standard streams.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "posix_host.h"

using command_host::NameKind;
using posix_host::failWith;

namespace {

static_assert(host::kCommandPath == PATH_MAX, "a command's path is a Linux path");

void identityOf(const struct stat& st, uint64_t* identity) {
  identity[0] = static_cast<uint64_t>(st.st_dev);
  identity[1] = static_cast<uint64_t>(st.st_ino);
  identity[2] = static_cast<uint64_t>(st.st_size);
  identity[3] = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                static_cast<uint64_t>(st.st_mtim.tv_nsec);
}

// What a file's entry is, by its mode.
NameKind kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return NameKind::kLink;
  return S_ISREG(mode) ? NameKind::kFile : NameKind::kOther;
}

host::NewName newNameFailed(int errnoValue, uint16_t& error) {
  if (errnoValue == EEXIST) return host::NewName::kTaken;
  error = posix_host::dosErrorFromErrno(errnoValue);
  return host::NewName::kFailed;
}

bool writeAll(int fd, const uint8_t* bytes, size_t length) {
  const ssize_t done = posix_host::writeUntilFull(fd, bytes, length);
  if (done >= 0 && static_cast<size_t>(done) != length) errno = ENOSPC;
  return done >= 0 && static_cast<size_t>(done) == length;
}

// The whole 2 MB pages inside a large buffer are made 2 MB at a time as
// they are first written: a file of 16 MB is read with a few faults instead
// of thousands.
void adviseLargePages(uint8_t* bytes, size_t size) {
  const uintptr_t page = 2u << 20;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(bytes) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The length of the directory part of `path`, its last '/' included (0:
// the current directory).
int directoryLengthOf(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
}

}  // namespace

bool host::identityOf(const char*, uint16_t handle, uint64_t* identity) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  ::identityOf(st, identity);
  return true;
}

bool host::commandPath(const char* dosName, bool mayBeNew, char* path, uint16_t& error) {
  const auto final = mayBeNew ? posix_host::FinalName::kMayBeNew : posix_host::FinalName::kMustExist;
  return posix_host::hostPath(dosName, final, path, kCommandPath, error);
}

const char* host::shownName(const char*, const char* path) { return path; }

NameKind host::entryAt(const char* path, uint64_t& length) {
  struct stat st;
  if (lstat(path, &st) != 0) return NameKind::kNothing;
  length = static_cast<uint64_t>(st.st_size);
  return kindOf(st.st_mode);
}

bool host::replacedFileAt(const char* path, ReplacedFile& file, uint16_t& error) {
  struct stat st;
  if (lstat(path, &st) != 0) return failWith(errno, error);
  // the permission bits alone keep no one from renaming over the file
  file.readOnly = false;
  file.kind = kindOf(st.st_mode);
  ::identityOf(st, file.identity);
  file.mode = st.st_mode & 07777;
  file.owner = st.st_uid;
  file.group = st.st_gid;
  file.accessed[0] = st.st_atim.tv_sec, file.accessed[1] = st.st_atim.tv_nsec;
  file.modified[0] = st.st_mtim.tv_sec, file.modified[1] = st.st_mtim.tv_nsec;
  return true;
}

host::NewName host::linkNew(const char* from, const char* to, uint16_t& error) {
  if (link(from, to) == 0) return NewName::kMade;
  const int e = errno;
  if (e == EPERM || e == EXDEV || e == ENOTSUP || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS) {
    return NewName::kImpossible;
  }
  return newNameFailed(e, error);
}

// The copy is of the bytes as read: the old bytes with the old mode and
// time, flushed.
host::NewName host::copyNew(const char*, const char* to, const uint8_t* bytes, size_t length,
                            const ReplacedFile& file, uint16_t& error) {
  const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, file.mode);
  if (fd < 0) return newNameFailed(errno, error);
  struct timespec times[2];
  times[0].tv_sec = file.accessed[0], times[0].tv_nsec = file.accessed[1];
  times[1].tv_sec = file.modified[0], times[1].tv_nsec = file.modified[1];
  const bool ok = writeAll(fd, bytes, length) && futimens(fd, times) == 0 && fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  if (ok) return NewName::kMade;
  unlink(to);
  return newNameFailed(saved, error);
}

// Named ".mirzel-" and six characters, the names that temporariesBeside
// looks for.
bool host::createBeside(const char* path, const ReplacedFile* replaced, char* temporary,
                        SystemHandle& handle, uint32_t& mode, uint16_t& error) {
  snprintf(temporary, kCommandPath + kNameBeside, "%.*s.mirzel-XXXXXX", directoryLengthOf(path), path);
  const int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) return failWith(errno, error);
  handle = static_cast<SystemHandle>(fd);
  if (replaced != nullptr) {
    mode = replaced->mode;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  return true;
}

bool host::writeWhole(SystemHandle handle, const uint8_t* bytes, size_t length, uint16_t& error) {
  return writeAll(static_cast<int>(handle), bytes, length) || failWith(errno, error);
}

bool host::giveMode(SystemHandle handle, uint32_t mode, const ReplacedFile* replaced, uint16_t& error) {
  const int fd = static_cast<int>(handle);
  if (fchmod(fd, mode) != 0) return failWith(errno, error);
  if (replaced != nullptr && (replaced->owner != geteuid() || replaced->group != getegid())) {
    if (fchown(fd, replaced->owner, replaced->group) != 0) {
      // where the system does not allow the owner, the group may be kept
      fchown(fd, static_cast<uid_t>(-1), replaced->group);
      fchmod(fd, mode);
    }
  }
  return true;
}

bool host::setDosStamp(SystemHandle handle, uint16_t date, uint16_t time, uint16_t& error) {
  struct tm local = {};
  local.tm_year = 80 + (date >> 9);
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  local.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&local);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return futimens(static_cast<int>(handle), times) == 0 || failWith(errno, error);
}

bool host::flushFile(SystemHandle handle, uint16_t& error) {
  return fsync(static_cast<int>(handle)) == 0 || failWith(errno, error);
}

bool host::closeFile(SystemHandle handle, uint16_t& error) {
  return close(static_cast<int>(handle)) == 0 || failWith(errno, error);
}

bool host::renameOver(const char* from, const char* to, uint16_t& error) {
  return rename(from, to) == 0 || failWith(errno, error);
}

host::NewName host::placeNew(const char* from, const char* to, uint16_t& error) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return NewName::kMade;
  const int e = errno;
  if (e != EINVAL && e != ENOSYS && e != ENOTSUP) return newNameFailed(e, error);
  // a file system without it: a second name, then the first one goes
  if (link(from, to) != 0) return newNameFailed(errno, error);
  unlink(from);
  return NewName::kMade;
}

void host::removeFile(const char* path) { unlink(path); }

void host::flushDirectoryOf(const char* path) {
  const int directoryLength = directoryLengthOf(path);
  char directory[PATH_MAX];
  snprintf(directory, sizeof directory, "%.*s", directoryLength, path);
  const int dirFd = open(directoryLength == 0 ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

void host::temporariesBeside(const char*, const char* path, void (*found)(const char* temporary)) {
  const int directoryLength = directoryLengthOf(path);
  char directory[PATH_MAX];
  snprintf(directory, sizeof directory, "%.*s", directoryLength, path);
  DIR* d = opendir(directoryLength == 0 ? "." : directory);
  if (d == nullptr) return;
  // the names that mkostemp gives: ".mirzel-" and six characters
  while (const struct dirent* e = readdir(d)) {
    if (strncmp(e->d_name, ".mirzel-", 8) != 0 || strlen(e->d_name) != 14) continue;
    char left[PATH_MAX + 16];
    snprintf(left, sizeof left, "%s%s", directory, e->d_name);
    struct stat st;
    if (lstat(left, &st) == 0 && S_ISREG(st.st_mode)) found(left);
  }
  closedir(d);
}

void host::writeStandardLine(bool toError, const char* line, size_t length) {
  posix_host::writeUntilFull(toError ? 2 : 1, reinterpret_cast<const uint8_t*>(line), length);
}

uint8_t* host::commandMemory(size_t size) {
  uint8_t* bytes = static_cast<uint8_t*>(malloc(size));
  if (bytes != nullptr) adviseLargePages(bytes, size);
  return bytes;
}

void host::releaseMemory(uint8_t* block) { free(block); }
