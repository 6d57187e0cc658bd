// The commands' calls of the adapter on Windows: paths as the DOS names'
// code page 437 characters, a file's entry by its attributes, hard links,
// copies, temporaries made beside, moves, and lines on the standard handles
// as code page 437 glyphs.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/text.h"
#include "windows_host.h"

using command_host::NameKind;
using windows_host::failWith;

namespace {

// A command's path, checked by windowsPath, with a name beside it.
const size_t kWideUnits = windows_host::kPathUnits + host::kNameBeside;

// The path's characters as the system's calls take them.
const wchar_t* wideOf(const char* path, wchar_t (&wide)[kWideUnits]) {
  // At most kWideUnits - 1 characters are taken, which keeps a unit for the closing zero; a longer
  // path would be cut there. The caller owns the array and gets it back as the result, so the call
  // can stand inside a system call's argument list.
  size_t n = 0;
  for (const char* p = path; *p != 0 && n + 1 < kWideUnits; ++p) {
    wide[n++] = static_cast<wchar_t>(shared_host::cp437CodePoint(static_cast<uint8_t>(*p)));
  }
  wide[n] = 0;
  return wide;
}

// Windows reports a taken name by either code, depending on the call: CreateFileW with CREATE_NEW
// gives ERROR_FILE_EXISTS, CreateHardLinkW and MoveFileExW give ERROR_ALREADY_EXISTS.
bool existsError(DWORD e) { return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS; }

// A taken name is an answer and no failure: `error` is filled only for kFailed.
host::NewName newNameFailed(DWORD windowsError, uint16_t& error) {
  if (existsError(windowsError)) return host::NewName::kTaken;
  failWith(windowsError, error);
  return host::NewName::kFailed;
}

HANDLE handleOf(host::SystemHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// The file at `path` as it is now: volume, file index, last write, size.
bool identityAt(const wchar_t* path, uint64_t* identity, DWORD& attributes) {
  // Asking for attributes alone and sharing everything lets this open a file that another program
  // is using. FILE_FLAG_OPEN_REPARSE_POINT makes a link answer for itself, not for its target.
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
  // The 16-byte identifier is folded into one word. Where only the 64-bit file index was to be
  // had, the upper half is zero and the word is the index itself.
  identity[1] = low ^ (high * 31);
  identity[2] = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                info.ftLastWriteTime.dwLowDateTime;
  // The size comes in two halves: high 1 and low 0x40000000 make 0x140000000, 5 GiB.
  identity[3] = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

}  // namespace

// Goes by the name alone, not by the handle number. When it returns false, `identity` is untouched
// and the reason is dropped.
bool host::identityOf(const char* name, uint16_t, uint64_t* identity) {
  char dosName[windows_host::kPathUnits];
  wchar_t path[windows_host::kPathUnits];
  uint16_t error;
  DWORD attributes;
  shared_host::dosNameOf(name, dosName, sizeof dosName);
  return windows_host::windowsPath(dosName, path, error) && identityAt(path, identity, attributes);
}

bool host::commandPath(const char* dosName, bool, char* path, uint16_t& error) {
  wchar_t checked[windows_host::kPathUnits];
  // The wide path serves only as a check. The caller gets the DOS name back byte for byte, and
  // wideOf converts it anew at each call; `path` must have room for the name and its zero.
  if (!windows_host::windowsPath(dosName, checked, error)) return false;
  memcpy(path, dosName, strlen(dosName) + 1);
  return true;
}

const char* host::shownName(const char* typed, const char*) { return typed; }

NameKind host::entryAt(const char* path, uint64_t& length) {
  wchar_t wide[kWideUnits];
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Any failure of the query counts as nothing there, and `length` then keeps its old value.
  if (!GetFileAttributesExW(wideOf(path, wide), GetFileExInfoStandard, &data)) return NameKind::kNothing;
  length = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // Links are tested first, because a junction or a directory link carries the directory attribute
  // too.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::kLink;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return NameKind::kOther;
  return NameKind::kFile;
}

bool host::replacedFileAt(const char* path, ReplacedFile& file, uint16_t& error) {
  wchar_t wide[kWideUnits];
  DWORD attributes;
  if (!identityAt(wideOf(path, wide), file.identity, attributes)) return failWith(GetLastError(), error);
  file.kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? NameKind::kLink
              : attributes & FILE_ATTRIBUTE_DIRECTORY   ? NameKind::kOther
                                                        : NameKind::kFile;
  file.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The raw Windows attributes are kept here for createBeside, which gives them to the file that
  // takes this one's place.
  file.mode = attributes;
  return true;
}

// Where the file system makes no hard link, whatever the reason, a copy is
// made.
host::NewName host::linkNew(const char* from, const char* to, uint16_t&) {
  wchar_t wideFrom[kWideUnits], wideTo[kWideUnits];
  // CreateHardLinkW takes the new name first and the existing file second, the reverse of
  // CopyFileW.
  if (CreateHardLinkW(wideOf(to, wideTo), wideOf(from, wideFrom), nullptr)) return NewName::kMade;
  return existsError(GetLastError()) ? NewName::kTaken : NewName::kImpossible;
}

host::NewName host::copyNew(const char* from, const char* to, const uint8_t*, size_t, const ReplacedFile&,
                            uint16_t& error) {
  wchar_t wideFrom[kWideUnits], wideTo[kWideUnits];
  // Windows copies from file to file, so the bytes passed in are not needed. TRUE makes the copy
  // fail when `to` exists, which newNameFailed turns into kTaken.
  if (CopyFileW(wideOf(from, wideFrom), wideOf(to, wideTo), TRUE)) return NewName::kMade;
  return newNameFailed(GetLastError(), error);
}

// Named ~MZ, the process and a count: the names that temporariesBeside
// looks for.
bool host::createBeside(const char* path, const ReplacedFile* replaced, char* temporary,
                        SystemHandle& handle, uint32_t& mode, uint16_t& error) {
  // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is taken out before the archive bit is
  // added. A read-only file's attributes pass to the new file; the handle that creates it can
  // still write.
  const DWORD attributes =
      replaced == nullptr ? FILE_ATTRIBUTE_ARCHIVE : (replaced->mode & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_ARCHIVE;
  const char* slash = strrchr(path, '\\');
  // The length includes the backslash: for C:\A\B.TXT it is 5, and the name starts with C:\A\.
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  HANDLE out = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
    // Process 0x1A2B3 at its second attempt gives ~MZA2B301.TMP. The mask holds the process to
    // four digits, so the name has 13 characters, the length temporariesBeside asks for.
    snprintf(temporary, kCommandPath + kNameBeside, "%.*s~MZ%04X%02X.TMP", directoryLength, path,
             static_cast<unsigned>(GetCurrentProcessId() & 0xFFFF), attempt);
    wchar_t wide[kWideUnits];
    // CREATE_NEW never opens a file that is there. Share mode 0 keeps everyone else out, so the
    // file must be closed before it can be renamed.
    out = CreateFileW(wideOf(temporary, wide), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    // Only a taken name is worth another attempt; any other error would come again. After 100
    // taken names the last error is still ERROR_FILE_EXISTS, and that is reported.
    if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (out == INVALID_HANDLE_VALUE) return failWith(GetLastError(), error);
  handle = reinterpret_cast<SystemHandle>(out);
  mode = 0;
  return true;
}

bool host::writeWhole(SystemHandle handle, const uint8_t* bytes, size_t length, uint16_t& error) {
  for (size_t done = 0; done < length;) {
    DWORD written = 0;
    // WriteFile counts in 32 bits, so a long block goes in pieces of at most 1 GiB: 2.5 GiB takes
    // two full pieces and a half one.
    const DWORD piece = length - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length - done);
    if (!WriteFile(handleOf(handle), bytes + done, piece, &written, nullptr) || written == 0) {
      // A write that succeeds with no bytes written would repeat forever; with no error set, it is
      // reported as a full disk.
      return failWith(GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError(), error);
    }
    done += written;
  }
  return true;
}

// The attributes were given as the file was made.
bool host::giveMode(SystemHandle, uint32_t, const ReplacedFile*, uint16_t&) { return true; }

bool host::setDosStamp(SystemHandle handle, uint16_t date, uint16_t time, uint16_t& error) {
  FILETIME local, utc;
  // The chain stops at the first call that fails, so GetLastError speaks for that call. DOS stamps
  // are local time and Windows keeps UTC; creation and access times stay as they are.
  return (DosDateTimeToFileTime(date, time, &local) && LocalFileTimeToFileTime(&local, &utc) &&
          SetFileTime(handleOf(handle), nullptr, nullptr, &utc)) ||
         failWith(GetLastError(), error);
}

bool host::flushFile(SystemHandle handle, uint16_t& error) {
  return FlushFileBuffers(handleOf(handle)) || failWith(GetLastError(), error);
}

// A write that did not reach the disk has failed at FlushFileBuffers.
bool host::closeFile(SystemHandle handle, uint16_t&) {
  CloseHandle(handleOf(handle));
  return true;
}

bool host::renameOver(const char* from, const char* to, uint16_t& error) {
  wchar_t wideFrom[kWideUnits], wideTo[kWideUnits];
  // Without MOVEFILE_COPY_ALLOWED the move stays within one volume, which holds for a temporary
  // made beside its target.
  return MoveFileExW(wideOf(from, wideFrom), wideOf(to, wideTo), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         failWith(GetLastError(), error);
}

host::NewName host::placeNew(const char* from, const char* to, uint16_t& error) {
  wchar_t wideFrom[kWideUnits], wideTo[kWideUnits];
  // Without MOVEFILE_REPLACE_EXISTING a file already at `to` stays, and the answer is kTaken.
  if (MoveFileExW(wideOf(from, wideFrom), wideOf(to, wideTo), MOVEFILE_WRITE_THROUGH)) return NewName::kMade;
  return newNameFailed(GetLastError(), error);
}

void host::removeFile(const char* path) {
  wchar_t wide[kWideUnits];
  DeleteFileW(wideOf(path, wide));
}

// A move with MOVEFILE_WRITE_THROUGH has reached the disk when it returns.
void host::flushDirectoryOf(const char*) {}

void host::temporariesBeside(const char* typed, const char* path, void (*found)(const char* temporary)) {
  const char* slash = strrchr(path, '\\');
  const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  char pattern[kWideUnits];
  snprintf(pattern, sizeof pattern, "%.*s~MZ*.TMP", directoryLength, path);
  wchar_t widePattern[kWideUnits];
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(wideOf(pattern, widePattern), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  // shown after the directory part of the name as typed
  size_t prefix = 0;
  for (size_t i = 0; typed[i] != 0; ++i) {
    // The search uses `path`, but names are reported as the user typed them: for SUB\X.TXT the
    // prefix is 4, giving SUB\~MZA2B301.TMP.
    if (typed[i] == '\\' || typed[i] == '/' || typed[i] == ':') prefix = i + 1;
  }
  // the names that createBeside gives: ~MZ, six hexadecimal digits, .TMP
  do {
    // In a do loop, continue goes to the condition, so the search still moves on to the next
    // entry.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The limit on the prefix leaves room in `left` for the name's 13 characters and its zero.
    if (wcslen(data.cFileName) != 13 || prefix > 4000) continue;
    char left[4096];
    memcpy(left, typed, prefix);
    for (int i = 0; i < 14; ++i) left[prefix + i] = static_cast<char>(data.cFileName[i]);
    // `left` lives for one turn of the loop, so `found` must copy what it wants to keep.
    found(left);
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

void host::writeStandardLine(bool toError, const char* line, size_t length) {
  HANDLE out = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  // Static, to keep these large buffers off the stack; calls must therefore not overlap. A glyph
  // takes at most three UTF-8 bytes.
  static wchar_t units[8192];
  static char bytes[3 * 8192];
  // The last byte of `line` is taken to be its line end and is dropped: "OK\n" with length 3 gives
  // OK, then CR LF. A length of 0 gives an empty line, and at most 8189 characters are kept so
  // that CR LF still fits.
  size_t u = 0, b = 0;
  // the line's bytes but its end, as code page 437 glyphs
  for (size_t i = 0; i + 1 < length && u + 3 < sizeof units / sizeof units[0]; ++i) {
    const uint8_t c = static_cast<uint8_t>(line[i]);
    units[u++] = static_cast<wchar_t>(shared_host::cp437CodePoint(c));
    b += shared_host::utf8Glyph(c, bytes + b);
  }
  units[u++] = L'\r', units[u++] = L'\n';
  bytes[b++] = '\r', bytes[b++] = '\n';
  DWORD mode, written;
  // GetConsoleMode succeeds only on a console, which takes UTF-16; a file or pipe gets UTF-8. Byte
  // 0x82 (é) is one unit there and the two bytes C3 A9 here.
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, units, static_cast<DWORD>(u), &written, nullptr);
  } else {
    for (size_t done = 0; done < b; done += written) {
      if (!WriteFile(out, bytes + done, static_cast<DWORD>(b - done), &written, nullptr) || written == 0) break;
    }
  }
}

// Returns null when there is no memory; the block goes back through releaseMemory.
uint8_t* host::commandMemory(size_t size) { return static_cast<uint8_t*>(malloc(size)); }

void host::releaseMemory(uint8_t* block) { free(block); }
