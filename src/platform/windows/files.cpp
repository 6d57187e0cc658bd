// The DOS file services by handle on Win32 files.  A DOS handle is a slot
// of a small table of Windows handles; only disk files are ever opened,
// created or deleted, a result is never made through a reparse point
// (symbolic link, junction) at its name nor by truncating a file that is
// there, a name the program found free is created only while it is still
// free, and the screen never goes into a file of the run.
#include <string.h>

#include "platform/platform.h"
#include "platform/shared/shared_host.h"
#include "windows_host.h"

using windows_host::failWith;
using windows_host::kPathUnits;
using windows_host::windowsPath;

static_assert(kPathUnits * sizeof(wchar_t) <= host::kHostNameSize, "a path fits a host name");

namespace {

// DOS numbers the handles it gives out from 5 (0 to 4 are the standard ones).
const uint16_t kFirstHandle = 5;
const int kHandleCount = 16;
HANDLE files[kHandleCount];

// What a file is now: its length first, then its volume and identifier and
// its last-write and change times.
bool stampOfFile(HANDLE file, FileStamp& stamp) {
  FILE_STANDARD_INFO standard;
  FILE_BASIC_INFO times;
  const windows_host::FileIdentity identity = windows_host::identityOf(file);
  if (!identity.known ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return false;
  }
  memcpy(stamp.words, &standard.EndOfFile.QuadPart, 8);
  memcpy(stamp.words + 2, &identity.volume, 8);
  memcpy(stamp.words + 4, identity.id, 16);
  memcpy(stamp.words + 8, &times.LastWriteTime.QuadPart, 8);
  memcpy(stamp.words + 10, &times.ChangeTime.QuadPart, 8);
  return true;
}

bool handleFrom(HANDLE file, uint16_t& handle, uint16_t& error) {
  for (int i = 0; i < kHandleCount; ++i) {
    if (files[i] != nullptr) continue;
    files[i] = file;
    handle = static_cast<uint16_t>(kFirstHandle + i);
    return true;
  }
  CloseHandle(file);
  error = kTooManyOpenFiles;
  return false;
}

HANDLE fileOf(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return nullptr;
  return files[handle - kFirstHandle];
}

// A disk file, not a directory, nor a link or junction itself (a handle
// opened with FILE_FLAG_OPEN_REPARSE_POINT).
bool isPlainFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return false;
  return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Keeps a file just created as a DOS handle when it is one that may be used so.
bool keepIfPlainFile(HANDLE file, uint16_t& handle, uint16_t& error) {
  if (!isPlainFile(file)) {
    CloseHandle(file);
    error = kAccessDenied;
    return false;
  }
  return handleFrom(file, handle, error);
}

const DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

wchar_t* pathOf(host::HostName& name) { return reinterpret_cast<wchar_t*>(name.bytes); }
const wchar_t* pathOf(const host::HostName& name) {
  return reinterpret_cast<const wchar_t*>(name.bytes);
}

}  // namespace

// Reads until `count` bytes or the end: fewer bytes than asked means the
// end of the file, as on DOS.
bool host::readBytes(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
                     uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  DWORD done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!ReadFile(file, buffer + done, count - done, &n, nullptr)) {
      const DWORD failure = GetLastError();
      if (failure == ERROR_HANDLE_EOF) break;
      if (done == 0) return failWith(failure, error);
      break;  // the next read reports it
    }
    if (n == 0) break;
    done += n;
  }
  bytesRead = static_cast<uint16_t>(done);
  return true;
}

// A write that the disk has no room for writes fewer bytes, as on DOS.
bool host::writeBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                      uint16_t& bytesWritten, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  DWORD done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!WriteFile(file, buffer + done, count - done, &n, nullptr)) {
      const DWORD failure = GetLastError();
      if (failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL) break;
      return failWith(failure, error);
    }
    if (n == 0) break;
    done += n;
  }
  bytesWritten = static_cast<uint16_t>(done);
  return true;
}

bool host::writeWorkBytes(uint16_t handle, const uint8_t* buffer, uint16_t count,
                          uint16_t& bytesWritten, uint16_t& error) {
  return writeBytes(handle, buffer, count, bytesWritten, error);
}

bool host::stampOf(uint16_t handle, FileStamp& stamp) {
  HANDLE file = fileOf(handle);
  return file != nullptr && stampOfFile(file, stamp);
}

// Local time with the daylight saving of the file's own date, as Linux's
// localtime gives it (FileTimeToLocalFileTime would apply today's).
bool host::lastWrite(uint16_t handle, LocalTime& time, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  FILETIME written;
  if (!GetFileTime(file, nullptr, nullptr, &written)) return failWith(GetLastError(), error);
  SYSTEMTIME utc, local;
  // Only a time beyond the year 30827 has no SYSTEMTIME.
  if (!FileTimeToSystemTime(&written, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    time = {9999, 1, 1, 0, 0, 0};
  } else {
    time = {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
  }
  return true;
}

bool host::setLastWrite(uint16_t handle, const LocalTime& time, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  SYSTEMTIME local = {}, utc;
  local.wYear = static_cast<WORD>(time.year);
  local.wMonth = static_cast<WORD>(time.month);
  local.wDay = static_cast<WORD>(time.day);
  local.wHour = static_cast<WORD>(time.hour);
  local.wMinute = static_cast<WORD>(time.minute);
  local.wSecond = static_cast<WORD>(time.second);
  FILETIME written;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &written)) {
    return failWith(ERROR_INVALID_PARAMETER, error);
  }
  if (!SetFileTime(file, nullptr, nullptr, &written)) return failWith(GetLastError(), error);
  return true;
}

windows_host::FileIdentity windows_host::identityOf(HANDLE file) {
  FileIdentity identity = {};
  FILE_ID_INFO info;
  if (GetFileInformationByHandleEx(file, FileIdInfo, &info, sizeof info)) {
    identity.known = true;
    identity.volume = info.VolumeSerialNumber;
    memcpy(identity.id, info.FileId.Identifier, sizeof identity.id);
    return identity;
  }
  // Before Windows 8: the 64-bit file index.
  BY_HANDLE_FILE_INFORMATION old;
  if (!GetFileInformationByHandle(file, &old)) return identity;
  identity.known = true;
  identity.volume = old.dwVolumeSerialNumber;
  const uint64_t index = (static_cast<uint64_t>(old.nFileIndexHigh) << 32) | old.nFileIndexLow;
  memcpy(identity.id, &index, sizeof index);
  return identity;
}

bool windows_host::sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && (a.volume == b.volume || a.volume == 0 || b.volume == 0) &&
         memcmp(a.id, b.id, sizeof a.id) == 0;
}

void windows_host::closeAllFiles() {
  for (HANDLE& file : files) {
    if (file != nullptr) CloseHandle(file);
    file = nullptr;
  }
}

// --- The steps of the file services by name ---------------------------------------

bool host::hostName(const char* dosName, NameUse, HostName& name, uint16_t& error) {
  return windowsPath(dosName, pathOf(name), error);
}

bool host::factsOf(uint16_t handle, FileFacts& facts) {
  HANDLE file = fileOf(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (file == nullptr || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &info)) {
    return false;
  }
  facts.plainFile = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  facts.reparsePoint = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.length = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.stamp = {};
  stampOfFile(file, facts.stamp);
  return true;
}

void host::refuseIfScreenFile(uint16_t handle, const FileFacts&, const char* dosName) {
  windows_host::refuseIfScreenFile(fileOf(handle), dosName);
}

// Function 3Dh: the name is followed as Windows follows it (a link to a
// file reads that file).
bool host::openToRead(const HostName& name, uint16_t& handle, uint16_t& error) {
  // No other program may write the file while it is read; one that has it
  // open for writing already is let be, and the times tell what they can.
  HANDLE file = CreateFileW(pathOf(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
    file = CreateFileW(pathOf(name), GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return failWith(GetLastError(), error);
  return handleFrom(file, handle, error);
}

// The open's share mode keeps the writers out.
void host::watchForWriters(uint16_t) {}

// Function 5Bh: CREATE_NEW, which fails on anything at the name, a link
// included.
bool host::createNew(const HostName& name, uint16_t& handle, uint16_t& error) {
  HANDLE file = CreateFileW(pathOf(name), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return keepIfPlainFile(file, handle, error);
  const DWORD failure = GetLastError();
  if (failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS) {
    error = kFileExists;
    return false;
  }
  return failWith(failure, error);
}

// Of a link, the link's own attributes.
bool host::plainEntryAt(const HostName& name) {
  const DWORD attributes = GetFileAttributesW(pathOf(name));
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool host::closeHandle(uint16_t handle, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  files[handle - kFirstHandle] = nullptr;
  if (!CloseHandle(file)) return failWith(GetLastError(), error);
  return true;
}

bool host::seek(uint16_t handle, SeekMethod method, int32_t offset, uint64_t& position,
                uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  const DWORD from = method == kSeekFromStart ? FILE_BEGIN : method == kSeekFromCurrent ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance, at;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(file, distance, &at, from)) return failWith(GetLastError(), error);
  position = static_cast<uint64_t>(at.QuadPart);
  return true;
}

// Only disk files are given a handle here.
bool host::isRegularFile(uint16_t) { return true; }

namespace {

// The path with its last component spelled as the entry found there is.
bool entrySpelling(const wchar_t* path, wchar_t* out) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  size_t directory = 0;
  for (size_t i = 0; path[i] != 0; ++i)
    if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') directory = i + 1;
  size_t n = 0;
  while (found.cFileName[n] != 0) ++n;
  if (directory + n + 1 > kPathUnits) return false;
  memcpy(out, path, directory * sizeof(wchar_t));
  memcpy(out + directory, found.cFileName, (n + 1) * sizeof(wchar_t));
  return true;
}

// Opens the entry at a result's name as itself (a link as the link), for
// `access`; error 2 when nothing is there, 5 for anything but a plain file.
HANDLE openEntryItself(const wchar_t* path, DWORD access, BY_HANDLE_FILE_INFORMATION& info,
                       uint16_t& error) {
  HANDLE file = CreateFileW(path, access | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failWith(GetLastError(), error);
    return file;
  }
  if (!isPlainFile(file) || !GetFileInformationByHandle(file, &info)) {
    CloseHandle(file);
    error = kAccessDenied;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

// Function 41h: the very entry that was checked is deleted, through its
// handle; a link, a directory or a device is not.
bool dosDelete(const char* name, uint16_t& error) {
  wchar_t path[kPathUnits];
  if (!windowsPath(name, path, error)) return false;
  HANDLE file = CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failWith(GetLastError(), error);
  bool deleted = false;
  DWORD failure = ERROR_ACCESS_DENIED;
  if (isPlainFile(file)) {
    windows_host::refuseIfScreenFile(file, name);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    deleted = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    if (!deleted) failure = GetLastError();
  }
  CloseHandle(file);
  return deleted || failWith(failure, error);
}

// The same file: the same volume serial number and file identifier,
// whatever spelling or link led to it.
bool dosIsSameFile(uint16_t handle, const char* name) {
  HANDLE opened = fileOf(handle);
  wchar_t path[kPathUnits];
  uint16_t error;
  if (opened == nullptr || !windowsPath(name, path, error)) return false;
  HANDLE named = CreateFileW(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool same = GetFileInformationByHandle(named, &info) &&
                    !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    windows_host::sameFile(windows_host::identityOf(opened), windows_host::identityOf(named));
  CloseHandle(named);
  return same;
}

// --- Results put in place whole -------------------------------------------------
//
// The result is made under a name of its own, marked for deletion at once,
// so that a run that ends without placing it (Ctrl-C, a kill) leaves
// nothing; placing takes the mark off and moves it to its name with
// MoveFileExW, which never replaces a file there.

namespace {

bool sameText(const wchar_t* a, const wchar_t* b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The file open on `file` is the entry at `path` itself, not one that a
// link there leads to: its final path is the directory's final path and the
// entry's name.  (Wine shows a Unix link as its target: only the target's
// path tells.)  Where neither path can be had, the attributes have said it.
bool isEntryItself(HANDLE file, const wchar_t* path) {
  wchar_t full[kPathUnits], finalPath[kPathUnits], directoryPath[kPathUnits];
  wchar_t* namePart = nullptr;
  DWORD n = GetFullPathNameW(path, kPathUnits, full, &namePart);
  if (n == 0 || n >= kPathUnits || namePart == nullptr) return true;
  n = GetFinalPathNameByHandleW(file, finalPath, kPathUnits, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= kPathUnits) return true;
  wchar_t name[kPathUnits];
  wcscpy(name, namePart);
  *namePart = 0;
  HANDLE directory = CreateFileW(full, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return true;
  n = GetFinalPathNameByHandleW(directory, directoryPath, kPathUnits, FILE_NAME_NORMALIZED);
  CloseHandle(directory);
  if (n == 0 || n + wcslen(name) + 2 >= kPathUnits) return true;
  if (directoryPath[n - 1] != L'\\') wcscat(directoryPath, L"\\");
  wcscat(directoryPath, name);
  return sameText(directoryPath, finalPath);
}

bool markForDeletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition = {static_cast<BOOLEAN>(deleted ? TRUE : FALSE)};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Gives the file open on `file` the name `path` (made full), replacing none.
bool renameByHandle(HANDLE file, const wchar_t* path) {
  wchar_t full[kPathUnits];
  DWORD n = GetFullPathNameW(path, kPathUnits, full, nullptr);
  if (n == 0 || n >= kPathUnits) return false;
  alignas(FILE_RENAME_INFO) BYTE buffer[sizeof(FILE_RENAME_INFO) + kPathUnits * sizeof(wchar_t)];
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer);
  memset(buffer, 0, sizeof buffer);
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(n * sizeof(wchar_t));
  memcpy(rename->FileName, full, (n + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename, sizeof buffer);
}

// Under Wine a Unix link to nowhere is neither opened nor listed, yet a
// create that takes only a free name meets it.  So where the name is found
// free under Wine, an empty file is made there and goes again at once (it
// is deleted when it is closed).
bool heldByHiddenEntry(const wchar_t* path) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return false;
  HANDLE probe = CreateFileW(path, GENERIC_READ | DELETE, kShareAll, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  const DWORD failure = GetLastError();
  return failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS;
}

bool oneNameWritable(const BY_HANDLE_FILE_INFORMATION& info) {
  return info.nNumberOfLinks == 1 && !(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

bool moveToFreeName(const wchar_t* from, const wchar_t* to, uint16_t& error) {
  if (MoveFileExW(from, to, 0)) return true;
  const DWORD failure = GetLastError();
  if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) {
    error = kFileExists;
    return false;
  }
  return failWith(failure, error);
}

}  // namespace

bool host::openResultEntry(const HostName& name, uint16_t& found, uint16_t& error) {
  const wchar_t* path = pathOf(name);
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE file = openEntryItself(path, GENERIC_READ | DELETE, info, error);
  if (file == INVALID_HANDLE_VALUE && error == kAccessDenied) {
    file = openEntryItself(path, GENERIC_READ, info, error);  // it cannot be replaced then
  }
  if (file == INVALID_HANDLE_VALUE) {
    // Nothing opens there, yet something may hold the name: a link to
    // nowhere, which Wine shows as no file at all.
    if (error == kFileNotFound && heldByHiddenEntry(path)) error = kAccessDenied;
    return false;
  }
  if (!isEntryItself(file, path)) {
    CloseHandle(file);
    error = kAccessDenied;  // a link that Wine shows as its target
    return false;
  }
  return handleFrom(file, found, error);
}

bool host::foundLength(uint16_t found, const HostName&, uint64_t& length, bool& oneNameWritable,
                       uint16_t& error) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(fileOf(found), &info)) return failWith(GetLastError(), error);
  length = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  oneNameWritable = ::oneNameWritable(info);
  return true;
}

bool host::foundNow(uint16_t found, const HostName& name, FoundNow& now, uint16_t&) {
  HANDLE file = fileOf(found);
  BY_HANDLE_FILE_INFORMATION info;
  uint16_t ignored;
  HANDLE named = openEntryItself(pathOf(name), 0, info, ignored);
  now.sameEntry = named != INVALID_HANDLE_VALUE &&
                  windows_host::sameFile(windows_host::identityOf(named), windows_host::identityOf(file)) &&
                  stampOfFile(file, now.stamp);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  now.oneNameWritable = now.sameEntry && ::oneNameWritable(info);
  return true;
}

// The DOS name: Windows finds the entry whatever its case.
const char* host::temporaryBase(const char* dosName, const HostName&) { return dosName; }
unsigned long host::processNumber() { return GetCurrentProcessId(); }
const uint16_t host::kTemporaryNameTooLong = kPathNotFound;  // ERROR_FILENAME_EXCED_RANGE
const uint16_t host::kTemporaryNamesTaken = kFileExists;

bool host::createTemporary(const char* temporaryName, uint16_t& handle, uint16_t& error) {
  wchar_t path[kPathUnits];
  if (!windowsPath(temporaryName, path, error)) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    if (failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS) {
      error = kFileExists;
      return false;
    }
    return failWith(failure, error);
  }
  markForDeletion(file, true);  // until it is placed
  return keepIfPlainFile(file, handle, error);
}

// From here on the result is kept, placed or not.
bool host::keepResult(uint16_t handle, uint16_t& error) {
  HANDLE result = fileOf(handle);
  if (result == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  if (!markForDeletion(result, false)) return failWith(GetLastError(), error);
  return true;
}

// No signal removes the result by name: its deletion mark does.
void host::holdEndingSignals() {}
void host::releaseEndingSignals(bool) {}

bool host::placeWithoutReplacing(const char* temporaryName, const HostName& name,
                                 uint16_t& error) {
  wchar_t temporary[kPathUnits];
  return windowsPath(temporaryName, temporary, error) &&
         moveToFreeName(temporary, pathOf(name), error);
}

bool host::lockFound(uint16_t found) {
  OVERLAPPED whole = {};
  return LockFileEx(fileOf(found), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
}

void host::unlockFound(uint16_t found) {
  OVERLAPPED whole = {};
  UnlockFileEx(fileOf(found), 0, MAXDWORD, MAXDWORD, &whole);
}

// The file the user allowed to replace is moved aside through the handle
// that found it, the result moved to the free name, and the old file
// deleted through that handle.
bool host::replaceFound(uint16_t found, const char* temporaryName, const HostName& name,
                        uint16_t& error) {
  HANDLE file = fileOf(found);
  wchar_t temporary[kPathUnits], path[kPathUnits], aside[kPathUnits];
  if (!windowsPath(temporaryName, temporary, error)) return false;
  wcscpy(path, pathOf(name));
  // The result takes the entry's own spelling (t.bin stays t.bin).
  wchar_t spelled[kPathUnits];
  if (entrySpelling(path, spelled)) wcscpy(path, spelled);
  if (wcslen(temporary) + 5 >= kPathUnits) return false;
  wcscpy(aside, temporary);
  wcscat(aside, L".OLD");
  if (!renameByHandle(file, aside)) return failWith(GetLastError(), error);
  if (!moveToFreeName(temporary, path, error)) {
    renameByHandle(file, path);  // the old file back at its name
    return false;
  }
  markForDeletion(file, true);
  return true;
}

bool host::removeTemporary(uint16_t handle, const char*, uint16_t& error) {
  HANDLE result = fileOf(handle);
  return (result != nullptr && markForDeletion(result, true)) || failWith(GetLastError(), error);
}
