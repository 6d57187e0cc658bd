#include "textform/encode_bulk.h"

#include "platform/platform.h"

namespace {

const uint32_t kGroupSize = 8;  // elements between two looks at `dueAt`

// Elements are stored four bytes at a time, the filler included: the next
// element overwrites it.
inline uint32_t putElement(const Element& e, uint32_t out) {
  // Output offsets stay below 65,536, which lets the four stores be one.
  const uint16_t at = static_cast<uint16_t>(out);
  // The element's bytes are all read before the first store: the stores
  // into the work buffer might otherwise change the table, for all the
  // compiler knows, and the loads and stores would stay single bytes.
  const uint8_t b0 = e.bytes[0], b1 = e.bytes[1], b2 = e.bytes[2], b3 = e.bytes[3];
  workPut(at, b0);
  workPut(at + 1u, b1);
  workPut(at + 2u, b2);
  workPut(at + 3u, b3);
  return out + e.length;
}

}  // namespace

// Elements go in groups of eight with one look at `dueAt`; a group that
// reaches it is taken back, and its elements go one at a time, the line
// rule after each.  Where LF stands raw in the body every element goes
// alone, since any of them may end a line.  The run's fields live in locals:
// the stores into the work buffer might change the record, for all the
// compiler knows, and it would read them again after each.
void encodeBulkPortable(EncodeBulkRun& run) {
  const Element* const table = run.table;
  const uint32_t end = run.end;
  const uint32_t lineLength = run.lineLength;
  const uint8_t carat = run.carat;
  const bool inGroups = !run.lineFeedsStandRaw;
  uint32_t at = run.at;
  uint32_t out = run.out;
  uint32_t dueAt = run.dueAt;
  for (;;) {
    if (inGroups) {
      while (at + kGroupSize <= end) {
        uint32_t next = out;
        for (uint32_t k = 0; k < kGroupSize; ++k) next = putElement(table[workGet(at + k)], next);
        if (next >= dueAt) break;
        out = next;
        at += kGroupSize;
      }
    }
    // One at a time up to the next line's start, or to the block's end.
    bool broke = false;
    while (!broke && at < end) {
      const Element& e = table[workGet(at)];
      if (e.endsWithLineFeed) break;
      uint32_t next = out + e.length;
      if (next >= dueAt) {
        // The line rule, unless the check point after it writes.
        if (!kernelBreaksLine(run, next)) break;
        putElement(e, out);
        const uint16_t place = static_cast<uint16_t>(next);
        workPut(place, carat);
        workPut(place + 1u, '\r');
        workPut(place + 2u, '\n');
        next += kSoftLineBreakSize;
        dueAt = next + lineLength;
        broke = true;
      } else {
        putElement(e, out);
      }
      out = next;
      ++at;
    }
    if (!broke) break;
  }
  run.at = at;
  run.out = out;
  run.dueAt = dueAt;
}
