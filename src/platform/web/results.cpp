// Results over the page's current directory (directory.h): made under a
// name of their own and put at their name.  No other program changes the
// page's files during a run, yet the calls keep the same steps as on Linux:
// the result is an entry of its own until it is complete, and only then
// takes its name, replacing no file there but the one that the run was
// allowed to replace.  What may stand at the name, and the temporary name,
// are the shared host's rules.
#include "directory.h"
#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "web_host.h"

using namespace web_host;

namespace {

void closeFound(ResultPlace& place) {
  uint16_t error;
  if (place.found != kNoHandle) dosClose(place.found, error);
  place.found = kNoHandle;
}

}  // namespace

bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  place.found = kNoHandle;
  const int file = fileOf(place.name, error);
  if (file < 0 || !openHandle(file, false, place.found, error)) return false;
  length = files[file].length;
  place.foundStamp = stampOfFile(file);
  return true;
}

// The empty file is looked at once more: replaced later only while it stays
// empty.  A page's file has one name, and the run may write it.
bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  const int found = fileOpenOn(place.found);
  if (place.replaces != kReplacesEmpty || found < 0) return true;
  return shared_host::emptyFileMayGo(files[found].length, true, error);
}

// Beside the result's name, under the shared rule of its temporary name
// (the page has no process number: 1), created only where that name is free.
bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!shared_host::temporaryNameOf(place.name, 1, attempt, place.temporaryName,
                                      sizeof place.temporaryName)) {
      error = kPathNotFound;
      return false;
    }
    if (dosCreateNew(place.temporaryName, place.handle, error)) return true;
    if (error != kFileExists) return false;
  }
  return false;
}

// The result takes the spelling of the file it replaces (t.bin stays t.bin),
// and the upper-cased name where the name is free.
bool dosPlaceResult(ResultPlace& place, uint16_t& error) {
  char entry[kLongestName + 1];
  const int result = fileOpenOn(place.handle);
  if (result < 0) {
    closeFound(place);
    error = kInvalidHandle;
    return false;
  }
  if (!directoryName(place.name, entry, error)) {
    closeFound(place);
    return false;
  }
  const int there = find(entry);
  if (place.replaces == kReplacesNothing || place.found == kNoHandle) {
    closeFound(place);
    if (there >= 0) {
      error = kFileExists;
      return false;
    }
    upperCase(entry);
  } else {
    const bool sameEntry = there >= 0 && there == fileOpenOn(place.found);
    const FileStamp now = there >= 0 ? stampOfFile(there) : FileStamp{};
    closeFound(place);
    if (!shared_host::foundStillAllows(place, sameEntry, now, true, error)) return false;
    copyName(entry, files[there].name);
    removeName(there);
  }
  copyName(files[result].name, entry);
  files[result].named = true;
  return true;
}

// The temporary entry goes only while it is the run's own.
bool dosDropResult(ResultPlace& place, uint16_t& error) {
  closeFound(place);
  const bool ours = dosIsSameFile(place.handle, place.temporaryName);
  dosClose(place.handle, error);
  if (!ours) {
    error = kFileNotFound;
    return false;
  }
  return dosDelete(place.temporaryName, error);
}

