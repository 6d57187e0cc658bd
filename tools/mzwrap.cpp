// mzwrap: puts an MZ (.EXE) header in front of a flat tiny-model DOS image.
//
//   mzwrap IMAGE OUTPUT.EXE
//
// IMAGE is the linker's flat binary, linked at offset 100h like a .COM
// program: its first byte belongs at PSP:0100h.  It begins with the layout
// record of src/platform/dos/crt0.cpp: EB 06 'T' 'M', the initial SP, and the
// end of .bss and stack (both offsets in the segment).
//
// The scheme: DOS loads an .EXE's load module at the load segment L, which is
// the PSP's segment + 10h (the PSP takes 100h bytes), and starts it with
// CS = L + header CS and SS = L + header SS, added modulo 10000h.  With header
// CS = SS = FFF0h (that is, -10h) both become the PSP's segment, and IP = 100h
// points at the image's first byte: the image runs at exactly the addresses it
// was linked for, as a .COM program does, and needs no relocations (the table
// is empty).  The header's minimum allocation covers .bss and the stack, so
// DOS refuses to load the program rather than start it without room for them;
// the maximum allocation is FFFFh (all memory), which the program gives back
// at once with function 4Ah.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

const uint32_t kOrigin = 0x100;
const uint32_t kHeaderSize = 32;  // 28 bytes of fields, padded to 2 paragraphs

uint16_t word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t paragraphs(uint32_t bytes) { return (bytes + 15) / 16; }

int fail(const char* message) {
  std::cerr << "mzwrap: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: mzwrap IMAGE OUTPUT.EXE");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail("cannot read the image");
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  if (image.size() < 8 || image[0] != 0xEB || image[1] != 0x06 || image[2] != 'T' ||
      image[3] != 'M')
    return fail("the image does not begin with the tiny-model layout record");
  const uint32_t stackTop = word(image, 4);
  const uint32_t memoryEnd = word(image, 6);
  const uint32_t imageEnd = kOrigin + static_cast<uint32_t>(image.size());
  if (imageEnd > memoryEnd || stackTop > memoryEnd || stackTop <= imageEnd ||
      (stackTop & 1) != 0)
    return fail("the layout record does not fit the image");

  const uint32_t fileSize = kHeaderSize + static_cast<uint32_t>(image.size());
  const uint32_t needed = paragraphs(memoryEnd - kOrigin);
  const uint32_t loaded = paragraphs(static_cast<uint32_t>(image.size()));

  std::vector<uint8_t> header(kHeaderSize, 0);
  header[0] = 'M';
  header[1] = 'Z';
  putWord(header, 0x02, fileSize % 512);          // bytes in the last page
  putWord(header, 0x04, (fileSize + 511) / 512);  // pages of 512 bytes
  putWord(header, 0x06, 0);                       // no relocations
  putWord(header, 0x08, kHeaderSize / 16);        // header size in paragraphs
  putWord(header, 0x0A, needed > loaded ? needed - loaded : 0);  // minimum allocation
  putWord(header, 0x0C, 0xFFFF);                  // maximum allocation
  putWord(header, 0x0E, 0xFFF0);                  // SS: the PSP's segment
  putWord(header, 0x10, stackTop);                // SP
  putWord(header, 0x12, 0);                       // checksum, unused
  putWord(header, 0x14, kOrigin);                 // IP
  putWord(header, 0x16, 0xFFF0);                  // CS: the PSP's segment
  putWord(header, 0x18, 0x1C);                    // relocation table offset
  putWord(header, 0x1A, 0);                       // overlay number

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  if (!out) return fail("cannot write the program");
  return 0;
}
