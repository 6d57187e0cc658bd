// The DOS and BIOS services that the program calls, and nothing else.
//
// Every host (src/platform/posix, src/platform/windows, src/platform/dos,
// src/platform/memory) implements exactly these operations; the code above
// this header never learns which host it runs on.  The core is
// freestanding: it may include this header, <stdint.h> and <stddef.h>, and
// nothing else from outside.
//
// Conventions of the file services: each returns true on success; on failure
// it returns false and leaves the DOS error code (1..255, DosError below) in
// `error`.  A name is a NUL-terminated DOS path as the option parser stores
// it (upper case, '\' as separator, an optional "X:" drive prefix).
#ifndef MIRZEL_PLATFORM_PLATFORM_H
#define MIRZEL_PLATFORM_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

// The DOS error codes that the hosts give and the program's messages know
// (DosErrorMessages turns each into its text), and the one code above them
// that a host gives of its own.
enum DosError : uint16_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,  // "No access allowed."
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kSomeError = 14,     // "Some error caused abortion.": what no other code says
  kFileChanged = 17,   // "This device is not the same as before."
  kSeekError = 25,
  kFileExists = 80,
  kFileNotEmpty = 256,  // above every DOS error code: the empty file at a result's name gained bytes
};

// The work buffer: one block of 4097 paragraphs (65,552 bytes).  It lies
// outside the program's own data on the DOS host, so the core reaches it only
// by offset, through the inline accessors of the host's work_access.h:
//
//   uint8_t  workGet(uint32_t offset);
//   void     workPut(uint32_t offset, uint8_t value);
//   WorkWord workGetWord(uint32_t offset);
//
// Offsets run from 0 to kWorkBufferSize - 1.  WorkWord is the widest
// unsigned word the host reads in one access (32 bits on DOS, 64 on Linux);
// workGetWord returns the sizeof(WorkWord) bytes from the offset on, the
// first in the lowest byte, as the scanning loops of the converters want.
const uint32_t kWorkBufferSize = 65552;
// Each host puts its own work_access.h on the include path: the accessors
// are ordinary memory on Linux and FS-relative on DOS.
#include <work_access.h>

// --- Process and memory (int 21h 30h, 4Ah, 48h, 4Ch; int 20h) -------------

// Major DOS version (function 30h); 0 under DOS 1, which lacks the function.
uint8_t dosVersionMajor();

// Shrinks the process's memory block to the program segment prefix plus the
// program's image (function 4Ah).
bool dosShrinkToImage(uint16_t& error);

// Allocates the 4097-paragraph work buffer (function 48h) and makes it the
// block that workGet/workPut and the *Work file services address.
bool dosAllocateWorkBuffer(uint16_t& error);

// Ends the process with an exit code (function 4Ch).
[[noreturn]] void dosTerminate(uint8_t exitCode);

// The DOS 1 way to end (interrupt 20h from the program segment prefix); sets
// no exit code.
[[noreturn]] void dosTerminateVersion1();

// The command tail as DOS passes it: at most 126 bytes, then a CR (13).
// Called once, right after the banner; a host that cannot give a faithful
// tail ends the run itself with a message and exit code 1.
const uint8_t* dosCommandTail();

// --- Files by handle (int 21h 3Ch-42h, 57h) --------------------------------

// Function 3Dh, access code 0: read only, compatibility sharing mode.  Only
// a file is opened: a directory or a device is refused with error 5.
bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error);

// Function 5Bh, attribute 0: creates the file only where the name is free;
// a file already there is error 80 (kFileExists) and stays untouched.  Never
// writes through a symbolic link at the name (refused with error 5).
bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error);

// Function 3Eh.
bool dosClose(uint16_t handle, uint16_t& error);

// Function 41h.  Only a file is deleted: anything else, and a symbolic link
// at the name, is error 5.
bool dosDelete(const char* name, uint16_t& error);

// Function 3Fh into / function 40h from a buffer in the program's own data.
// Where another program can change a file while the run reads it, a read
// at the end of a file opened with dosOpenRead (one that returns no byte)
// fails with error 17 when the file was changed since it was opened, even
// to the same length.
bool dosRead(uint16_t handle, uint8_t* buffer, uint16_t count,
             uint16_t& bytesRead, uint16_t& error);
bool dosWrite(uint16_t handle, const uint8_t* buffer, uint16_t count,
              uint16_t& bytesWritten, uint16_t& error);

// Function 3Fh into / function 40h from the work buffer at an offset; the
// bytes go between the file and the work buffer with no copy in the
// program's own data.  A host may hold a work-buffer write and send it to
// the file later, at the latest at the next call on that handle (or a
// work-buffer write to another handle, or the end of the process): a
// failure of that write, a full disk included, may then show only at that
// next call, as its error (code 0 for a full disk) or, for a work-buffer
// write, as no bytes written.
bool dosReadWork(uint16_t handle, uint32_t offset, uint16_t count,
                 uint16_t& bytesRead, uint16_t& error);
bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count,
                  uint16_t& bytesWritten, uint16_t& error);

// Function 42h.  The method: 0 from the start, 1 from the current position,
// 2 from the end.  `position` receives the new position from the start.
enum SeekMethod : uint8_t { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };
bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset,
             uint32_t& position, uint16_t& error);

// Function 57h, subfunctions 00h and 01h: the packed DOS date and time words
// of a file's last write.
bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time,
                    uint16_t& error);
bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time,
                    uint16_t& error);

// Whether `name` names the very file that `handle` has open (same file
// through another spelling, the case-insensitive lookup or a link).  False
// when the name names no file.  A run checks with it before it reports
// success that its result is still the file at the result's name.
bool dosIsSameFile(uint16_t handle, const char* name);

// --- Results put in place whole --------------------------------------------
//
// A result (a text form, a restored file, a patch) is made by the calls
// below, in their order, over one ResultPlace record that the caller keeps;
// no call keeps anything of it for a later one (a host may note the
// temporary name only to remove it when a signal ends the run).  Where other programs run at the same time (Linux,
// Windows) the result is written under a name of its own beside its name
// and put at its name in one step once it is complete, so its name never
// holds a part of it.  MIRZEL.EXE makes it in DOS's own order: the file the
// user allowed to replace is deleted, the result created at its name and
// written there.
//
// The record's state, call by call (the hosts over ordinary memory keep the
// rules of each step in src/platform/shared/results.cpp, and the hosts with
// a file system the steps' order in src/platform/shared/result_place.cpp):
//   dosFindResult      found: the file at the name, open (or kNoHandle), and
//                      its stamp; the caller then sets `replaces`
//   dosClearResultName the empty file is still empty, of one name, writable
//   dosCreateResult    handle: the result, under temporaryName
//   (the caller writes the result through `handle`)
//   dosPlaceResult     placed only while `found` is as the rule of
//                      `replaces` wants it; `found` closed
//   dosDropResult      or instead: the result removed, `found` closed

const uint16_t kNoHandle = 0xFFFF;
const uint16_t kTemporaryNameSize = 160;

// What a file was when it was looked at (device, file number, length and
// times); its words mean something only to the host that filled it.
struct FileStamp {
  uint32_t words[12];
};

// What may stand at the result's name when it is put there.
enum ResultReplaces : uint8_t {
  kReplacesNothing = 0,  // the name must be free
  kReplacesAsked = 1,    // the file the user allowed to replace, while it is unchanged
  kReplacesEmpty = 2,    // the empty file found there, while it is empty, writable and of one name
};

struct ResultPlace {
  const char* name;         // the result's name (a DOS name)
  ResultReplaces replaces;  // set by the caller after dosFindResult
  uint16_t found;           // the file found at the name, open for reading, or kNoHandle
  FileStamp foundStamp;     // that file as it was found
  uint16_t handle;          // the result's file, open for reading and writing
  // The name the result is made under, as the user is shown it: set by
  // dosCreateResult and given back unchanged.  MIRZEL.EXE: the result's name.
  char temporaryName[kTemporaryNameSize];
};

// The test whether the result's name is taken (functions 3Dh, 42h): true
// with the file's length when a file is there, `found` a handle that reads
// it, opened without following a link, and `foundStamp` what it is; error 2
// when nothing is there.  A symbolic link or reparse point, a directory, a
// device and a file with no fixed length (Linux /proc, /sys) are error 5.
// A host where no other program changes files meanwhile (DOS) closes the
// file again at once: `found` is then kNoHandle.
bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error);

// MIRZEL.EXE: deletes the file at the name that `replaces` allows to
// replace (function 41h), after the question and before the create; an
// empty file only while it is still empty and not read-only (else
// kFileNotEmpty or error 5).  The other hosts leave the file as it is until
// dosPlaceResult: nothing to do.
bool dosClearResultName(ResultPlace& place, uint16_t& error);

// Makes the result's file, open for reading and writing, with the
// permissions a new file gets: created only where its name is free, beside
// the result's name under a name of its own (Linux, Windows: the result's
// name followed by ".", the process number and ".TMP"), which another run
// never takes.  A run that ends without placing it (Ctrl-C, SIGTERM,
// SIGHUP; on Windows any end) removes it.  MIRZEL.EXE creates the result at
// its name (function 5Bh; 3Ch under DOS 2), after dosClearResultName.
bool dosCreateResult(ResultPlace& place, uint16_t& error);

// Puts the written result at its name in one step that never replaces a
// file there other than the one `replaces` allows; closes `found` either way.
// kFileExists: a file took the free name meanwhile (the result stays under
// its temporary name); kFileChanged: the file found there is no longer the
// one found (another file at the name, or the asked file changed, or the
// empty file gained bytes); it stays, and so does the result.  The result's
// handle stays open.  MIRZEL.EXE: nothing to do.
bool dosPlaceResult(ResultPlace& place, uint16_t& error);

// Closes the result's file and removes it from its temporary name, and
// closes `found`; a host removes it through its handle where it can.
bool dosDropResult(ResultPlace& place, uint16_t& error);

// --- BIOS video, page 0 (int 10h 0Eh, 02h, 09h) and keyboard (int 16h 00h) --

// Teletype output of one byte: BEL, BS, LF and CR act; every other byte
// shows its code page 437 glyph and advances the cursor.
void biosTeletype(uint8_t character);

// Moves the cursor (function 02h); row and column from 0.
void biosSetCursor(uint8_t row, uint8_t column);

// Writes one character with an attribute at the cursor (function 09h,
// count 1); every byte shows its glyph and the cursor does not move.
void biosWriteCharacter(uint8_t character, uint8_t attribute);

// Waits for a key (int 16h function 00h): the scan code in the high byte,
// the character code in the low byte.
uint16_t biosReadKey();

#endif
