// The page's current directory inside the module: its files, the names that
// find them, and the handles open on them; nothing above src/platform/web
// includes this.  files.cpp gives the DOS file services and the adapter's
// over it, results.cpp the results.
#ifndef MIRZEL_PLATFORM_WEB_DIRECTORY_H
#define MIRZEL_PLATFORM_WEB_DIRECTORY_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

namespace web_host {

const size_t kLongestName = 255;

struct WebFile {
  bool used;     // the slot holds a file: in the directory, or still open
  bool named;    // in the directory under `name`
  bool changed;  // written, dated or made by this run
  int32_t source;  // the index of the page's file it came in as, or -1
  char name[kLongestName + 1];
  uint8_t* bytes;
  uint32_t length, capacity;
  double modified;  // seconds since 1970
  uint32_t writes;  // how often the run wrote it: part of its stamp
  uint16_t opens;
};

const int kFiles = 64;
extern WebFile files[kFiles];

struct OpenFile {
  bool open;
  bool writable;
  uint16_t file;
  uint32_t position;
};

// --- Names ----------------------------------------------------------------------
// The name in the directory that a DOS name stands for: the drive prefix
// dropped, a leading ".\" too, and the '.' of a name without extension.
// False with error 5 for the directory itself (no file), error 3 for a name
// with a directory part.
bool directoryName(const char* dosName, char* out, uint16_t& error);
// The file that a name of the directory finds: exactly, else ignoring ASCII
// case (the first in byte order), or -1.
int find(const char* name);
// The file that a DOS name finds; -1 with error 2, 3 or 5.
int fileOf(const char* dosName, uint16_t& error);
// A new name is upper-cased, as the Linux host makes it.
void upperCase(char* name);
void copyName(char* to, const char* from);
// A slot for a new file, or -1.
int freeSlot();

// --- Handles --------------------------------------------------------------------
OpenFile* openFile(uint16_t handle);
// The file open on `handle`, or -1.
int fileOpenOn(uint16_t handle);
bool openHandle(int file, bool writable, uint16_t& handle, uint16_t& error);
void closeHandle(OpenFile& open);
// The file leaves the directory; its slot is free once no handle is open on it.
void removeName(int file);

// Which file it is (its slot), its length, its date and how often the run
// wrote it.
FileStamp stampOfFile(int file);

}  // namespace web_host

#endif
