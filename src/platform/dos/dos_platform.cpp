// The platform operations on real-mode MS-DOS and the PC BIOS: each is the
// interrupt call it is named for.  Tiny model: DS = ES = SS = CS = the program
// segment prefix, so every near pointer of the program is a valid DS offset;
// pointers are 32 bits wide under -m16 but always below 10000h.
//
// The register values are passed as 16-bit operands.  DOS and the BIOS leave
// the upper halves of the 32-bit registers alone, and the compiler does not
// rely on them across an asm statement whose operands are 16 bits wide.
#include "platform/platform.h"

#include "dos_call.h"

extern "C" char __memory_end[];  // end of .bss and stack, from the linker script

namespace {

using dos::callDos;
using dos::offsetOf;
using dos::Registers;

// Carries a DOS call's outcome into the platform convention.
bool succeeded(bool ok, const Registers& r, uint16_t& error) {
  if (!ok) error = r.ax;
  return ok;
}

// The segment of the work buffer (function 48h); also kept in FS for
// workGet/workPut.
uint16_t workSegment;

// --- The names behind the handles of opened and created files ---------------

// DOS 3 and later give a file's canonical name (function 60h, "truename":
// drive, full path, upper case), so two spellings of one file compare equal.
// DOS 2 lacks it, but has the current drive and directory: there the name
// is made absolute here.
const int kKeptNames = 4;
const int kNameSize = 128;  // function 60h fills up to 128 bytes
struct OpenedName {
  bool inUse;
  uint16_t handle;
  char name[kNameSize];
};
OpenedName openedNames[kKeptNames];

// An absolute name being built: "X:\" and components joined by '\'.
struct AbsoluteName {
  char* text;
  int length;

  // Appends the components of `path` ('\' between them): "." stays where it
  // is, ".." goes back one, and a final '.' (a name without extension) is
  // dropped, as DOS reads the name.  False when it would not fit.
  bool add(const char* path) {
    while (*path != 0) {
      while (*path == '\\') ++path;
      const char* end = path;
      while (*end != 0 && *end != '\\') ++end;
      const int n = static_cast<int>(end - path);
      if (n == 1 && path[0] == '.') {
        // the same directory
      } else if (n == 2 && path[0] == '.' && path[1] == '.') {
        while (length > 3 && text[length - 1] != '\\') --length;
        if (length > 3) --length;  // the separator before it
      } else if (n > 0) {
        int kept = n;
        if (path[kept - 1] == '.') --kept;
        if (length + 1 + kept >= kNameSize) return false;
        if (text[length - 1] != '\\') text[length++] = '\\';
        for (int i = 0; i < kept; ++i) text[length++] = path[i];
      }
      path = end;
    }
    text[length] = 0;
    return true;
  }
};

// Under DOS 2: the drive (function 19h unless the name gives one), that
// drive's current directory (function 47h) unless the path starts at its
// root, then the name's own components.
bool absoluteName(const char* name, char* out) {
  uint8_t drive;  // 0 is A:
  if (name[0] != 0 && name[1] == ':') {
    drive = static_cast<uint8_t>((name[0] & ~0x20) - 'A');
    name += 2;
  } else {
    Registers r = {0x1900, 0, 0, 0, 0, 0};
    callDos(r);
    drive = static_cast<uint8_t>(r.ax);
  }
  AbsoluteName absolute = {out, 3};
  out[0] = static_cast<char>('A' + drive);
  out[1] = ':';
  out[2] = '\\';
  out[3] = 0;
  if (name[0] != '\\') {
    static char current[64];  // function 47h: the path without drive or first '\\'
    Registers r = {0x4700, 0, 0, static_cast<uint16_t>(drive + 1), offsetOf(current), 0};
    if (!callDos(r) || !absolute.add(current)) return false;
  }
  return absolute.add(name);
}

bool canonicalName(const char* name, char* out) {
  if (dosVersionMajor() < 3) return absoluteName(name, out);
  Registers r = {0x6000, 0, 0, 0, offsetOf(name), offsetOf(out)};  // ES = DS
  return callDos(r);
}

bool sameText(const char* a, const char* b) {
  for (; *a != 0 || *b != 0; ++a, ++b)
    if (*a != *b) return false;
  return true;
}

void forgetHandle(uint16_t handle) {
  for (OpenedName& kept : openedNames)
    if (kept.inUse && kept.handle == handle) kept.inUse = false;
}

void keepName(uint16_t handle, const char* name) {
  forgetHandle(handle);
  for (OpenedName& kept : openedNames) {
    if (kept.inUse) continue;
    kept.inUse = canonicalName(name, kept.name);
    kept.handle = handle;
    return;
  }
}

// Only a file is a file: a handle that names a character device (IOCTL
// function 4400h: bit 7 of DX) is closed again and refused with error 5, as
// the Linux host refuses a device, a FIFO or a socket.  DOS finds a device
// under its name with any extension and in any directory (CON, NUL.FFF,
// SUB\AUX.BIN), so a typed name or a result's name can be one.  A directory
// never gets this far: function 3Dh refuses it with error 5.
bool keepOnlyFile(uint16_t handle, const char* name, uint16_t& error) {
  Registers r = {0x4400, handle, 0, 0, 0, 0};
  const bool asked = callDos(r);
  if (asked && (r.dx & 0x80) == 0) {
    keepName(handle, name);
    return true;
  }
  error = asked ? uint16_t{kAccessDenied} : r.ax;
  Registers close = {0x3E00, handle, 0, 0, 0, 0};
  callDos(close);
  return false;
}

// int 21h function 3Fh or 40h with DS switched to the work buffer's segment.
bool transferWork(uint16_t function, uint16_t handle, uint32_t offset, uint16_t count,
                  uint16_t& transferred, uint16_t& error) {
  uint16_t ax = function;
  if (!dos::callDosInSegment(ax, handle, count, static_cast<uint16_t>(offset), workSegment)) {
    error = ax;
    return false;
  }
  transferred = ax;
  return true;
}

// int 10h: some BIOSes lose BP (and SI, DI) in the scrolling code.
void callVideo(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                   : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                   :
                   : "esi", "edi", "memory", "cc");
}

}  // namespace

// --- Process and memory --------------------------------------------------------

uint8_t dosVersionMajor() {
  // DOS 1 does not know function 30h and returns AL = 0.
  Registers r = {0x3000, 0, 0, 0, 0, 0};
  callDos(r);
  return static_cast<uint8_t>(r.ax);
}

bool dosShrinkToImage(uint16_t& error) {
  // ES = PSP already (tiny model).  The block keeps the PSP, the image, .bss
  // and the stack: everything up to __memory_end, counted from the PSP.
  uint32_t paragraphs = (reinterpret_cast<uintptr_t>(__memory_end) + 15) >> 4;
  Registers r = {0x4A00, static_cast<uint16_t>(paragraphs), 0, 0, 0, 0};
  return succeeded(callDos(r), r, error);
}

bool dosAllocateWorkBuffer(uint16_t& error) {
  Registers r = {0x4800, static_cast<uint16_t>(kWorkBufferSize / 16), 0, 0, 0, 0};
  if (!succeeded(callDos(r), r, error)) return false;
  workSegment = r.ax;
  __asm__ volatile("movw %0, %%fs" : : "r"(workSegment) : "memory");
  return true;
}

void dosTerminate(uint8_t exitCode) {
  Registers r = {static_cast<uint16_t>(0x4C00 | exitCode), 0, 0, 0, 0, 0};
  callDos(r);
  for (;;) {
  }
}

void dosTerminateVersion1() {
  // DOS 1 finds the program to end through CS, which must be its PSP.  In the
  // tiny model CS is the PSP for the whole run (the MZ header starts us at
  // PSP:0100h), so a plain int 20h from here is what DOS 1 asks for.
  __asm__ volatile("int $0x20" : : : "memory");
  for (;;) {
  }
}

const uint8_t* dosCommandTail() {
  // PSP:80h holds the tail's length, PSP:81h its bytes and the CR.  The tail
  // is copied out, since the default disk transfer area overlays it.
  static uint8_t tail[127];
  uintptr_t pspAddress = 0x80;
  __asm__("" : "+r"(pspAddress));  // an address in the PSP, not a C++ object
  const volatile uint8_t* psp = reinterpret_cast<const volatile uint8_t*>(pspAddress);
  uint8_t length = psp[0];
  if (length > 126) length = 126;
  for (uint8_t i = 0; i < length; ++i) tail[i] = psp[1 + i];
  tail[length] = 13;
  return tail;
}

// --- Files by handle -----------------------------------------------------------

bool dosOpenRead(const char* name, uint16_t& handle, uint16_t& error) {
  Registers r = {0x3D00, 0, 0, offsetOf(name), 0, 0};
  if (!succeeded(callDos(r), r, error)) return false;
  handle = r.ax;
  return keepOnlyFile(handle, name, error);
}

bool dosCreateNew(const char* name, uint16_t& handle, uint16_t& error) {
  // DOS 2 lacks function 5Bh: there the caller's check is all there is, and
  // the create (3Ch, normal attributes) makes the free name.  DOS has no
  // symbolic links.
  const uint16_t function = dosVersionMajor() < 3 ? 0x3C00 : 0x5B00;
  Registers r = {function, 0, 0, offsetOf(name), 0, 0};
  if (!succeeded(callDos(r), r, error)) return false;
  handle = r.ax;
  return keepOnlyFile(handle, name, error);
}

// --- Results, in DOS's own order ------------------------------------------------
//
// DOS runs one program at a time: the result's name is tested by opening it
// (the file is closed again at once), the file the user allowed to replace
// is deleted, and the result is created at its name and written there.

bool dosFindResult(ResultPlace& place, uint32_t& length, uint16_t& error) {
  // DOS has no symbolic links: a file that opens is there.
  place.found = kNoHandle;
  uint16_t handle;
  if (!dosOpenRead(place.name, handle, error)) return false;
  const bool found = dosSeek(handle, kSeekFromEnd, 0, length, error);
  uint16_t ignored;
  dosClose(handle, ignored);
  return found;
}

bool dosClearResultName(ResultPlace& place, uint16_t& error) {
  if (place.replaces == kReplacesAsked) return dosDelete(place.name, error);
  if (place.replaces != kReplacesEmpty) return true;
  // The empty file: a read-only file (attribute bit 0) is error 5, as the
  // create of DOS gives it.
  uint16_t handle, ignored;
  uint32_t length;
  if (!dosOpenRead(place.name, handle, error)) return false;
  const bool sized = dosSeek(handle, kSeekFromEnd, 0, length, error);
  dosClose(handle, ignored);
  if (!sized) return false;
  if (length != 0) {
    error = kFileNotEmpty;
    return false;
  }
  Registers attributes = {0x4300, 0, 0, offsetOf(place.name), 0, 0};
  if (!callDos(attributes)) {
    error = attributes.ax;
    return false;
  }
  if ((attributes.cx & 0x19) != 0) {  // read-only, volume label, directory
    error = kAccessDenied;
    return false;
  }
  return dosDelete(place.name, error);
}

bool dosCreateResult(ResultPlace& place, uint16_t& error) {
  uint16_t i = 0;
  for (; place.name[i] != 0 && i + 1 < kTemporaryNameSize; ++i) place.temporaryName[i] = place.name[i];
  place.temporaryName[i] = 0;
  return dosCreateNew(place.name, place.handle, error);
}

bool dosPlaceResult(ResultPlace&, uint16_t&) { return true; }

// Only the file made here goes: not one that has taken its name since.
bool dosDropResult(ResultPlace& place, uint16_t& error) {
  const bool ours = dosIsSameFile(place.handle, place.name);
  dosClose(place.handle, error);
  if (!ours) {
    error = kFileNotFound;
    return false;
  }
  return dosDelete(place.name, error);
}

bool dosClose(uint16_t handle, uint16_t& error) {
  forgetHandle(handle);
  Registers r = {0x3E00, handle, 0, 0, 0, 0};
  return succeeded(callDos(r), r, error);
}

bool dosDelete(const char* name, uint16_t& error) {
  // Function 41h itself answers a directory's or a device's name with error
  // 2 on some DOSes, 5 on others: a directory (function 43h) and a name
  // that opens as a device are refused here with error 5.
  Registers attributes = {0x4300, 0, 0, offsetOf(name), 0, 0};
  if (callDos(attributes) && (attributes.cx & 0x18) != 0) {
    error = kAccessDenied;
    return false;
  }
  Registers open = {0x3D00, 0, 0, offsetOf(name), 0, 0};
  if (callDos(open)) {
    Registers info = {0x4400, open.ax, 0, 0, 0, 0};
    const bool device = callDos(info) && (info.dx & 0x80) != 0;
    Registers close = {0x3E00, open.ax, 0, 0, 0, 0};
    callDos(close);
    if (device) {
      error = kAccessDenied;
      return false;
    }
  }
  Registers r = {0x4100, 0, 0, offsetOf(name), 0, 0};
  return succeeded(callDos(r), r, error);
}

bool dosRead(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& bytesRead,
             uint16_t& error) {
  Registers r = {0x3F00, handle, count, offsetOf(buffer), 0, 0};
  if (!succeeded(callDos(r), r, error)) return false;
  bytesRead = r.ax;
  return true;
}

bool dosWrite(uint16_t handle, const uint8_t* buffer, uint16_t count,
              uint16_t& bytesWritten, uint16_t& error) {
  Registers r = {0x4000, handle, count, offsetOf(buffer), 0, 0};
  if (!succeeded(callDos(r), r, error)) return false;
  bytesWritten = r.ax;
  return true;
}

bool dosReadWork(uint16_t handle, uint32_t offset, uint16_t count, uint16_t& bytesRead,
                 uint16_t& error) {
  return transferWork(0x3F00, handle, offset, count, bytesRead, error);
}

bool dosWriteWork(uint16_t handle, uint32_t offset, uint16_t count,
                  uint16_t& bytesWritten, uint16_t& error) {
  return transferWork(0x4000, handle, offset, count, bytesWritten, error);
}

bool dosSeek(uint16_t handle, SeekMethod method, int32_t offset, uint32_t& position,
             uint16_t& error) {
  uint32_t distance = static_cast<uint32_t>(offset);
  Registers r = {static_cast<uint16_t>(0x4200 | method), handle,
                 static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance), 0,
                 0};
  if (!succeeded(callDos(r), r, error)) return false;
  position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  return true;
}

bool dosGetFileTime(uint16_t handle, uint16_t& date, uint16_t& time, uint16_t& error) {
  Registers r = {0x5700, handle, 0, 0, 0, 0};
  if (!succeeded(callDos(r), r, error)) return false;
  time = r.cx;
  date = r.dx;
  return true;
}

bool dosSetFileTime(uint16_t handle, uint16_t date, uint16_t time, uint16_t& error) {
  Registers r = {0x5701, handle, time, date, 0, 0};
  return succeeded(callDos(r), r, error);
}

bool dosIsSameFile(uint16_t handle, const char* name) {
  // The name must name a file (function 43h: get attributes; not a directory).
  Registers attributes = {0x4300, 0, 0, offsetOf(name), 0, 0};
  if (!callDos(attributes) || (attributes.cx & 0x10) != 0) return false;
  static char other[kNameSize];
  if (!canonicalName(name, other)) return false;
  for (const OpenedName& kept : openedNames)
    if (kept.inUse && kept.handle == handle) return sameText(kept.name, other);
  return false;  // not a handle of a file that was opened or created by name
}

// --- BIOS video, page 0, and keyboard --------------------------------------------

void biosTeletype(uint8_t character) {
  callVideo(static_cast<uint16_t>(0x0E00 | character), 0x0000, 0, 0);
}

void biosSetCursor(uint8_t row, uint8_t column) {
  callVideo(0x0200, 0x0000, 0, static_cast<uint16_t>((row << 8) | column));
}

void biosWriteCharacter(uint8_t character, uint8_t attribute) {
  callVideo(static_cast<uint16_t>(0x0900 | character), attribute, 1, 0);
}

uint16_t biosReadKey() {
  uint16_t ax = 0x0000;
  __asm__ volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  return ax;
}
