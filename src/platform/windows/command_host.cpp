// The commands' host on Windows: files read whole through the program's own
// file services (so a name is found as option F finds it), lines on the
// standard handles as code page 437 glyphs, and a file replaced in place.
#include "commands/command_host.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"
#include "windows_host.h"

namespace {

using shared_host::dosNameOf;

bool pathOf(const char* name, wchar_t* path, uint16_t& error) {
  char dosName[windows_host::kPathUnits];
  dosNameOf(name, dosName, sizeof dosName);
  return windows_host::windowsPath(dosName, path, error);
}

// The file at `path` as it is now: volume, file index, last write, size.
bool identityAt(const wchar_t* path, uint64_t* identity, DWORD& attributes) {
  HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  const windows_host::FileIdentity id = windows_host::identityOf(file);
  CloseHandle(file);
  if (!ok) return false;
  attributes = info.dwFileAttributes;
  uint64_t low = 0, high = 0;
  memcpy(&low, id.id, 8);
  memcpy(&high, id.id + 8, 8);
  identity[0] = id.volume;
  identity[1] = low ^ (high * 31);
  identity[2] = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                info.ftLastWriteTime.dwLowDateTime;
  identity[3] = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

void writeLine(DWORD which, const char* text) {
  shared_host::flushScreen();
  HANDLE out = GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  static wchar_t units[8192];
  static char bytes[3 * 8192];
  size_t u = 0, b = 0;
  for (const char* p = text; *p != 0 && u + 3 < sizeof units / sizeof units[0]; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (c < 0x20 || c == 0x7F) c = '?';
    units[u++] = static_cast<wchar_t>(shared_host::cp437CodePoint(c));
    b += shared_host::utf8Glyph(c, bytes + b);
  }
  units[u++] = L'\r', units[u++] = L'\n';
  bytes[b++] = '\r', bytes[b++] = '\n';
  DWORD mode, written;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, units, static_cast<DWORD>(u), &written, nullptr);
  } else {
    for (size_t done = 0; done < b; done += written) {
      if (!WriteFile(out, bytes + done, static_cast<DWORD>(b - done), &written, nullptr) || written == 0) break;
    }
  }
}

bool failed(command_host::ReplaceResult& result, DWORD error) {
  result.refusal = command_host::ReplaceRefusal::kFailed;
  result.error = windows_host::dosErrorFromWindows(error);
  return false;
}

bool existsError(DWORD e) { return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS; }

}  // namespace

bool host::identityOf(const char* name, uint16_t, uint64_t* identity) {
  wchar_t path[windows_host::kPathUnits];
  uint16_t error;
  DWORD attributes;
  return pathOf(name, path, error) && identityAt(path, identity, attributes);
}

void command_host::releaseFile(FileRead& file) {
  free(file.bytes);
  file.bytes = nullptr;
  file.length = 0;
}

bool command_host::fileIsThere(const char* name) {
  char dosName[windows_host::kPathUnits];
  dosNameOf(name, dosName, sizeof dosName);
  return host::findsRegularFile(dosName);
}

uint8_t* command_host::memory(size_t size) { return static_cast<uint8_t*>(malloc(size + 1)); }

void command_host::writeOutput(const char* text) { writeLine(STD_OUTPUT_HANDLE, text); }
void command_host::writeError(const char* text) { writeLine(STD_ERROR_HANDLE, text); }

namespace {

// A new file of its own in the directory of `path` (~MZ, the process and a
// count: the names that leftTemporaries looks for), opened for writing;
// INVALID_HANDLE_VALUE and the system's error when none can be made.
HANDLE temporaryBeside(const wchar_t* path, wchar_t (&temporary)[windows_host::kPathUnits + 32],
                       DWORD attributes) {
  const wchar_t* slash = wcsrchr(path, L'\\');
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  HANDLE out = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
    swprintf(temporary, sizeof temporary / sizeof temporary[0], L"%.*ls~MZ%04X%02X.TMP", directoryLength,
             path, static_cast<unsigned>(GetCurrentProcessId() & 0xFFFF), attempt);
    out = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return out;
}

// All of `bytes` to `out`; a write that writes nothing is a full disk.
bool writeWhole(HANDLE out, const uint8_t* bytes, size_t length, DWORD& error) {
  for (size_t done = 0; done < length;) {
    DWORD written = 0;
    const DWORD piece = length - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length - done);
    if (!WriteFile(out, bytes + done, piece, &written, nullptr) || written == 0) {
      error = GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool command_host::replaceInPlace(const char* name, const FileRead& file, const uint8_t* bytes,
                                  size_t length, const DosStamp* stamp, ReplaceResult& result) {
  result.refusal = ReplaceRefusal::kNone;
  result.error = 0;
  result.backupName[0] = 0;
  wchar_t path[windows_host::kPathUnits];
  if (!pathOf(name, path, result.error)) {
    result.refusal = ReplaceRefusal::kFailed;
    return false;
  }
  // the name shown: the name as given with ".BAK"
  size_t n = 0;
  for (const char* p = name; *p != 0 && n + 5 < sizeof result.backupName; ++p) result.backupName[n++] = *p;
  memcpy(result.backupName + n, ".BAK", 5);
  uint64_t identity[4];
  DWORD attributes;
  if (!identityAt(path, identity, attributes)) return failed(result, GetLastError());
  if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    return failed(result, ERROR_ACCESS_DENIED);  // never through a link, never a read-only file
  }
  if (memcmp(identity, file.identity, sizeof identity) != 0) {
    result.refusal = ReplaceRefusal::kChanged;
    return false;
  }
  wchar_t backup[windows_host::kPathUnits + 8];
  swprintf(backup, sizeof backup / sizeof backup[0], L"%ls.BAK", path);
  if (!CreateHardLinkW(backup, path, nullptr)) {
    DWORD e = GetLastError();
    if (!existsError(e)) {
      // where the file system makes no hard link: a copy, never over a file
      if (CopyFileW(path, backup, TRUE)) {
        e = ERROR_SUCCESS;
      } else {
        e = GetLastError();
      }
    }
    if (existsError(e)) {
      result.refusal = ReplaceRefusal::kBackupTaken;
      return false;
    }
    if (e != ERROR_SUCCESS) return failed(result, e);
  }
  // the new bytes under a name of their own in the same directory
  wchar_t temporary[windows_host::kPathUnits + 32];
  HANDLE out = temporaryBeside(path, temporary, (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE);
  if (out == INVALID_HANDLE_VALUE) return failed(result, GetLastError());
  DWORD error = ERROR_SUCCESS;
  bool ok = writeWhole(out, bytes, length, error);
  if (ok && stamp != nullptr) {
    FILETIME local, utc;
    ok = DosDateTimeToFileTime(stamp->date, stamp->time, &local) && LocalFileTimeToFileTime(&local, &utc) &&
         SetFileTime(out, nullptr, nullptr, &utc);
    if (!ok) error = GetLastError();
  }
  if (ok && !FlushFileBuffers(out)) ok = false, error = GetLastError();
  CloseHandle(out);
  if (ok && !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false, error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temporary);
    return failed(result, error);
  }
  return true;
}

command_host::NameKind command_host::nameKind(const char* name) {
  wchar_t path[windows_host::kPathUnits];
  uint16_t error;
  if (!pathOf(name, path, error)) return NameKind::kNothing;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return NameKind::kNothing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::kLink;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return NameKind::kOther;
  return NameKind::kFile;
}

namespace {

// A file at `path` that holds something (or anything but a file).
bool takenAt(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

}  // namespace

bool command_host::writeNewFile(const char* name, const uint8_t* bytes, size_t length, bool& taken,
                                char* shownName, size_t shownSize, uint16_t& error) {
  taken = false;
  wchar_t path[windows_host::kPathUnits];
  if (!pathOf(name, path, error)) return false;
  size_t n = 0;
  for (const char* p = name; *p != 0 && n + 1 < shownSize; ++p) shownName[n++] = *p;
  shownName[n] = 0;
  if (takenAt(path)) {
    taken = true;
    return false;
  }
  // the bytes under a name of their own in the same directory, flushed
  wchar_t temporary[windows_host::kPathUnits + 32];
  HANDLE out = temporaryBeside(path, temporary, FILE_ATTRIBUTE_ARCHIVE);
  if (out == INVALID_HANDLE_VALUE) {
    error = windows_host::dosErrorFromWindows(GetLastError());
    return false;
  }
  DWORD e = ERROR_SUCCESS;
  bool ok = writeWhole(out, bytes, length, e);
  if (ok && !FlushFileBuffers(out)) ok = false, e = GetLastError();
  CloseHandle(out);
  // put at the name, never over a file that has taken it meanwhile
  if (ok && !MoveFileExW(temporary, path, MOVEFILE_WRITE_THROUGH)) {
    ok = false, e = GetLastError();
    if (existsError(e)) {
      if (takenAt(path)) {
        taken = true;
      } else if (MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = true;  // the empty file at the name is replaced
      } else {
        e = GetLastError();
      }
    }
  }
  if (!ok) {
    DeleteFileW(temporary);
    if (!taken) error = windows_host::dosErrorFromWindows(e);
    return false;
  }
  return true;
}

void command_host::leftTemporaries(const char* name, void (*found)(const char* temporary)) {
  wchar_t path[windows_host::kPathUnits];
  uint16_t error;
  if (!pathOf(name, path, error)) return;
  const wchar_t* slash = wcsrchr(path, L'\\');
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  wchar_t pattern[windows_host::kPathUnits + 16];
  swprintf(pattern, sizeof pattern / sizeof pattern[0], L"%.*ls~MZ*.TMP", directoryLength, path);
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) return;
  // shown after the directory part of the name as given
  size_t prefix = 0;
  for (size_t i = 0; name[i] != 0; ++i) {
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') prefix = i + 1;
  }
  // the names that the commands give: ~MZ, six hexadecimal digits, .TMP
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (wcslen(data.cFileName) != 13 || prefix > 4000) continue;
    char left[4096];
    memcpy(left, name, prefix);
    for (int i = 0; i < 14; ++i) left[prefix + i] = static_cast<char>(data.cFileName[i]);
    found(left);
  } while (FindNextFileW(search, &data));
  FindClose(search);
}
