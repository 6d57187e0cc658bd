// The module's memory above its own data and stack: one block after the
// other, none given back before the next run (the JavaScript face puts the
// module's first memory back before each run, and this top with it).
#include "web_host.h"

extern "C" unsigned char __heap_base;

namespace {

const uint32_t kPageSize = 65536;
uintptr_t top = 0;        // the end of the last block
uint8_t* lastBlock = nullptr;

bool reach(uintptr_t end) {
  const uintptr_t have = __builtin_wasm_memory_size(0) * kPageSize;
  if (end <= have) return true;
  const uintptr_t pages = (end - have + kPageSize - 1) / kPageSize;
  return __builtin_wasm_memory_grow(0, pages) != static_cast<size_t>(-1);
}

}  // namespace

uint8_t* web_host::allocate(uint32_t size) {
  if (top == 0) top = reinterpret_cast<uintptr_t>(&__heap_base);
  const uintptr_t start = (top + 15) & ~static_cast<uintptr_t>(15);
  if (start + size < start || !reach(start + size)) return nullptr;
  top = start + size;
  lastBlock = reinterpret_cast<uint8_t*>(start);
  return lastBlock;
}

bool web_host::enlarge(uint8_t*& block, uint32_t& capacity, uint32_t length, uint32_t needed) {
  if (needed <= capacity) return true;
  // Room to grow: twice as much, so that a file written piece by piece is
  // copied a few times only.
  uint32_t wanted = capacity > 0x7FFFFFFF ? 0xFFFFFFFF : capacity * 2;
  if (wanted < needed) wanted = needed;
  if (wanted < kPageSize) wanted = kPageSize;
  if (block != nullptr && block == lastBlock) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uint32_t sizes[] = {wanted, needed};
    for (uint32_t size : sizes) {
      if (start + size < start || !reach(start + size)) continue;
      top = start + size;
      capacity = size;
      return true;
    }
    return false;
  }
  const uint32_t sizes[] = {wanted, needed};
  for (uint32_t size : sizes) {
    uint8_t* moved = allocate(size);
    if (moved == nullptr) continue;
    if (length > 0) __builtin_memcpy(moved, block, length);
    block = moved;
    capacity = size;
    return true;
  }
  return false;
}
