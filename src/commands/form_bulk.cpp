// The decoder's bulk kernels lent to the editing room.  A kernel reads and
// writes the work buffer: each pass copies up to a block of the form into
// the input block, and what the kernel made out of the output block.
#include "commands/form_bulk.h"

#include <string.h>

#include "platform/platform.h"
#include "textform/decode_bulk.h"
#include "textform/work_blocks.h"

namespace commands {
namespace {

struct Loan {
  DecodeBulkKernel kernel;
  uint8_t carat, plus, hash;
};

// An EditBulkDecoder: block after block while the kernel takes elements;
// back to the room where it takes none (an element across the blocks' end
// is taken in the next block).
size_t kernelDecode(void* context, const uint8_t* in, size_t inLength, uint8_t* out, size_t room,
                    size_t* taken) {
  const Loan& loan = *static_cast<const Loan*>(context);
  size_t took = 0, made = 0;
  for (;;) {
    const uint32_t block = static_cast<uint32_t>(inLength - took < kBlockSize ? inLength - took : kBlockSize);
    const uint32_t space = static_cast<uint32_t>(room - made < kBlockSize ? room - made : kBlockSize);
    if (block == 0 || space == 0) break;
    memcpy(workBufferMemory + kInputBlock, in + took, block);
    DecodeBulkRun run = {kInputBlock, kInputBlock + block, kOutputBlock, kOutputBlock + space,
                         loan.carat, loan.plus, loan.hash};
    loan.kernel(run);
    const uint32_t given = run.out - kOutputBlock;
    memcpy(out + made, workBufferMemory + kOutputBlock, given);
    took += run.at - kInputBlock;
    made += given;
    if (run.at == kInputBlock) break;  // nothing taken: what stops it is the room's
  }
  *taken = took;
  return made;
}

}  // namespace

size_t checkAndDecode(const uint8_t* form, size_t length, EditCheck* check, uint8_t* out,
                      size_t capacity) {
  EditHeader h;
  editReadHeader(form, length, &h);
  Loan loan = {chooseDecodeBulkKernel(), h.carat, h.plus, h.hash};
  if (loan.kernel == nullptr || !h.whole) {
    return editCheckDecode(form, length, check, out, capacity, nullptr, nullptr);
  }
  prepareDecodeBulk(h.carat, h.plus, h.hash);
  return editCheckDecode(form, length, check, out, capacity, kernelDecode, &loan);
}

}  // namespace commands
