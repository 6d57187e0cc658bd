// The file writes of the POSIX host: the one write loop, and the held
// writes.  The writes from the work buffer go to the file in pieces of 96 KB
// and more that end on a page boundary of the file, which the page cache
// takes faster than the converters' own writes (doc/speed.md has the
// figures).  What is held goes
// out before anything else is done with its file (every file service on a
// handle first calls sendHeldWrites for it), before a work-buffer write to
// another file, and at the end of the process.  A piece that fails or
// writes short is reported by the call that sent it out: a work-buffer
// write then writes nothing (for a full disk) or fails with the error, any
// other call fails with the error, or with code 0 for a full disk.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "posix_host.h"

namespace {

const size_t kPage = 4096;
const size_t kHoldLimit = 98304;
uint8_t heldBytes[kHoldLimit + 65536];
size_t heldCount = 0;
int heldHandle = -1;
size_t heldPageOffset = 0;  // where in a page of the file the held bytes start

// Writes out `count` held bytes and keeps the rest.  False with the error
// (0: a full disk).
bool writeHeld(size_t count, uint16_t& error) {
  const ssize_t done = posix_host::writeUntilFull(heldHandle, heldBytes, count);
  if (done != static_cast<ssize_t>(count)) {
    heldCount = 0;
    heldHandle = -1;
    error = done < 0 ? posix_host::dosErrorFromErrno(errno) : 0;
    return false;
  }
  memmove(heldBytes, heldBytes + count, heldCount - count);
  heldCount -= count;
  heldPageOffset = (heldPageOffset + count) % kPage;
  if (heldCount == 0) heldHandle = -1;
  return true;
}

}  // namespace

ssize_t posix_host::writeUntilFull(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
      break;
    } else {
      if (n == 0) errno = EIO;
      return -1;
    }
  }
  return static_cast<ssize_t>(done);
}

bool posix_host::sendHeldWrites(int handle, uint16_t& error) {
  if (heldHandle < 0 || (handle >= 0 && handle != heldHandle)) return true;
  return writeHeld(heldCount, error);
}

void posix_host::sendHeldWrites() {
  uint16_t error;
  sendHeldWrites(-1, error);
}

bool posix_host::holdWrite(uint16_t handle, const uint8_t* bytes, uint16_t count,
                           uint16_t& bytesWritten, uint16_t& error) {
  if (heldHandle >= 0 && heldHandle != handle && !sendHeldWrites(-1, error)) {
    if (error != 0) return false;
    bytesWritten = 0;
    return true;
  }
  if (heldHandle < 0) {
    // A file whose position is unknown is written as if it were at a page
    // boundary.
    const off_t at = lseek(handle, 0, SEEK_CUR);
    heldPageOffset = at > 0 ? static_cast<size_t>(at) % kPage : 0;
  }
  memcpy(heldBytes + heldCount, bytes, count);
  heldCount += count;
  heldHandle = handle;
  bytesWritten = count;
  const size_t fileEnd = heldPageOffset + heldCount;  // from the first held byte's page
  if (heldCount >= kHoldLimit && !writeHeld(heldCount - fileEnd % kPage, error)) {
    if (error != 0) return false;
    bytesWritten = 0;
  }
  return true;
}
