// Results put in place whole, on the hosts with a file system (Linux,
// Windows): made under a name of their own beside their name, and put at
// their name in one step that replaces no file there but the one the user
// allowed to, while it is still that file.  The rules of the name are those
// of results.cpp; the system calls are the adapter's steps (host_adapter.h).
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"

namespace {

void closeFound(ResultPlace& place) {
  uint16_t ignored;
  if (place.found != kNoHandle) dosClose(place.found, ignored);
  place.found = kNoHandle;
}

// Whether the file found at the name is still the entry there and as the
// rule of `replaces` wants it.
bool stillFound(const ResultPlace& place, const host::HostName& path, uint16_t& error) {
  host::FoundNow now;
  if (!host::foundNow(place.found, path, now, error)) return false;
  return shared_host::foundStillAllows(place, now.sameEntry, now.stamp, now.oneNameWritable, error);
}

}  // namespace

bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  place.found = kNoHandle;
  host::HostName path;
  if (!host::hostName(place.name, host::kNameMustExist, path, error)) return false;
  uint16_t found;
  if (!host::openResultEntry(path, found, error)) return false;
  host::FileFacts facts;
  if (!host::factsOf(found, facts) || !facts.plainFile || facts.reparsePoint) {
    return shared_host::refuseOpened(found, error);
  }
  host::refuseIfScreenFile(found, facts, place.name);
  length = facts.length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(facts.length);
  place.found = found;
  place.foundStamp = facts.stamp;
  return true;
}

// The empty file is looked at once more: replaced later only while it stays
// as it is now.
bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  if (place.replaces != kReplacesEmpty || place.found == kNoHandle) return true;
  host::HostName path;
  if (!host::hostName(place.name, host::kNameMustExist, path, error)) return false;
  uint64_t length;
  bool oneNameWritable;
  if (!host::foundLength(place.found, path, length, oneNameWritable, error)) return false;
  return shared_host::emptyFileMayGo(length, oneNameWritable, error);
}

// Beside the result's name, under the shared rule of its temporary name;
// a name that a killed run left is passed by.
bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  host::HostName path;
  if (!host::hostName(place.name, host::kNameMayBeNew, path, error)) return false;
  const char* base = host::temporaryBase(place.name, path);
  const unsigned long process = host::processNumber();
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!shared_host::temporaryNameOf(base, process, attempt, place.temporaryName,
                                      sizeof place.temporaryName)) {
      error = host::kTemporaryNameTooLong;
      return false;
    }
    if (host::createTemporary(place.temporaryName, place.handle, error)) return true;
    if (error != kFileExists) return false;
  }
  error = host::kTemporaryNamesTaken;
  return false;
}

bool dosPlaceResult(ResultPlace& place, uint16_t& error) {
  if (!host::keepResult(place.handle, error)) return false;
  host::HostName path;
  if (!host::hostName(place.name, host::kNameMayBeNew, path, error)) return false;
  host::holdEndingSignals();  // the name to remove goes with the rename
  bool placed;
  if (place.replaces == kReplacesNothing || place.found == kNoHandle) {
    placed = host::placeWithoutReplacing(place.temporaryName, path, error);
  } else {
    // Of the runs that asked about one file, the one that holds its lock
    // replaces it while it is still that file; the others then find another.
    const bool locked = host::lockFound(place.found);
    placed = stillFound(place, path, error) &&
             host::replaceFound(place.found, place.temporaryName, path, error);
    if (locked) host::unlockFound(place.found);
    closeFound(place);  // and with it the lock
  }
  host::releaseEndingSignals(placed);
  closeFound(place);
  return placed;
}

// The temporary file goes only while it is the run's own.
bool dosDropResult(ResultPlace& place, uint16_t& error) {
  closeFound(place);
  uint16_t failure;
  const bool removed = host::removeTemporary(place.handle, place.temporaryName, failure);
  dosClose(place.handle, error);
  if (!removed) error = failure;
  return removed;
}
