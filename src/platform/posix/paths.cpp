// DOS names on this file system: the rules are the shared host's
// (shared/dos_paths.cpp); here are the two looks at the entries it takes.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "posix_host.h"

bool host::hasEntry(const char* path, uint16_t& error) {
  struct stat st;
  if (lstat(path, &st) == 0) return true;
  error = posix_host::dosErrorFromErrno(errno);
  return false;
}

bool host::readDirectory(const char* directory, void (*each)(void* context, const char* name),
                         void* context, uint16_t& error) {
  DIR* dir = opendir(directory);
  if (dir == nullptr) {
    error = posix_host::dosErrorFromErrno(errno);
    return false;
  }
  while (const dirent* entry = readdir(dir)) each(context, entry->d_name);
  closedir(dir);
  return true;
}

bool posix_host::hostPath(const char* dosName, FinalName final, char* out, size_t outSize,
                          uint16_t& error) {
  return shared_host::pathOfDosName(dosName, final == FinalName::kMayBeNew, out, outSize, error);
}
