// The commands' host on Linux: files read whole through the program's own
// file services (so a name is found as option F finds it), lines on the
// standard streams, and a file replaced in place.
#include "commands/command_host.h"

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
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"
#include "posix_host.h"

namespace {

using shared_host::dosNameOf;

bool pathOf(const char* name, char* path, uint16_t& error) {
  char dosName[PATH_MAX];
  dosNameOf(name, dosName, sizeof dosName);
  return posix_host::hostPath(dosName, posix_host::FinalName::kMustExist, path, PATH_MAX, error);
}

void identityOf(const struct stat& st, uint64_t* identity) {
  identity[0] = static_cast<uint64_t>(st.st_dev);
  identity[1] = static_cast<uint64_t>(st.st_ino);
  identity[2] = static_cast<uint64_t>(st.st_size);
  identity[3] = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                static_cast<uint64_t>(st.st_mtim.tv_nsec);
}

void writeLine(int fd, const char* text) {
  shared_host::flushScreen();
  char line[16384];
  size_t n = 0;
  for (const char* p = text; *p != 0 && n + 2 < sizeof line; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    line[n++] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  line[n++] = '\n';
  posix_host::writeUntilFull(fd, reinterpret_cast<const uint8_t*>(line), n);
}

bool failed(command_host::ReplaceResult& result, int errnoValue) {
  result.refusal = command_host::ReplaceRefusal::kFailed;
  result.error = posix_host::dosErrorFromErrno(errnoValue);
  return false;
}

bool writeAll(int fd, const uint8_t* bytes, size_t length) {
  const ssize_t done = posix_host::writeUntilFull(fd, bytes, length);
  if (done >= 0 && static_cast<size_t>(done) != length) errno = ENOSPC;
  return done >= 0 && static_cast<size_t>(done) == length;
}

// The backup as a copy, where the file system makes no hard link: the old
// bytes with the old mode and time, flushed.
bool copyBackup(const char* backup, const command_host::FileRead& file, const struct stat& st) {
  const int fd = open(backup, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
  if (fd < 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  const bool ok = writeAll(fd, file.bytes, file.length) && futimens(fd, times) == 0 && fsync(fd) == 0;
  const int saved = errno;
  close(fd);
  if (!ok) unlink(backup);
  errno = saved;
  return ok;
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

// A new file of its own in the directory of `path`, named ".mirzel-" and six
// characters (the names that leftTemporaries looks for); -1 and errno when
// none can be made.
int temporaryBeside(const char* path, char* temporary, size_t size) {
  const char* slash = strrchr(path, '/');
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  snprintf(temporary, size, "%.*s.mirzel-XXXXXX", directoryLength, path);
  return mkostemp(temporary, O_CLOEXEC);
}

// The directory of `path` to the disk, so that a rename in it lasts.
void syncDirectoryOf(const char* path) {
  const char* slash = strrchr(path, '/');
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  char directory[PATH_MAX];
  snprintf(directory, sizeof directory, "%.*s", directoryLength, path);
  const int dirFd = open(directoryLength == 0 ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

bool linkImpossible(int e) {
  return e == EPERM || e == EXDEV || e == ENOTSUP || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS;
}

}  // namespace

bool host::identityOf(const char*, uint16_t handle, uint64_t* identity) {
  struct stat st;
  if (fstat(handle, &st) != 0) return false;
  ::identityOf(st, identity);
  return true;
}

namespace {

// The commands' blocks live until the process ends, held here so that the
// sanitizer build's leak check sees them held rather than lost.
void* heldBlocks[256];

void hold(void* block, void* in_place_of) {
  for (void*& held : heldBlocks) {
    if (held == in_place_of) {
      held = block;
      return;
    }
  }
}

}  // namespace

void command_host::releaseFile(FileRead& file) {
  hold(nullptr, file.bytes);
  free(file.bytes);
  file.bytes = nullptr;
  file.length = 0;
}

bool command_host::fileIsThere(const char* name) {
  char dosName[PATH_MAX];
  dosNameOf(name, dosName, sizeof dosName);
  return host::findsRegularFile(dosName);
}

uint8_t* command_host::memory(size_t size) {
  uint8_t* bytes = static_cast<uint8_t*>(malloc(size + 1));
  if (bytes != nullptr) adviseLargePages(bytes, size + 1);
  if (bytes != nullptr) hold(bytes, nullptr);
  return bytes;
}

void command_host::writeOutput(const char* text) { writeLine(1, text); }
void command_host::writeError(const char* text) { writeLine(2, text); }

bool command_host::replaceInPlace(const char* name, const FileRead& file, const uint8_t* bytes,
                                  size_t length, const DosStamp* stamp, ReplaceResult& result) {
  result.refusal = ReplaceRefusal::kNone;
  result.error = 0;
  result.backupName[0] = 0;
  char path[PATH_MAX];
  if (!pathOf(name, path, result.error)) {
    result.refusal = ReplaceRefusal::kFailed;
    return false;
  }
  snprintf(result.backupName, sizeof result.backupName, "%.4100s.BAK", path);
  struct stat st;
  if (lstat(path, &st) != 0) return failed(result, errno);
  if (!S_ISREG(st.st_mode)) return failed(result, EACCES);  // a link is never replaced
  uint64_t identity[4];
  identityOf(st, identity);
  if (memcmp(identity, file.identity, sizeof identity) != 0) {
    result.refusal = ReplaceRefusal::kChanged;
    return false;
  }
  char backup[PATH_MAX + 8];
  snprintf(backup, sizeof backup, "%s.BAK", path);
  if (link(path, backup) != 0) {
    if (errno == EEXIST) {
      result.refusal = ReplaceRefusal::kBackupTaken;
      return false;
    }
    if (!linkImpossible(errno)) return failed(result, errno);
    if (!copyBackup(backup, file, st)) {
      if (errno != EEXIST) return failed(result, errno);
      result.refusal = ReplaceRefusal::kBackupTaken;
      return false;
    }
  }
  // the new bytes under a name of their own in the same directory
  char temporary[PATH_MAX + 16];
  const int fd = temporaryBeside(path, temporary, sizeof temporary);
  if (fd < 0) return failed(result, errno);
  bool ok = writeAll(fd, bytes, length) && fchmod(fd, st.st_mode & 07777) == 0;
  if (ok && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // where the system does not allow the owner, the group may be kept
      if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) errno = 0;
      fchmod(fd, st.st_mode & 07777);
    }
  }
  if (ok && stamp != nullptr) {
    struct tm local = {};
    local.tm_year = 80 + (stamp->date >> 9);
    local.tm_mon = ((stamp->date >> 5) & 15) - 1;
    local.tm_mday = stamp->date & 31;
    local.tm_hour = stamp->time >> 11;
    local.tm_min = (stamp->time >> 5) & 63;
    local.tm_sec = (stamp->time & 31) * 2;
    local.tm_isdst = -1;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = mktime(&local);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ok = futimens(fd, times) == 0;
  }
  ok = ok && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && rename(temporary, path) != 0) ok = false, saved = errno;
  if (!ok) {
    unlink(temporary);
    return failed(result, saved);
  }
  // the rename itself to the disk
  syncDirectoryOf(path);
  return true;
}

command_host::NameKind command_host::nameKind(const char* name) {
  char path[PATH_MAX];
  uint16_t error;
  struct stat st;
  if (!pathOf(name, path, error) || lstat(path, &st) != 0) return NameKind::kNothing;
  if (S_ISLNK(st.st_mode)) return NameKind::kLink;
  return S_ISREG(st.st_mode) ? NameKind::kFile : NameKind::kOther;
}

bool command_host::writeNewFile(const char* name, const uint8_t* bytes, size_t length, bool& taken,
                                char* shownName, size_t shownSize, uint16_t& error) {
  taken = false;
  char dosName[PATH_MAX];
  char path[PATH_MAX];
  dosNameOf(name, dosName, sizeof dosName);
  if (!posix_host::hostPath(dosName, posix_host::FinalName::kMayBeNew, path, sizeof path, error)) {
    return false;
  }
  snprintf(shownName, shownSize, "%s", path);
  struct stat st;
  const auto takenAt = [&]() {
    return lstat(path, &st) == 0 && !(S_ISREG(st.st_mode) && st.st_size == 0);
  };
  if (takenAt()) {
    taken = true;
    return false;
  }
  // the bytes under a name of their own in the same directory, flushed
  char temporary[PATH_MAX + 16];
  const int fd = temporaryBeside(path, temporary, sizeof temporary);
  if (fd < 0) {
    error = posix_host::dosErrorFromErrno(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = writeAll(fd, bytes, length) && fchmod(fd, 0666 & ~mask) == 0 && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  // put at the name, never over a file that has taken it meanwhile
  if (ok && renameat2(AT_FDCWD, temporary, AT_FDCWD, path, RENAME_NOREPLACE) != 0) {
    saved = errno;
    ok = false;
    if (saved == EINVAL || saved == ENOSYS || saved == ENOTSUP) {
      // a file system without it: a second name, then the first one goes
      ok = link(temporary, path) == 0;
      saved = errno;
      if (ok) unlink(temporary);
    }
    if (!ok && saved == EEXIST) {
      if (takenAt()) {
        taken = true;
      } else {
        // the empty file at the name is replaced
        ok = rename(temporary, path) == 0;
        saved = errno;
      }
    }
  }
  if (!ok) {
    unlink(temporary);
    if (!taken) error = posix_host::dosErrorFromErrno(saved);
    return false;
  }
  syncDirectoryOf(path);
  return true;
}

void command_host::leftTemporaries(const char* name, void (*found)(const char* temporary)) {
  char dosName[PATH_MAX];
  char path[PATH_MAX];
  uint16_t error;
  dosNameOf(name, dosName, sizeof dosName);
  if (!posix_host::hostPath(dosName, posix_host::FinalName::kMayBeNew, path, sizeof path, error)) return;
  const char* slash = strrchr(path, '/');
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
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
