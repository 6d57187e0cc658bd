// The DOS file services by name that the hosts with a file system keep
// alike (Linux, Windows): only a plain file is opened for reading, a file is
// created only where its name is free, and a position has 32 bits.  The
// system calls are the adapter's steps (host_adapter.h).
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"

// A file opened that is no file to read: a directory, a device, a FIFO, a
// kernel's file with no fixed length.
bool shared_host::refuseOpened(uint16_t handle, uint16_t& error) {
  uint16_t ignored;
  dosClose(handle, ignored);
  error = kAccessDenied;
  return false;
}

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  host::HostName path;
  if (!host::hostName(name, host::kNameMustExist, path, error)) return false;
  if (!host::openToRead(path, handle, error)) return false;
  host::FileFacts facts;
  if (!host::factsOf(handle, facts) || !facts.plainFile) return shared_host::refuseOpened(handle, error);
  host::refuseIfScreenFile(handle, facts, name);
  shared_host::keepSnapshot(handle);
  // A host that sees every open for writing watches for it; elsewhere the
  // snapshot's times see what their resolution shows.
  host::watchForWriters(handle);
  return true;
}

bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  host::HostName path;
  if (!host::hostName(name, host::kNameMayBeNew, path, error)) return false;
  if (host::createNew(path, handle, error)) return true;
  // Something is there: a file is "exists"; a link or anything else at the
  // name is nothing to write through.
  if (error == kFileExists && !host::plainEntryAt(path)) error = kAccessDenied;
  return false;
}

bool dosClose(uint16_t handle, uint16_t& error) {
  shared_host::forgetSnapshot(handle);
  return host::closeHandle(handle, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  uint64_t at;
  if (!host::seek(handle, method, offset, at, error)) return false;
  // A DOS position has 32 bits.  A regular file beyond them reports the
  // largest, so that its length reads as too big rather than as a failing
  // seek; anything else there (a directory's end) is no DOS position at all.
  if (at > 0xFFFFFFFFu) {
    if (!host::isRegularFile(handle)) {
      error = kSomeError;
      return false;
    }
    at = 0xFFFFFFFFu;
  }
  position = static_cast<uint32_t>(at);
  return true;
}
