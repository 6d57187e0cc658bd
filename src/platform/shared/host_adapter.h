// The adapter: the system calls that a host over ordinary memory (Linux,
// Windows, the browser) gives the shared host in src/platform/shared.
// The shared host implements platform.h from these and keeps every rule that
// the hosts must agree on (start-up, exits, the screen's buffer, the
// teletype, the key mode, the line key, dates, the changed-file snapshot,
// the result-name rules, the texts; on a file system the file services by
// name and the results' placing).  A host is one folder that implements
// this header, and whatever platform.h operations it keeps of its own (the
// browser's directory: the file services by name and the results); two
// hosts can then differ only in what they do here.
//
// Each call is plain: no state is kept here, errors are DOS error codes
// (DosError, platform.h) in `error`, names are DOS names as the option
// parser stores them.
#ifndef MIRZEL_PLATFORM_SHARED_HOST_ADAPTER_H
#define MIRZEL_PLATFORM_SHARED_HOST_ADAPTER_H

#include <stddef.h>
#include <stdint.h>

#include "commands/command_host.h"
#include "platform/platform.h"

namespace host {

// --- Start and end -----------------------------------------------------------

// First thing at start-up: the standard streams found (and opened where they
// are closed), the handlers of Ctrl-C and the signals installed.
void start();

// The arguments after the program's name, as bytes of code page 437 (Linux:
// argv as it is).  `faithful` false when the host could not give them as
// typed: a character without a glyph (`unshownCharacter`, which the command
// tail then refuses) or an argument longer than the host keeps.  The list
// stays valid to the end of the run; the count may be lowered (--help).
struct Arguments {
  int count;
  const char* const* list;
  bool faithful;
  bool unshownCharacter;
};
Arguments readArguments(int argc, char** argv);

// Whether a regular file (a link to one counts) is at the DOS name, found as
// the file services find names: whatever their case.
bool findsRegularFile(const char* dosName);

// At the end of the run, in this order: what the host still holds for files
// is sent out (and its files closed), then all that waits for the screen is
// written out (shared_host::finishScreen), then the keyboard's modes are
// given back (shared_host::leaveKeyMode), then the process ends with the
// exit code.
void finishFiles();
[[noreturn]] void exitProcess(uint8_t exitCode);

// --- Screen ----------------------------------------------------------------------

// Whether the screen is a terminal or console (else a file or a pipe, which
// the shared plain screen writes through shared_host::putScreenBytes).
bool screenIsTerminal();
// Whether standard output is a regular file: its screen is held to the end.
bool screenIsHeld();
// Held around each screen call: a host whose Ctrl-C handler runs in another
// thread writes the screen out under it.  Nothing where signals are blocked.
void lockScreen();
void unlockScreen();
// Held around each write-out of the screen's buffer: a host whose signal
// handlers write it out (shared_host::writeScreenFromSignal) blocks them.
void holdSignals();
void releaseSignals();
// Writes `count` bytes of the screen's buffer to standard output or
// standard error, as much of them as the stream takes (a screen gone loses
// the rest).  A console's calls may put its own units into the buffer
// (aligned for UTF-16), which then go to it whole.
enum class ScreenStream { kOutput, kError };
void writeScreen(ScreenStream stream, const char* bytes, size_t count);
// A console that the host writes and reads through calls of its own
// (Windows'), or null: a terminal that takes escape sequences and sends its
// keys as bytes (Linux's), which the shared host writes into the screen's
// buffer (shared_host::terminalTeletype and its like) and reads through
// readKeyboard (shared_host::terminalKey).
struct Console {
  // The BIOS calls on the console (teletype 0Eh, set cursor 02h, write 09h).
  void (*teletype)(uint8_t character);
  void (*setCursor)(uint8_t row, uint8_t column);
  void (*writeCharacter)(uint8_t character);
  // One key, the PC's scan code high and the character low; a console that
  // can give no more keys ends the run through shared_host::noKeyCanCome().
  uint16_t (*key)();
};
const Console* console();

// --- Keyboard --------------------------------------------------------------------

bool keyboardIsTerminal();
// Around the whole key read: on Linux a hang-up while a key is awaited ends
// the keyboard input rather than the run.
void awaitKey(bool awaiting);
// The keyboard terminal's modes found and kept, to be given back (false
// when it has none); its key mode (no echo, every key as typed) set from
// them; the modes found given back, also from a signal handler or the
// Ctrl-C handler's thread (shared_host::enterKeyMode keeps the rule).
bool findKeyboardModes();
bool setKeyMode();
void restoreKeyboardModes();
// Bytes from the keyboard into `buffer` (at most `size`) within `timeoutMs`
// (forever when negative): how many, 0 when none came in time, -1 when none
// can ever come (the end of the input, a terminal hung up).  A keyboard that
// is no terminal (a pipe, a file) is read only through it.
int readKeyboard(uint8_t* buffer, size_t size, int timeoutMs);
// The PC's scan code of the key that types an ASCII byte, or 0.
uint8_t scanCodeOf(uint8_t character);

// --- Files by handle ---------------------------------------------------------------

// Reads until `count` bytes or the end of the file (fewer: the end);
// writes until `count` bytes or a full disk (fewer: the disk is full).  A
// work-buffer write may be held and sent out later (platform.h, dosWriteWork).
bool readBytes(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
               uint16_t& error);
bool writeBytes(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
                uint16_t& error);
bool writeWorkBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& bytesWritten, uint16_t& error);

// What a file open on `handle` is now (platform.h, FileStamp): words 0 and 1
// its length (low, high), the others which file it is and its times of
// last write and change, so that a file rewritten to the same length gets
// another stamp.  False when the host cannot tell.
bool stampOf(uint16_t handle, FileStamp& stamp);

// A time of last write as the local time of the file's own date.  A time
// the host cannot turn into one has the year 0 when it lies before any
// local time and 9999 when after.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
bool lastWrite(uint16_t handle, LocalTime& time, uint16_t& error);
bool setLastWrite(uint16_t handle, const LocalTime& time, uint16_t& error);

// --- Files by name and the results ------------------------------------------------
//
// The steps of the file services by name and of a result's placing, whose
// order and rules shared/files_by_name.cpp and shared/result_place.cpp keep.
// A file is known by its DOS handle, a name by the host's own form of it,
// made once by hostName and handed to the steps that need it.

const size_t kHostNameSize = 4096;
struct HostName {
  alignas(8) char bytes[kHostNameSize];  // Linux: a path; Windows: UTF-16
};
enum NameUse : uint8_t {
  kNameMustExist,  // open, delete, the same-file test: the last name must be found
  kNameMayBeNew,   // create: a last name not found is taken as formed
};
// The DOS name as the host's system names it: error 3 when a directory on
// the way is missing, 2 when the last name is (kNameMustExist), 5 for a
// name that is a device's, not a file's.
bool hostName(const char* dosName, NameUse use, HostName& name, uint16_t& error);

// A host whose system names files by paths of bytes between '/' and tells
// case (Linux) makes its host names with shared_host::pathOfDosName, which
// looks at each component through two steps: whether an entry is at `path`
// (the link itself; else error 2, or the code of what failed), and the
// names in a directory, each handed to `each` (false with the error of a
// directory that cannot be read).
bool hasEntry(const char* path, uint16_t& error);
bool readDirectory(const char* directory, void (*each)(void* context, const char* name),
                   void* context, uint16_t& error);

// What a file open on `handle` is, in one look at it.
struct FileFacts {
  bool plainFile;     // a file of fixed length on a disk: no directory, device,
                      // FIFO or socket, no file of a kernel made as it is read
  bool reparsePoint;  // the handle is on a link or junction itself (Windows)
  uint64_t length;
  FileStamp stamp;    // as stampOf (zero where the host cannot tell)
};
bool factsOf(uint16_t handle, FileFacts& facts);
// Ends the run through shared_host::refuseScreenFile when the file that
// `facts` describe, found at `dosName`, is where the screen goes.
void refuseIfScreenFile(uint16_t handle, const FileFacts& facts, const char* dosName);

// dosOpenRead's open: the name followed as the system follows it, for
// reading, without waiting on a FIFO or a device.  Then, once the file is
// found plain, what sees other programs' writes while it is read.
bool openToRead(const HostName& name, uint16_t& handle, uint16_t& error);
void watchForWriters(uint16_t handle);
// dosCreateNew's create: only where the name is free, never through a link
// at it; kFileExists when anything is there.  Then whether what is there is
// a plain file itself (a link is none).
bool createNew(const HostName& name, uint16_t& handle, uint16_t& error);
bool plainEntryAt(const HostName& name);
// dosClose's close: what is held for the handle sent out, the handle given up.
bool closeHandle(uint16_t handle, uint16_t& error);
// dosSeek's move, to a position of 64 bits; whether the file is a regular
// one (a directory's end is no position).
bool seek(uint16_t handle, SeekMethod method, int32_t offset, uint64_t& position, uint16_t& error);
bool isRegularFile(uint16_t handle);

// dosFindResult's open: the entry at the name as itself (never what a link
// there leads to), for reading; error 2 when nothing is there, 5 for a link
// or anything but a file.
bool openResultEntry(const HostName& name, uint16_t& found, uint16_t& error);
// The found file now: its length, and whether it has one name only and the
// user may write it.
bool foundLength(uint16_t found, const HostName& name, uint64_t& length, bool& oneNameWritable,
                 uint16_t& error);
// The found file looked at again before the result takes its place: whether
// it is still the entry at the name, its stamp, and one name and writable.
struct FoundNow {
  bool sameEntry;
  FileStamp stamp;
  bool oneNameWritable;
};
bool foundNow(uint16_t found, const HostName& name, FoundNow& now, uint16_t& error);

// The name a result's temporary name is made from (its name or its path),
// the process number in it, and the errors of a temporary name that does
// not fit and of a hundred that are all taken.
const char* temporaryBase(const char* dosName, const HostName& name);
unsigned long processNumber();
extern const uint16_t kTemporaryNameTooLong;
extern const uint16_t kTemporaryNamesTaken;
// The result's file under its temporary name, created only where that name
// is free (kFileExists), and removed when a signal or any early end ends
// the run.
bool createTemporary(const char* temporaryName, uint16_t& handle, uint16_t& error);

// dosPlaceResult's steps: the result written out whole and kept from here
// on, placed or not; the ending signals held around the placing (and, once
// `placed`, the temporary name no longer the run's to remove); the
// temporary name given the result's name replacing nothing; the found file
// locked against the other runs that asked about it (true: unlockFound
// gives the lock back), replaced by the result.
bool keepResult(uint16_t handle, uint16_t& error);
void holdEndingSignals();
void releaseEndingSignals(bool placed);
bool placeWithoutReplacing(const char* temporaryName, const HostName& name, uint16_t& error);
bool lockFound(uint16_t found);
void unlockFound(uint16_t found);
bool replaceFound(uint16_t found, const char* temporaryName, const HostName& name,
                  uint16_t& error);
// dosDropResult's step: the result removed from its temporary name while it
// is the run's own (error 2 when it is not).
bool removeTemporary(uint16_t handle, const char* temporaryName, uint16_t& error);

// --- The commands beside the conversion ---------------------------------------

// What tells whether the file that `name` names (as typed) and that is open
// on `handle` is later still the same file with the same bytes
// (command_host::FileRead's identity).
bool identityOf(const char* name, uint16_t handle, uint64_t* identity);

// The path by which the commands' calls below name the file at the DOS name
// (as shared_host::dosNameOf makes it): Linux the path found as option F
// finds it (`mayBeNew`: or with the last name formed when none is found
// there), Windows the DOS name itself, which its calls take as code page 437
// characters.  Room for kCommandPath bytes and a temporary's or a backup's
// name beside it (kNameBeside more).
const size_t kCommandPath = 4096;
const size_t kNameBeside = 32;
bool commandPath(const char* dosName, bool mayBeNew, char* path, uint16_t& error);
// The name that messages show for the file: Linux its path, Windows the name
// as typed.
const char* shownName(const char* typed, const char* path);

// What is at `path`, looked at without following a link (kNothing when the
// host finds nothing there), and its length when it is a file.
command_host::NameKind entryAt(const char* path, uint64_t& length);

// The file that a replacement in place replaces, as it is now (looked at
// without following a link): what it is, whether the system keeps it
// read-only, its identity as command_host::FileRead's, and what its backup
// copy and its replacement keep of it.
struct ReplacedFile {
  command_host::NameKind kind;
  bool readOnly;
  uint64_t identity[4];
  uint32_t mode;            // Linux: the permission bits; Windows: the attributes
  uint32_t owner, group;    // Linux
  int64_t accessed[2], modified[2];  // Linux: seconds and nanoseconds
};
bool replacedFileAt(const char* path, ReplacedFile& file, uint16_t& error);

// How a new name came out: made; taken (a file was there, nothing changed);
// impossible on this file system (a hard link); failed with `error`.
enum class NewName { kMade, kTaken, kImpossible, kFailed };
// `to` made a hard link to the file at `from`, never over a file.
NewName linkNew(const char* from, const char* to, uint16_t& error);
// `to` made a copy of the file at `from` (whose bytes are `bytes`), with its
// mode and times, flushed to the disk; never over a file.
NewName copyNew(const char* from, const char* to, const uint8_t* bytes, size_t length,
                const ReplacedFile& file, uint16_t& error);

// A file open for writing, as the system's call gave it.
typedef uintptr_t SystemHandle;
// A new file of its own in the directory of `path`, under a name that
// temporariesBeside finds (into `temporary`, room for kCommandPath +
// kNameBeside bytes), opened for writing.  `replaced`: the file it is to
// replace (Windows gives it its attributes), or null for a new file; `mode`
// gets the permission bits that giveMode gives it (Linux: the replaced
// file's, or a new file's under the process's mask).
bool createBeside(const char* path, const ReplacedFile* replaced, char* temporary,
                  SystemHandle& handle, uint32_t& mode, uint16_t& error);
// All of `bytes` to the file (a write that writes nothing is a full disk).
bool writeWhole(SystemHandle handle, const uint8_t* bytes, size_t length, uint16_t& error);
// The file gets `mode`, and the owner and group of `replaced` where the
// system allows (its group alone where it allows no more); nothing on
// Windows.
bool giveMode(SystemHandle handle, uint32_t mode, const ReplacedFile* replaced, uint16_t& error);
// The file's time of last write set to a DOS date and time, local time.
bool setDosStamp(SystemHandle handle, uint16_t date, uint16_t time, uint16_t& error);
bool flushFile(SystemHandle handle, uint16_t& error);
bool closeFile(SystemHandle handle, uint16_t& error);
// `from` renamed to `to`, over a file there (renameOver), or put at `to`
// only where no file is (placeNew; kTaken: one is); a file removed.
bool renameOver(const char* from, const char* to, uint16_t& error);
NewName placeNew(const char* from, const char* to, uint16_t& error);
void removeFile(const char* path);
// The directory of `path` to the disk, so that a rename in it lasts.
void flushDirectoryOf(const char* path);

// The temporaries of createBeside left in the directory of `path`: `found`
// gets the name of each, shown as shownName shows names (Windows: in the
// directory part of `typed`).
void temporariesBeside(const char* typed, const char* path, void (*found)(const char* temporary));

// One line on standard output or standard error: `line` is the bytes shown,
// ended by '\n', which the host writes as its systems end a line.
void writeStandardLine(bool toError, const char* line, size_t length);

// Memory until the process ends (null when there is none), and given back.
uint8_t* commandMemory(size_t size);
void releaseMemory(uint8_t* block);

}  // namespace host

#endif
