// The patch room over real files, as a command will run it: reads the files
// whole, makes or applies the patch in memory, writes the result whole.  For
// bench/patch_run.sh, beside xdelta3 on the same files; not the program's
// command (that is mirzel --patch / --apply, with every check of its host).
//
//   patch_files make ORIGINAL CHANGED PATCH [portable]
//   patch_files apply PATCH ORIGINAL RESULT [portable]
//
// "portable": the portable CRC32 instead of the kernel the CPU runs.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "patch/crc32.h"
#include "patch/patch.h"

namespace {

// Mapped, not read: the file's pages are the page cache's.
uint8_t* readWhole(const char* name, uint32_t& size) {
  const int fd = open(name, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size > kPatchLargestFile + 1024) {
    fprintf(stderr, "cannot read %s\n", name);
    exit(1);
  }
  size = static_cast<uint32_t>(st.st_size);
  void* bytes = mmap(nullptr, size + 1, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (bytes == MAP_FAILED) exit(1);
  close(fd);
  return static_cast<uint8_t*>(bytes);
}

// Memory for a result: its pages made at once when it will be filled
// (a result), as they are touched when little of it will be (a patch).
uint8_t* room(uint32_t size, bool filled) {
  void* bytes = mmap(nullptr, size + 1, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | (filled ? MAP_POPULATE : 0), -1, 0);
  if (bytes == MAP_FAILED) exit(1);
  return static_cast<uint8_t*>(bytes);
}

void writeWhole(const char* name, const uint8_t* bytes, uint32_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    fprintf(stderr, "cannot make %s\n", name);
    exit(1);
  }
  uint32_t put = 0;
  while (put < size) {
    const ssize_t n = write(fd, bytes + put, size - put);
    if (n <= 0) exit(1);
    put += static_cast<uint32_t>(n);
  }
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: patch_files make|apply A B OUT [portable]\n");
    return 2;
  }
  if (argc < 6 || strcmp(argv[5], "portable") != 0) crc32UseKernel(chooseCrc32Kernel());
  uint32_t aSize, bSize;
  uint8_t* a = readWhole(argv[2], aSize);
  uint8_t* b = readWhole(argv[3], bSize);
  if (strcmp(argv[1], "make") == 0) {
    const PatchLine line = {"1.0", "GAME.EXE", aSize, 1994, 3, 11, 12, 0, 0};
    const uint32_t capacity = bpsMakeCapacity(bSize, kPatchLineLargest);
    uint8_t* patch = room(capacity, false);
    uint32_t patchSize;
    if (bpsMake(a, aSize, b, bSize, line, patch, capacity, patchSize) != kPatchOk) return 1;
    writeWhole(argv[4], patch, patchSize);
    return 0;
  }
  PatchReport report;
  if (patchRead(a, aSize, bSize, report) != kPatchOk) return 1;
  uint8_t* result = room(report.targetSize, true);
  if (patchApply(a, aSize, b, bSize, result, report.targetSize, report) != kPatchOk) return 1;
  writeWhole(argv[4], result, report.targetSize);
  return 0;
}
