// The decoder's vector steps, written once over the vector type Vec of the
// translation unit that includes them (vector128.h or vector256.h).  A step
// takes 64 body bytes: it classifies them a vector at a time (carat
// characters, and what the byte after each begins), finds where its
// elements begin, computes every element's byte in place and packs the
// bytes of the elements together with byte shuffles.  The named states stay
// the reference: a kernel runs only where the escape characters leave every
// byte after a carat character one meaning (caratRolesApart), and stops
// before any step that holds an unknown form; the portable kernel and the
// named states take the rest.
#ifndef MIRZEL_KERNELS_X86_DECODE_STEPS_H
#define MIRZEL_KERNELS_X86_DECODE_STEPS_H

namespace {

// For each 8-bit mask, the places of its set bits in order: the shuffle
// indexes that pack those bytes of 8 to the front.
struct PackTable {
  uint64_t indexes[256];
  constexpr PackTable() : indexes() {
    for (int mask = 0; mask < 256; ++mask) {
      uint64_t packed = 0;
      int count = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (mask & (1 << bit)) packed |= static_cast<uint64_t>(bit) << (8 * count++);
      }
      indexes[mask] = packed;
    }
  }
};
constexpr PackTable kPack;

// The bytes after a carat character that begin a form whatever the plus and
// hash characters are (CR, '2', the control letters), as a set that two
// lookups answer: for each low nibble, a bit for each high nibble 0 to 7.
struct FixedForms {
  uint8_t byLowNibble[16];
  uint8_t bitOfHighNibble[16];
  constexpr FixedForms() : byLowNibble(), bitOfHighNibble() {
    for (int n = 0; n < 128; ++n) {
      const CaratForm form = caratForm(static_cast<uint8_t>(n), 0xFF, 0xFF);  // no plus, no hash
      if (form != kUnknownForm) byLowNibble[n & 15] |= static_cast<uint8_t>(1 << (n >> 4));
    }
    for (int high = 0; high < 8; ++high) bitOfHighNibble[high] = static_cast<uint8_t>(1 << high);
  }
};

// Where the escapes of a step lie.  `carats` has a bit for each carat
// character of the step, `longs` for each that a plus or hash character or
// CR follows, `carried` for each of the step's first bytes that the last
// escape of the step before takes.  Returns the bits of the bytes inside
// escapes (past the step's end where its last escape reaches beyond) and
// leaves in `carats` and `longs` those that begin an escape.  Taking every
// carat character for the start of an escape is right up to the first that
// lies inside an earlier escape (the second carat character of two, or the m
// of a plus or hash escape); that one begins nothing, and the test runs
// again from there.
inline uint64_t escapeInsides(uint64_t& carats, uint64_t& longs, uint64_t carried) {
  carats &= ~carried;
  longs &= ~carried;
  for (;;) {
    const uint64_t inside = (carats << 1) | (longs << 2) | carried;
    const uint64_t wrong = carats & inside;
    if (wrong == 0) return inside;
    const uint64_t first = wrong & (0 - wrong);
    carats &= ~first;
    longs &= ~first;
  }
}

// How many of a step's first bytes the escape before it takes.
inline uint32_t carriedBytes(uint64_t carried) {
  return carried == 0 ? 0 : 64 - __builtin_clzll(carried);
}

// The run's escape characters and the constants of a classification.
struct DecodeRules {
  Vec carat, plus, hash, cr, two, x40, x1f, x80, lowNibble, byLow, byHigh;
};

// What a vector of body bytes gives: each byte as the element beginning
// there would give it, and a bit for each byte that is a carat character,
// that a plus or hash character or CR follows, that CR follows, and that a
// byte no form knows follows.
struct Classified {
  Vec value;
  uint32_t carats, longs, softBreaks, unknown;
};

[[gnu::always_inline]] inline Classified classify(const uint8_t* at, const DecodeRules& k) {
  const Vec b = loadBytes(at);
  const Vec n = loadBytes(at + 1);
  const Vec m = loadBytes(at + 2);
  const Vec isCarat = equal(b, k.carat);
  const Vec isPlus = equal(n, k.plus);
  const Vec isHash = equal(n, k.hash);
  const Vec isCr = equal(n, k.cr);
  const Vec isTwo = equal(n, k.two);
  const Vec isMark = isPlus | isHash;
  const Vec fixed = lookUp(k.byLow, n & k.lowNibble) & lookUp(k.byHigh, highNibbles(n));
  const Vec isUnknown = butNot(equal(fixed, zeros()), isMark);

  Vec value = n & k.x1f;  // a control letter's value: its low five bits
  value = select(isTwo, k.carat, value);
  const Vec plusValue = m | k.x80;
  value = select(isHash, plusValue ^ k.x40, value);  // (m - 40h) OR 80h
  value = select(isPlus, plusValue, value);
  value = select(isCarat, value, b);
  return {value, highBits(isCarat), highBits(isMark | isCr), highBits(isCr), highBits(isUnknown)};
}

const uint32_t kVectors = 64 / Vec::kBytes;  // a step's classifications

inline void decodeSteps(DecodeBulkRun& r) {
  if (!caratRolesApart(r.carat, r.plus, r.hash)) return;
  static constexpr FixedForms kFixedForms;
  uint8_t* const work = workBufferMemory;
  DecodeRules k;
  k.carat = splat(r.carat);
  k.plus = splat(r.plus);
  k.hash = splat(r.hash);
  k.cr = splat('\r');
  k.two = splat('2');
  k.x40 = splat(0x40);
  k.x1f = splat(0x1F);
  k.x80 = splat(0x80);
  k.lowNibble = splat(0x0F);
  k.byLow = laneTable(kFixedForms.byLowNibble);
  k.byHigh = laneTable(kFixedForms.bitOfHighNibble);
  uint32_t at = r.at;
  uint8_t* out = work + r.out;
  uint8_t* const outEnd = work + r.outEnd;
  uint64_t carried = 0;  // the bytes at the step's start that the escape before takes
  while (at + 66 <= r.end && out + 64 <= outEnd) {
    Classified parts[kVectors];
    uint64_t escapes = 0, longs = 0, softBreaks = 0, unknown = 0;
#pragma GCC unroll 4
    for (uint32_t v = 0; v < kVectors; ++v) {
      parts[v] = classify(work + at + v * Vec::kBytes, k);
      const uint32_t shift = v * Vec::kBytes;
      escapes |= static_cast<uint64_t>(parts[v].carats) << shift;
      longs |= static_cast<uint64_t>(parts[v].longs) << shift;
      softBreaks |= static_cast<uint64_t>(parts[v].softBreaks) << shift;
      unknown |= static_cast<uint64_t>(parts[v].unknown) << shift;
    }
    longs &= escapes;
    const uint64_t inside = escapeInsides(escapes, longs, carried);
    uint64_t taken = ~0ull;
    unknown &= escapes;
    if (unknown != 0) taken = (1ull << __builtin_ctzll(unknown)) - 1;
    const uint64_t keep = ~inside & ~(escapes & softBreaks) & taken;
#pragma GCC unroll 4
    for (uint32_t v = 0; v < kVectors; ++v) {
      const uint64_t mask = Vec::kBytes == 32 ? 0xFFFFFFFFull : 0xFFFFull;
      out = packKept(out, parts[v].value, static_cast<uint32_t>((keep >> (v * Vec::kBytes)) & mask),
                     kPack);
    }
    if (unknown != 0) {
      r.at = at + static_cast<uint32_t>(__builtin_ctzll(unknown));
      r.out = static_cast<uint32_t>(out - work);
      return;
    }
    at += 64;
    // What the last escapes take past the step: a start at its last byte
    // takes the next one, a long start at one of its last two bytes the next
    // two or one.
    carried = (escapes >> 63) | ((longs >> 62) & 1) | ((longs >> 63) * 3);
  }
  r.at = at + carriedBytes(carried);
  r.out = static_cast<uint32_t>(out - work);
}

}  // namespace

#endif
