/*
 * Builds and reads BPS patches in memory. A Writer puts the header into its public bytes when
 * constructed, further calls append to them, and finish returns a copy closed by three CRC32s, so
 * one Writer can be finished more than once. Reading walks the same layout with a single position
 * shared by the header, the actions and their inline bytes, and stops at the first fault, naming
 * it in the result. Both directions rest on the same number coding, so a change to one side needs
 * the other.
 */
#include "patch/bps_model.h"

#include <zlib.h>

namespace bps_model {

uint32_t crc32(const Bytes& b) {
  return static_cast<uint32_t>(::crc32(0, b.data(), static_cast<uInt>(b.size())));
}

namespace {

// Seven bits a byte, lowest first, with the high bit set on the last byte. The decrement leaves a
// value only one coding: 128 becomes 00 80, where plain groups of seven would give 00 81.
void putNumber(Bytes& out, uint64_t data) {
  for (;;) {
    uint8_t x = data & 0x7f;
    data >>= 7;
    if (data == 0) {
      out.push_back(x | 0x80);
      return;
    }
    out.push_back(x);
    data--;
  }
}

void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The sign goes into the lowest bit: 3 becomes 6 and -3 becomes 7.
uint64_t moveNumber(int64_t move) {
  return move < 0 ? (static_cast<uint64_t>(-move) << 1) | 1 : static_cast<uint64_t>(move) << 1;
}

}  // namespace

Writer::Writer(uint64_t sourceSize, uint64_t targetSize, const std::string& metadata) {
  patch = {'B', 'P', 'S', '1'};
  putNumber(patch, sourceSize);
  putNumber(patch, targetSize);
  putNumber(patch, metadata.size());
  patch.insert(patch.end(), metadata.begin(), metadata.end());
}

// length must be at least 1, since it is stored less one: 21 bytes under command 1 give 20 * 4 + 1
// = 81.
void Writer::action(uint64_t command, uint64_t length) {
  putNumber(patch, ((length - 1) << 2) | command);
}

Writer& Writer::sourceRead(uint64_t length) { return action(0, length), *this; }

Writer& Writer::targetRead(const Bytes& bytes) {
  action(1, bytes.size());
  patch.insert(patch.end(), bytes.begin(), bytes.end());
  return *this;
}

Writer& Writer::sourceCopy(int64_t move, uint64_t length) {
  action(2, length);
  putNumber(patch, moveNumber(move));
  return *this;
}

Writer& Writer::targetCopy(int64_t move, uint64_t length) {
  action(3, length);
  putNumber(patch, moveNumber(move));
  return *this;
}

Writer& Writer::raw(const Bytes& bytes) {
  patch.insert(patch.end(), bytes.begin(), bytes.end());
  return *this;
}

Writer& Writer::number(uint64_t n) { return putNumber(patch, n), *this; }

Bytes Writer::finish(uint32_t sourceCrc, uint32_t targetCrc) const {
  Bytes out = patch;
  put32(out, sourceCrc);
  put32(out, targetCrc);
  // The CRC is computed before put32 appends it, so it covers the two CRCs above as well.
  put32(out, crc32(out));
  return out;
}

Read apply(const Bytes& patch, const Bytes& source) {
  Read r;
  auto fail = [&](const char* why) {
    r.fault = why;
    return r;
  };
  if (patch.size() < 4 + 3 + 12) return fail("short");
  if (patch[0] != 'B' || patch[1] != 'P' || patch[2] != 'S' || patch[3] != '1') return fail("magic");
  size_t end = patch.size() - 12, at = 4;
  auto get32 = [&](size_t p) {
    return static_cast<uint32_t>(patch[p]) | static_cast<uint32_t>(patch[p + 1]) << 8 |
           static_cast<uint32_t>(patch[p + 2]) << 16 | static_cast<uint32_t>(patch[p + 3]) << 24;
  };
  if (crc32(Bytes(patch.begin(), patch.end() - 4)) != get32(end + 8)) return fail("patch crc");
  bool bad = false;
  auto number = [&]() -> uint64_t {
    uint64_t data = 0, shift = 1;
    for (;;) {
      // shift reaches 2^56 at the ninth byte, so a tenth is refused. The 0 returned here is no
      // value: a caller has to look at bad.
      if (at >= end || shift > (1ull << 56)) {
        bad = true;
        return 0;
      }
      uint8_t x = patch[at++];
      data += (x & 0x7f) * shift;
      if (x & 0x80) return data;
      shift <<= 7;
      data += shift;
    }
  };
  r.sourceSize = number();
  r.targetSize = number();
  uint64_t metadataSize = number();
  if (bad || metadataSize > end - at) return fail("header");
  r.metadata.assign(patch.begin() + at, patch.begin() + at + metadataSize);
  at += metadataSize;
  if (source.size() != r.sourceSize || crc32(source) != get32(end)) return fail("source");
  if (r.targetSize > 0xFFFFFF) return fail("target size");
  Bytes& t = r.target;
  uint64_t sourceCursor = 0, targetCursor = 0;
  while (at < end) {
    uint64_t n = number();
    if (bad) return fail("action");
    uint64_t command = n & 3, length = (n >> 2) + 1;
    r.actions[command]++;
    if (t.size() + length > r.targetSize) return fail("past target");
    if (command == 0) {
      if (t.size() + length > source.size()) return fail("past source");
      t.insert(t.end(), source.begin() + t.size(), source.begin() + t.size() + length);
    } else if (command == 1) {
      if (length > end - at) return fail("past patch");
      t.insert(t.end(), patch.begin() + at, patch.begin() + at + length);
      at += length;
    } else {
      uint64_t d = number();
      if (bad) return fail("action");
      uint64_t& cursor = command == 2 ? sourceCursor : targetCursor;
      int64_t moved = static_cast<int64_t>(cursor) + ((d & 1) ? -static_cast<int64_t>(d >> 1)
                                                              : static_cast<int64_t>(d >> 1));
      if (moved < 0) return fail("cursor");
      cursor = static_cast<uint64_t>(moved);
      // Byte by byte, because a target copy may run on into bytes it has just made: with "ab" and
      // the cursor at 1, a length of 3 gives "abbbb".
      for (uint64_t i = 0; i < length; ++i) {
        if (command == 2) {
          if (cursor >= source.size()) return fail("past source");
          t.push_back(source[cursor++]);
        } else {
          if (cursor >= t.size()) return fail("past made");
          t.push_back(t[cursor++]);
        }
      }
    }
  }
  if (t.size() != r.targetSize) return fail("short target");
  if (crc32(t) != get32(end + 4)) return fail("target crc");
  r.ok = true;
  return r;
}

}  // namespace bps_model
