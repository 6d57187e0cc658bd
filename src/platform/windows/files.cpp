// The DOS file services by handle on Win32 files.  A DOS handle is a slot
// of a small table of Windows handles; only disk files are ever opened,
// created or deleted, a result is never made through a reparse point
// (symbolic link, junction) at its name, and a name the program found free
// is created only while it is still free.
#include "platform/platform.h"
#include "windows_host.h"

using windows_host::dosErrorFromWindows;
using windows_host::kPathUnits;
using windows_host::windowsPath;

namespace {

const uint16_t kAccessDenied = 5, kTooManyOpenFiles = 4, kInvalidHandle = 6;

// DOS numbers the handles it gives out from 5 (0 to 4 are the standard ones).
const uint16_t kFirstHandle = 5;
const int kHandleCount = 16;
HANDLE files[kHandleCount];

bool failWith(DWORD windowsError, uint16_t& error) {
  error = dosErrorFromWindows(windowsError);
  return false;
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

// A disk file, not a directory, and, where `noReparsePoint`, not a link or
// junction itself (a handle opened with FILE_FLAG_OPEN_REPARSE_POINT).
bool isPlainFile(HANDLE file, bool noReparsePoint) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  return !(noReparsePoint && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

// Keeps an opened file as a DOS handle when it is one that may be used so.
bool keepIfPlainFile(HANDLE file, bool noReparsePoint, uint16_t& handle, uint16_t& error) {
  if (file == INVALID_HANDLE_VALUE) return failWith(GetLastError(), error);
  if (!isPlainFile(file, noReparsePoint)) {
    CloseHandle(file);
    error = kAccessDenied;
    return false;
  }
  return handleFrom(file, handle, error);
}

const DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE createAt(const wchar_t* path, DWORD disposition, DWORD flags) {
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// Reads until `count` bytes or the end: fewer bytes than asked means the
// end of the file, as on DOS.
bool readAll(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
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
bool writeAll(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
              uint16_t& error) {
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

// --- Dates and times ----------------------------------------------------------

const uint16_t kEarliestDate = (0 << 9) | (1 << 5) | 1;      // 1980-01-01
const uint16_t kEarliestTime = 0;                            // 00:00:00
const uint16_t kLatestDate = (127 << 9) | (12 << 5) | 31;    // 2107-12-31
const uint16_t kLatestTime = (23 << 11) | (59 << 5) | 29;    // 23:59:58

// Local time with the daylight saving of the file's own date, as Linux's
// localtime gives it (FileTimeToLocalFileTime would apply today's).
void packDateTime(const FILETIME& written, uint16_t& date, uint16_t& time) {
  SYSTEMTIME utc, local;
  // Only a time beyond the year 30827 has no SYSTEMTIME.
  if (!FileTimeToSystemTime(&written, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    date = kLatestDate;
    time = kLatestTime;
  } else if (local.wYear < 1980) {
    date = kEarliestDate;
    time = kEarliestTime;
  } else if (local.wYear > 2107) {
    date = kLatestDate;
    time = kLatestTime;
  } else {
    date = static_cast<uint16_t>(((local.wYear - 1980) << 9) | (local.wMonth << 5) | local.wDay);
    time = static_cast<uint16_t>((local.wHour << 11) | (local.wMinute << 5) | (local.wSecond / 2));
  }
}

bool unpackDateTime(uint16_t date, uint16_t time, FILETIME& written) {
  SYSTEMTIME local = {}, utc;
  local.wYear = static_cast<WORD>(1980 + (date >> 9));
  local.wMonth = static_cast<WORD>((date >> 5) & 0x0F);
  local.wDay = static_cast<WORD>(date & 0x1F);
  local.wHour = static_cast<WORD>(time >> 11);
  local.wMinute = static_cast<WORD>((time >> 5) & 0x3F);
  local.wSecond = static_cast<WORD>((time & 0x1F) * 2);
  return TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) && SystemTimeToFileTime(&utc, &written);
}

}  // namespace

void windows_host::closeAllFiles() {
  for (HANDLE& file : files) {
    if (file != nullptr) CloseHandle(file);
    file = nullptr;
  }
}

// Function 3Dh: the name is followed as Windows follows it (a link to a
// file reads that file); what is found must be a disk file.
bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  wchar_t path[kPathUnits];
  if (!windowsPath(name, path, error)) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return keepIfPlainFile(file, false, handle, error);
}

// Function 3Ch: an existing entry is opened as itself, never through a link,
// and emptied; a free name is created while it is still free.
bool dosCreate(const char* name, uint16_t& handle, uint16_t& error) {
  wchar_t path[kPathUnits];
  if (!windowsPath(name, path, error)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    HANDLE file = createAt(path, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (file != INVALID_HANDLE_VALUE) {
      if (!keepIfPlainFile(file, true, handle, error)) return false;
      if (!SetEndOfFile(file)) {
        const DWORD failure = GetLastError();
        dosClose(handle, error);
        return failWith(failure, error);
      }
      return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return failWith(GetLastError(), error);
    file = createAt(path, CREATE_NEW, 0);
    if (file != INVALID_HANDLE_VALUE) return keepIfPlainFile(file, true, handle, error);
    if (GetLastError() != ERROR_FILE_EXISTS) return failWith(GetLastError(), error);
  }
  return failWith(ERROR_ACCESS_DENIED, error);
}

// Function 5Bh: CREATE_NEW, which fails on anything at the name, a link
// included.  A file there is "exists"; anything else is nothing to write
// through.
bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  wchar_t path[kPathUnits];
  if (!windowsPath(name, path, error)) return false;
  HANDLE file = createAt(path, CREATE_NEW, 0);
  if (file != INVALID_HANDLE_VALUE) return keepIfPlainFile(file, true, handle, error);
  const DWORD failure = GetLastError();
  if (failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(path);  // of a link, the link's own
    const bool plain = attributes != INVALID_FILE_ATTRIBUTES &&
                       !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    error = plain ? kFileExists : kAccessDenied;
    return false;
  }
  return failWith(failure, error);
}

bool dosClose(uint16_t handle, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) {
    error = kInvalidHandle;
    return false;
  }
  files[handle - kFirstHandle] = nullptr;
  if (!CloseHandle(file)) return failWith(GetLastError(), error);
  return true;
}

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
  if (isPlainFile(file, true)) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    deleted = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    if (!deleted) failure = GetLastError();
  }
  CloseHandle(file);
  return deleted || failWith(failure, error);
}

bool dosRead(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
             uint16_t& error) {
  return readAll(handle, buffer, count, bytesRead, error);
}

bool dosWrite(uint16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& bytesWritten,
              uint16_t& error) {
  return writeAll(handle, buffer, count, bytesWritten, error);
}

bool dosReadWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesRead,
                 uint16_t& error) {
  if (offset > kWorkBufferSize || count > kWorkBufferSize - offset) {
    return failWith(ERROR_INVALID_PARAMETER, error);
  }
  return readAll(handle, workBufferMemory + offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesWritten,
                  uint16_t& error) {
  if (offset > kWorkBufferSize || count > kWorkBufferSize - offset) {
    return failWith(ERROR_INVALID_PARAMETER, error);
  }
  return writeAll(handle, workBufferMemory + offset, count, bytesWritten, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  const DWORD from = method == kSeekFromStart ? FILE_BEGIN : method == kSeekFromCurrent ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance, at;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(file, distance, &at, from)) return failWith(GetLastError(), error);
  // A DOS position has 32 bits: a file beyond them reports the largest, so
  // that its length reads as too big rather than as a failing seek.
  position = at.QuadPart > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(at.QuadPart);
  return true;
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  FILETIME written;
  if (!GetFileTime(file, nullptr, nullptr, &written)) return failWith(GetLastError(), error);
  packDateTime(written, date, time);
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  HANDLE file = fileOf(handle);
  if (file == nullptr) return failWith(ERROR_INVALID_HANDLE, error);
  FILETIME written;
  if (!unpackDateTime(date, time, written)) return failWith(ERROR_INVALID_PARAMETER, error);
  if (!SetFileTime(file, nullptr, nullptr, &written)) return failWith(GetLastError(), error);
  return true;
}

// The same file: the same volume serial number and file index, whatever
// spelling or link led to it.
bool dosIsSameFile(uint16_t handle, const char* name) {
  HANDLE opened = fileOf(handle);
  wchar_t path[kPathUnits];
  uint16_t error;
  if (opened == nullptr || !windowsPath(name, path, error)) return false;
  HANDLE named = CreateFileW(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool same = GetFileInformationByHandle(opened, &a) && GetFileInformationByHandle(named, &b) &&
                    !(b.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}
