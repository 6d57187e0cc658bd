// What the pieces of the POSIX host share among themselves; nothing above
// src/platform includes this.
#ifndef MIRZEL_PLATFORM_POSIX_POSIX_HOST_H
#define MIRZEL_PLATFORM_POSIX_POSIX_HOST_H

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

// The adapter that this host implements (screen, keyboard, start and end).
#include "platform/shared/host_adapter.h"

namespace posix_host {

// --- terminal.cpp: the standard streams as screen and keyboard ---------------

// Opens standard input, output and error on /dev/null where they are closed,
// and notes which of them are terminals.  Called first at start-up.
void openStandardStreams();
// Ends the run when the file `st` describes, found at `name`, is where
// standard output or standard error goes (shared_host::refuseScreenFile): a
// run never writes its screen into its input or a result.
void refuseScreenFile(const struct stat& st, const char* name);

// --- signals.cpp -------------------------------------------------------------
void installSignalHandlers();
// While a key is awaited, a hang-up (SIGHUP) does not end the run: it
// interrupts the read, and keyboardHungUp() turns true.
void setAwaitingKey(bool awaiting);
bool keyboardHungUp();
// The run's temporary result file, removed when SIGINT, SIGTERM or SIGHUP
// (or SIGQUIT) ends the run; one at a time.  The path is copied.
void noteTemporaryFile(const char* path);
void forgetTemporaryFile();
// A read lease on a file open for reading (Linux F_SETLEASE, F_RDLCK): an
// open of the file for writing or a truncation breaks it; the lease is
// then given back at once, so the writer is not held, and
// leaseBroken(fd) turns true.  False where no lease can be had (not the
// file's owner without CAP_LEASE, a writer has it open, a file system
// without leases).
bool takeReadLease(int fd);
bool leaseBroken(int fd);
void forgetLease(int fd);
// Blocks / unblocks the signals whose handlers touch the screen and terminal.
void blockHandledSignals(sigset_t& saved);
void restoreSignalMask(const sigset_t& saved);

// --- dos_errors.cpp ----------------------------------------------------------
uint16_t dosErrorFromErrno(int error);
// Sets `error` to the DOS code of an errno value; false, for a failed step.
inline bool failWith(int errnoValue, uint16_t& error) {
  error = dosErrorFromErrno(errnoValue);
  return false;
}

// --- paths.cpp ---------------------------------------------------------------

enum class FinalName {
  kMustExist,  // open, delete, the same-file test: the last name must be found
  kMayBeNew,   // create: a last name not found is taken as formed
};

// Maps a DOS name to a POSIX path in `out` (size `outSize`), matching each
// component exactly or, failing that, ignoring ASCII case.  False with the
// DOS error code: 3 when a directory on the way is missing, 2 when the last
// name is (kMustExist only).
bool hostPath(const char* dosName, FinalName final, char* out, size_t outSize,
              uint16_t& error);

// --- held_writes.cpp -----------------------------------------------------------
// Writes `count` bytes, through interruptions; returns how many went out
// before a full disk (or a file size limit, SIGXFSZ being ignored) stopped
// it, or -1 with errno set for any other failure.
ssize_t writeUntilFull(int fd, const uint8_t* bytes, size_t count);

// A work-buffer write: held, and sent out later in large pieces; true with
// every byte taken, or with none for a full disk that a piece sent out now
// met, and false with the error of a piece that failed.
bool holdWrite(uint16_t handle, const uint8_t* bytes, uint16_t count, uint16_t& bytesWritten,
               uint16_t& error);

// Sends out what is held for `handle` (every handle for -1): first thing in
// every file service on a handle.  False with the error of a piece that
// failed (0: a full disk).
bool sendHeldWrites(int handle, uint16_t& error);

// Sends out the work-buffer writes still held; at the end of the process.
void sendHeldWrites();

// --- files.cpp -------------------------------------------------------------------

// What the file `st` describes is (FileStamp, host_adapter.h: the length
// first).
FileStamp stampOf(const struct stat& st);

}  // namespace posix_host

#endif
