// decode_kernels: every kernel of the decoder's bulk layer decodes a body
// exactly as the named states alone do: the same exit code, the same screen
// (an error's context and message), the same output file, with the same
// date and time and the same bytes on disk after an error or a full disk.
//
// Input: a byte that picks the carat character, one for the plus and one for
// the hash character (from a set where roles overlap: CR, '2', letters, the
// same byte twice), a byte that picks the filler in front of the body and a
// free space, then the body.  A body byte below 80h is read through an
// alphabet of the bytes that matter after a carat character; one from 80h up
// stands for itself.  The fillers carry the body across the boundaries of
// the input block (32,768 body bytes) and of the output block (32,768
// decoded bytes), together or apart.
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "platform/memory/memory_host.h"
#include "support/text_form_model.h"
#include "support/text_form_reader.h"

namespace {

using memory_host::expect;

const uint8_t kRoles[16] = {'^', '+', '#', '~', '!', '2', '\r', 'A',
                            'a', '@', '_', '^', '+', '#', 0xE0, '`'};

std::vector<uint8_t> textForm(uint8_t carat, uint8_t plus, uint8_t hash,
                              const std::vector<uint8_t>& body) {
  mirzel_test::model::HeaderFields f;
  f.binaryLength = 0;
  f.textLength = static_cast<uint32_t>(75 + body.size());
  f.carat = carat, f.plus = plus, f.hash = hash;
  const std::string header = mirzel_test::model::headerOf(f);
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Appends the element that the input byte `b` picks, with the byte after it
// (`m`, taken where the element uses it) as its last byte.
void element(std::vector<uint8_t>& body, uint8_t b, uint8_t m, const uint8_t*& next,
             uint8_t carat, uint8_t plus, uint8_t hash) {
  static const char kLetters[] = "@AMZ[_az";
  static const uint8_t kOdd[8] = {'`', '{', ' ', '1', 0x00, '\n', 0x7F, 0xFF};
  const uint8_t pick = b >> 3;
  switch (b % 8) {
    case 0: body.push_back(b); break;  // any byte: raw, or the carat character or a role
    case 1: body.push_back(static_cast<uint8_t>('A' + pick % 26)); break;
    case 2: body.insert(body.end(), {carat, static_cast<uint8_t>(kLetters[pick % 8])}); break;
    case 3: body.insert(body.end(), {carat, plus, m}), ++next; break;
    case 4: body.insert(body.end(), {carat, hash, m}), ++next; break;
    case 5: body.insert(body.end(), {carat, '\r', pick % 2 ? m : uint8_t('\n')}), next += pick % 2; break;
    case 6: body.insert(body.end(), {carat, '2'}); break;
    case 7:
      // Rarely a byte after the carat character that no rule may know.
      if (pick == 0) body.insert(body.end(), {carat, kOdd[m % 8]}), ++next;
      else body.insert(body.end(), {carat, carat});
      break;
  }
}

struct Outcome {
  int exitCode;
  std::string screen;
  bool made;
  std::vector<uint8_t> bytes;
  uint16_t date, time;
};

Outcome decodeWith(Kernel kernel, const std::vector<uint8_t>& file, size_t freeSpace) {
  memory_host::clear();
  forceKernel(kernel);
  memory_host::addFile("IN.FFF", file, 0x18CF, 0x63C0);
  if (freeSpace != 0) memory_host::setFreeSpace(freeSpace);
  memory_host::setKeys({});
  static const uint8_t kTail[] = " FIN.FFF --\r";
  memory_host::setCommandTail(kTail);
  const memory_host::RunResult result = memory_host::run();
  expect(!result.keysRanOut, "a question where none was due");
  Outcome o = {result.exitCode, memory_host::screen(), false, {}, 0, 0};
  if (const memory_host::File* made = memory_host::findFile("IN.BIN")) {
    o.made = true, o.bytes = made->bytes, o.date = made->date, o.time = made->time;
  }
  expect(memory_host::files().size() == (o.made ? 2u : 1u), "a stray file");
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return -1;
  const uint8_t carat = kRoles[data[0] % 16];
  const uint8_t plus = kRoles[data[1] % 16];
  const uint8_t hash = kRoles[data[2] % 16];
  const uint8_t placing = data[3];
  std::vector<uint8_t> body;
  // Fillers: raw bytes, one output byte each, bring both boundaries near;
  // control escapes, two input bytes for one output byte, bring them apart
  // and make the block thick with escapes.
  const size_t distance = data[4];
  switch (placing % 4) {
    case 1: body.assign(32768 - distance, 'P'); break;
    case 2:
      for (size_t i = 0; i < 16384 - distance; ++i) body.push_back(carat), body.push_back('A');
      break;
    case 3:
      for (size_t i = 0; i < 8192; ++i) body.push_back(carat), body.push_back('A');
      body.insert(body.end(), 16384 - distance, 'P');
      break;
  }
  if (body.size() > 0 && carat == 'P') return -1;  // the filler would be escapes
  const uint8_t* next = data + 5;
  const uint8_t* const end = data + size;
  while (next < end) {
    const uint8_t b = *next++;
    element(body, b, next < end ? *next : 0, next, carat, plus, hash);
  }
  // A full disk in one run of four: the write that fails comes at the same
  // place whichever kernel ran.
  const size_t freeSpace = placing / 4 % 4 == 3 ? 32768 : 0;

  const std::vector<uint8_t> file = textForm(carat, plus, hash, body);
  const Outcome named = decodeWith(kKernelNamed, file, freeSpace);
  for (int k = kKernelPortable; k < kernelCount(); ++k) {
    const Kernel kernel = static_cast<Kernel>(k);
    if (!kernelRuns(kernel)) continue;
    const Outcome o = decodeWith(kernel, file, freeSpace);
    expect(o.exitCode == named.exitCode, "exit code differs from the named states'");
    expect(o.screen == named.screen, "screen differs from the named states'");
    expect(o.made == named.made && o.bytes == named.bytes, "output differs from the named states'");
    expect(o.date == named.date && o.time == named.time, "date or time differ from the named states'");
  }
  unforceKernel();
  return 0;
}
