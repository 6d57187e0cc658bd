// The BPS writer.  It walks the source and the target together: while their
// bytes agree it copies (SourceRead where both stand at the same offset,
// SourceCopy from the source's cursor where a change has moved the rest);
// where they part it looks, target byte by target byte, for the first place
// where the two agree again: the same shift as before (a change in place),
// the same offset (a shift undone), or any place near the source cursor that
// an index of eight-byte strings finds (a change that made the file longer
// or shorter).  The index keeps the first and the last place of each string,
// and the one that agrees longer wins (in a run of one repeated byte, the
// one where the run goes on).  A place the index found gives way to the same
// shift or offset agreeing again a few bytes on and further.  The bytes in
// between are TargetRead.
#include "patch/bps_numbers.h"
#include "patch/crc32.h"
#include "patch/patch.h"

// A position + 1 per string's hash, the first and the last; 0: none.
extern uint32_t bpsSourceIndex[2][1u << 15];
uint32_t bpsSourceIndex[2][1u << 15];

namespace {

const uint32_t kGram = 8;                // the indexed strings' length
const uint32_t kIndexBits = 15;
const uint32_t kWindow = 1u << 16;       // the source bytes the index covers
const uint32_t kSameAgain = 4;           // agreeing bytes that end a change in place

struct Writer {
  const uint8_t* source;
  uint32_t sourceSize;
  const uint8_t* target;
  uint32_t targetSize;
  uint8_t* out;
  uint32_t at, capacity;
  bool full;
  uint32_t sourceCursor;  // SourceCopy's
  uint32_t* first;        // bpsSourceIndex
  uint32_t* last;
  uint32_t low, high;     // the index holds the strings that start in [low, high)
  bool indexed;
};

// Out of line: the 16-bit compiler's check of this room mishandles the
// address of a large array hoisted into a loop.
__attribute__((noinline)) uint32_t* theIndex(int which) { return bpsSourceIndex[which]; }

inline uint64_t word(const uint8_t* p) {
  uint64_t w;
  __builtin_memcpy(&w, p, sizeof w);
  return w;
}

inline uint32_t gramHash(const uint8_t* p) {
  return static_cast<uint32_t>((word(p) * 0x9E3779B97F4A7C15ull) >> (64 - kIndexBits));
}

// How many bytes agree from source[s] and target[t] on.
uint32_t agreeing(const Writer& w, uint32_t s, uint32_t t) {
  uint32_t n = 0, most = w.sourceSize - s;
  if (w.targetSize - t < most) most = w.targetSize - t;
  const uint8_t* a = w.source + s;
  const uint8_t* b = w.target + t;
  while (n + 32 <= most && ((word(a + n) ^ word(b + n)) | (word(a + n + 8) ^ word(b + n + 8)) |
                            (word(a + n + 16) ^ word(b + n + 16)) |
                            (word(a + n + 24) ^ word(b + n + 24))) == 0) {
    n += 32;
  }
  while (n + 8 <= most && word(a + n) == word(b + n)) n += 8;
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// Whether at least `least` bytes agree from source[s] and target[t] on.
inline bool agreeAtLeast(const Writer& w, uint32_t s, uint32_t t, uint32_t least) {
  if (s + least > w.sourceSize || t + least > w.targetSize) return false;
  for (uint32_t i = 0; i < least; ++i) {
    if (w.source[s + i] != w.target[t + i]) return false;
  }
  return true;
}

void index(Writer& w, uint32_t s) {
  const uint32_t last = w.sourceSize >= kGram ? w.sourceSize - kGram + 1 : 0;
  w.low = s > kWindow / 4 ? s - kWindow / 4 : 0;
  w.high = w.low + kWindow < last ? w.low + kWindow : last;
  for (uint32_t p = w.low; p < w.high; ++p) w.last[gramHash(w.source + p)] = p + 1;
  for (uint32_t p = w.high; p > w.low; --p) w.first[gramHash(w.source + p - 1)] = p;
  w.indexed = true;
}

void keepIndexNear(Writer& w, uint32_t s) {
  const uint32_t last = w.sourceSize >= kGram ? w.sourceSize - kGram + 1 : 0;
  if (!w.indexed || s < w.low || (s + kWindow / 2 > w.high && w.high < last)) index(w, s);
}

// Where target[q] agrees again with the source at the same shift as
// target[t] with source[s], or at the same offset: that source offset, or
// kNone.
const uint32_t kNone = 0xFFFFFFFFu;
inline uint32_t agreesInPlace(const Writer& w, uint32_t s, uint32_t t, uint32_t q) {
  const uint32_t shifted = s + (q - t);
  if (agreeAtLeast(w, shifted, q, kSameAgain)) return shifted;
  if (q != shifted && agreeAtLeast(w, q, q, kSameAgain)) return q;
  return kNone;
}

// The longer agreeing of the index's two places for target[q]; kNone for
// none that agrees for a whole string.
uint32_t indexed(const Writer& w, uint32_t q, uint32_t& length) {
  const uint32_t h = gramHash(w.target + q);
  uint32_t best = kNone;
  length = 0;
  const uint32_t places[2] = {w.first[h], w.last[h]};
  for (uint32_t found : places) {
    if (found == 0 || found - 1 < w.low || found - 1 >= w.high) continue;
    if (!agreeAtLeast(w, found - 1, q, kGram)) continue;
    const uint32_t n = agreeing(w, found - 1, q);
    if (n > length) best = found - 1, length = n;
  }
  return best;
}

// The first target offset q from t on where the files agree again, and the
// source offset p that agrees there; false when none does.
bool agreeAgain(Writer& w, uint32_t s, uint32_t t, uint32_t& p, uint32_t& q) {
  keepIndexNear(w, s);
  for (q = t; q < w.targetSize; ++q) {
    p = agreesInPlace(w, s, t, q);
    if (p != kNone) return true;
    uint32_t length;
    if (q + kGram > w.targetSize || (p = indexed(w, q, length)) == kNone) continue;
    for (uint32_t on = q + 1; on < q + length && on < q + 32; ++on) {
      const uint32_t inPlace = agreesInPlace(w, s, t, on);
      if (inPlace != kNone && on + agreeing(w, inPlace, on) > q + length) {
        return p = inPlace, q = on, true;
      }
    }
    return true;
  }
  return false;
}

void put(Writer& w, const uint8_t* bytes, uint32_t size) {
  if (w.full || size > w.capacity - w.at) {
    w.full = true;
    return;
  }
  for (uint32_t i = 0; i < size; ++i) w.out[w.at + i] = bytes[i];
  w.at += size;
}

void putNumber(Writer& w, uint32_t n) {
  uint8_t bytes[5];
  put(w, bytes, bpsPutNumber(bytes, n));
}

void putAction(Writer& w, BpsAction action, uint32_t length) {
  putNumber(w, ((length - 1) << 2) | action);
}

void copy(Writer& w, uint32_t s, uint32_t t, uint32_t length) {
  if (s == t) {
    putAction(w, kSourceRead, length);
    return;
  }
  putAction(w, kSourceCopy, length);
  if (s >= w.sourceCursor) {
    putNumber(w, (s - w.sourceCursor) << 1);
  } else {
    putNumber(w, ((w.sourceCursor - s) << 1) | 1);
  }
  w.sourceCursor = s + length;
}

void targetRead(Writer& w, uint32_t t, uint32_t length) {
  putAction(w, kTargetRead, length);
  put(w, w.target + t, length);
}

}  // namespace

uint32_t bpsMakeCapacity(uint32_t targetSize, uint32_t lineSize) {
  return 4 + 3 * 5 + lineSize + targetSize + targetSize / 4 + 8 + kBpsChecksSize;
}

PatchStatus bpsMake(const uint8_t* source, uint32_t sourceSize, const uint8_t* target,
                    uint32_t targetSize, const PatchLine& line, uint8_t* patch,
                    uint32_t capacity, uint32_t& patchSize) {
  patchSize = 0;
  if (sourceSize > kPatchLargestFile || targetSize > kPatchLargestFile) return kPatchTooLarge;
  Writer w = {source,     sourceSize, target, targetSize, patch, 0, capacity, false, 0,
              theIndex(0), theIndex(1), 0,      0,          false};
  if (sourceSize == targetSize && agreeing(w, 0, 0) == sourceSize) return kPatchNothingChanged;

  char text[kPatchLineLargest];
  const uint32_t textSize = patchLineText(line, text, sizeof text);
  if (textSize == 0) return kPatchNoRoom;
  put(w, reinterpret_cast<const uint8_t*>("BPS1"), 4);
  putNumber(w, sourceSize);
  putNumber(w, targetSize);
  putNumber(w, textSize);
  put(w, reinterpret_cast<const uint8_t*>(text), textSize);

  uint32_t s = 0, t = 0;
  while (t < targetSize && !w.full) {
    const uint32_t same = s < sourceSize ? agreeing(w, s, t) : 0;
    if (same > 0) {
      copy(w, s, t, same);
      s += same, t += same;
      continue;
    }
    uint32_t p, q;
    if (!agreeAgain(w, s, t, p, q)) {
      targetRead(w, t, targetSize - t);
      break;
    }
    if (q > t) targetRead(w, t, q - t);
    s = p, t = q;
  }

  uint8_t checks[kBpsChecksSize];
  bpsPut32(checks, crc32Of(0, source, sourceSize));
  bpsPut32(checks + 4, crc32Of(0, target, targetSize));
  put(w, checks, 8);
  if (w.full) return kPatchNoRoom;
  bpsPut32(checks + 8, crc32Of(0, patch, w.at));
  put(w, checks + 8, 4);
  if (w.full) return kPatchNoRoom;
  patchSize = w.at;
  return kPatchOk;
}
