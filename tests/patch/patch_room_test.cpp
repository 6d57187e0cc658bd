// The patch room in process: every patch it makes read back by the tests'
// own model of BPS (bps_model), patches of the model's making applied by it,
// IPS fixtures, each refusal with the buffer untouched, the change list, and
// the CRC32 (portable and each kernel) against zlib's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "kernels/kernels.h"
#include "patch/bps_model.h"
#include "patch/ips_fixtures.h"
#include "patch/crc32.h"
#include "patch/patch.h"

using bps_model::Bytes;

namespace {

// Most tests record this line in their patches. kLineText is the 45 characters the room must write
// for it, month and time padded to two digits, so a change in one of the two constants needs the
// same change in the other.
const PatchLine kLine = {"1.0", "GAME.EXE", 28672, 1994, 3, 11, 12, 0, 0};
const char kLineText[] = "mirzel 1.0 GAME.EXE 28672 1994-03-11T12:00:00";

// Starts from 0, as a whole-buffer CRC does. An empty input gives 0, which is also what zlib
// returns for a null pointer.
uint32_t zlibCrc(const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
}
uint32_t zlibCrc(const Bytes& b) { return zlibCrc(b.data(), b.size()); }

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A program as a translator meets one: code (random bytes), zeros, and
// messages between them.
Bytes sampleProgram(size_t size, unsigned seed = 1) {
  // The standard fixes the output of mt19937 for a given seed, and the code takes plain remainders
  // instead of library distributions, so the same size and seed give the same bytes on every
  // platform.
  std::mt19937 random(seed);
  Bytes b;
  b.reserve(size);
  const char* messages[] = {"Press a key to continue", "Insert disk 2 in drive A:",
                            "Game over", "Not enough memory to run GAME.EXE\r\n$"};
  // A round adds up to 299 random bytes, up to 63 zeros, or one message with its closing zero. A
  // round may add nothing, so the loop runs on the size reached and not on a count of rounds.
  while (b.size() < size) {
    switch (random() % 3) {
      case 0:
        for (int i = random() % 300; i > 0; --i) b.push_back(static_cast<uint8_t>(random()));
        break;
      case 1: b.insert(b.end(), random() % 64, 0); break;
      default: {
        const char* m = messages[random() % 4];
        b.insert(b.end(), m, m + strlen(m));
        b.push_back(0);
      }
    }
  }
  // The last round usually overshoots, and the cut here makes the size exact, even in the middle
  // of a message.
  b.resize(size);
  return b;
}

struct Made {
  PatchStatus status;
  Bytes patch;
};

Made makePatch(const Bytes& source, const Bytes& target, const PatchLine& line = kLine) {
  // Room for the worst case of this target with the longest metadata line, so a kPatchNoRoom from
  // here would mean that bpsMakeCapacity promises too little.
  Bytes patch(bpsMakeCapacity(static_cast<uint32_t>(target.size()), kPatchLineLargest));
  uint32_t size = 0;
  const PatchStatus status =
      bpsMake(source.data(), static_cast<uint32_t>(source.size()), target.data(),
              static_cast<uint32_t>(target.size()), line, patch.data(),
              static_cast<uint32_t>(patch.size()), size);
  // Cuts the buffer to the bytes written. As size starts at 0, a refusal that leaves it alone
  // gives an empty patch.
  patch.resize(size);
  return {status, patch};
}

struct Applied {
  PatchStatus status;
  PatchReport report;
  Bytes target;
  bool untouched;  // the buffer as it was given
};

// patchRead for the size, then patchApply into a buffer of that size (at
// least one byte) filled with EEh.
Applied applyPatch(const Bytes& patch, const Bytes& source, uint32_t capacityLess = 0) {
  // The report and the flag start zeroed, and target stays empty unless the patch applies.
  Applied a{};
  PatchReport first;
  // The status is not looked at, because damaged patches come through here as well and the refusal
  // under test is the one patchApply gives. This call serves to find the size of the buffer.
  patchRead(patch.data(), static_cast<uint32_t>(patch.size()),
            static_cast<uint32_t>(source.size()), first);
  // One byte more than the result needs, so the buffer is not empty even for an empty result. A
  // result past the largest file gets a single byte, as it must be refused anyway.
  const uint32_t capacity = first.targetSize > kPatchLargestFile ? 1 : first.targetSize + 1;
  Bytes buffer(capacity, 0xEE);
  // The room told to patchApply is the result's size less capacityLess: for a result of 16 bytes
  // the buffer has 17 and the call is told 16, or 15 with capacityLess 1. For an empty result it
  // is told 1, the whole buffer.
  a.status = patchApply(patch.data(), static_cast<uint32_t>(patch.size()), source.data(),
                        static_cast<uint32_t>(source.size()), buffer.data(),
                        capacity - 1 - capacityLess + (first.targetSize == 0 ? 1 : 0), a.report);
  a.untouched = true;
  // Looks at the whole buffer, with the spare byte beyond the room that was told, so a refused
  // patch that wrote past its room shows up too.
  for (uint8_t b : buffer) a.untouched = a.untouched && b == 0xEE;
  if (a.status == kPatchOk) a.target.assign(buffer.begin(), buffer.begin() + a.report.targetSize);
  return a;
}

// Takes its own copy, so the caller's bytes stay as they were. The range from at to at + remove
// must lie within b. A remove of 0 inserts, and an empty insert deletes.
Bytes replaced(Bytes b, size_t at, size_t remove, const std::string& insert) {
  b.erase(b.begin() + at, b.begin() + at + remove);
  b.insert(b.begin() + at, insert.begin(), insert.end());
  return b;
}

// ---- BPS: the patches the room makes -------------------------------------

struct Edit {
  const char* name;
  std::function<Bytes(const Bytes&)> change;
  // Taken off the patch size before the overhead is measured, since these bytes have to be in the
  // patch in any case.
  size_t newBytes;      // how many bytes the change brings
  bool moves;           // the rest moves: SourceCopy
};

const Edit kEdits[] = {
    {"in_place", [](const Bytes& b) { return replaced(b, 5000, 11, "Drueck eine"); }, 11, false},
    {"first_byte", [](const Bytes& b) { Bytes t = b; t[0] ^= 0x40; return t; }, 1, false},
    {"last_byte", [](const Bytes& b) { Bytes t = b; t.back() ^= 0x40; return t; }, 1, false},
    {"lengthened", [](const Bytes& b) { return replaced(b, 3000, 9, "Spiel ist aus"); }, 13, true},
    {"shortened", [](const Bytes& b) { return replaced(b, 3000, 23, "Taste!"); }, 6, true},
    {"several_runs",
     [](const Bytes& b) {
       // The edits go from the back to the front, so each offset still counts in the original
       // file. They bring 4 + 10 + 0 + 3 = 17 bytes. After 5000 the rest stands 12 bytes earlier,
       // after 9000 only 2 earlier.
       Bytes t = replaced(b, 20000, 4, "vier");
       t = replaced(t, 9000, 0, "eingefuegt");
       t = replaced(t, 5000, 12, "");
       return replaced(t, 1000, 3, "abc");
     },
     17, true},
    {"appended", [](const Bytes& b) { Bytes t = b; t.push_back('!'), t.push_back('?'); return t; }, 2, false},
    {"cut_at_end", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 100); }, 0, false},
    {"removed_at_start", [](const Bytes& b) { return Bytes(b.begin() + 7, b.end()); }, 0, true},
};

class BpsEdits : public ::testing::TestWithParam<Edit> {};

// The model reads the patch before the room does. A mistake that the room's maker and reader share
// would cancel out in a round trip through the room alone.
TEST_P(BpsEdits, MadePatchReadsBackInTheModelAndTheRoomAndStaysSmall) {
  const Bytes source = sampleProgram(40000);
  const Bytes target = GetParam().change(source);
  const Made made = makePatch(source, target);
  ASSERT_EQ(made.status, kPatchOk);
  const bps_model::Read read = bps_model::apply(made.patch, source);
  ASSERT_TRUE(read.ok) << read.fault;
  EXPECT_EQ(read.target, target);
  EXPECT_EQ(read.metadata, kLineText);
  // The index is the action number in BPS: 0 SourceRead, 1 TargetRead, 2 SourceCopy, 3 TargetCopy.
  EXPECT_EQ(read.actions[3], 0u) << "no TargetCopy";
  if (GetParam().moves) {
    EXPECT_GT(read.actions[2], 0u) << "the rest moved: SourceCopy";
  } else {
    // SourceRead takes the source at the same offset as the output, so it can carry everything
    // that did not shift. A SourceCopy here would mean that the maker lost its alignment.
    EXPECT_EQ(read.actions[2], 0u) << "nothing moved: SourceRead alone";
  }
  // What is left after the metadata, without the C string's closing zero, and the new bytes. The
  // BPS1 mark and the three CRC32s take 16 of the 60 bytes allowed, which leaves 44 for the sizes
  // and the action numbers.
  const size_t overhead = made.patch.size() - (sizeof kLineText - 1) - GetParam().newBytes;
  EXPECT_LE(overhead, 60u) << made.patch.size() << " bytes";
  const Applied a = applyPatch(made.patch, source);
  ASSERT_EQ(a.status, kPatchOk);
  EXPECT_EQ(a.target, target);
}

// The name of the edit becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edits, BpsEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bps, LargestFileWithOneMessageChanged) {
  const Bytes largest = sampleProgram(kPatchLargestFile, 7);
  // Eight bytes short of the limit, because the first edit puts 17 bytes in place of 9 and so
  // lands exactly on kPatchLargestFile.
  const Bytes smaller(largest.begin(), largest.end() - 8);
  // made longer to the largest file, shorter from it, changed in place
  const std::pair<const Bytes*, Bytes> edits[] = {
      {&smaller, replaced(smaller, 9000000, 9, "Das Spiel ist aus")},
      {&largest, replaced(largest, 16000000, 20, "Ende")},
      {&largest, replaced(largest, 100, 17, "Das Spiel ist aus")}};
  for (const auto& [s, target] : edits) {
    const Bytes& source = *s;
    const Bytes* t = &target;
    ASSERT_LE(t->size(), kPatchLargestFile);
    const Made made = makePatch(source, *t);
    ASSERT_EQ(made.status, kPatchOk);
    // At most 46 + 17 + 60 = 123 bytes for a file of nearly 16 MB: the patch must grow with the
    // edit and not with the file.
    EXPECT_LE(made.patch.size(), sizeof kLineText + 17 + 60);
    const bps_model::Read read = bps_model::apply(made.patch, source);
    ASSERT_TRUE(read.ok) << read.fault;
    EXPECT_TRUE(read.target == *t);
    const Applied a = applyPatch(made.patch, source);
    ASSERT_EQ(a.status, kPatchOk);
    EXPECT_TRUE(a.target == *t);
  }
}

TEST(Bps, UnrelatedFilesAndTinyFilesStillMakeWorkingPatches) {
  const Bytes a = sampleProgram(30000, 3), b = sampleProgram(20000, 4);
  // The pairs cover files with little in common, growth and shrinking, an empty file on either
  // side, zeros that match at any offset, and a file turned back to front.
  const std::pair<Bytes, Bytes> pairs[] = {
      {a, b}, {b, a}, {bytesOf("x"), bytesOf("y")}, {bytesOf("x"), bytesOf("xy")},
      {bytesOf("xy"), bytesOf("y")}, {Bytes(5000, 0), Bytes(5003, 0)}, {bytesOf("abc"), Bytes()},
      {Bytes(), bytesOf("abc")}, {a, Bytes(a.rbegin(), a.rend())}};
  for (const auto& [source, target] : pairs) {
    const Made made = makePatch(source, target);
    ASSERT_EQ(made.status, kPatchOk);
    // 45 is the length of kLineText. The bound must hold for the metadata really written, even
    // where hardly a byte of the source can be used again.
    EXPECT_LE(made.patch.size(), bpsMakeCapacity(static_cast<uint32_t>(target.size()), 45));
    const bps_model::Read read = bps_model::apply(made.patch, source);
    ASSERT_TRUE(read.ok) << read.fault;
    EXPECT_TRUE(read.target == target);
  }
}

TEST(Bps, EqualFilesMakeNoPatchAndOversizeFilesAreRefused) {
  const Bytes a = sampleProgram(1000);
  // Equal files have a status of their own, so a caller can tell them from a failure and write no
  // patch file.
  EXPECT_EQ(makePatch(a, a).status, kPatchNothingChanged);
  Bytes big(kPatchLargestFile + 1, 1);
  EXPECT_EQ(makePatch(a, big).status, kPatchTooLarge);
  // The limit holds for the source as well as for the target. Here the target is small and the
  // source one byte too long.
  EXPECT_EQ(makePatch(big, a).status, kPatchTooLarge);
  uint8_t small[30];
  uint32_t size = 99;
  // The metadata line alone has 45 bytes, so 30 can't hold the patch. size starts at 99 to show
  // that the refusal sets it to 0 and doesn't just leave it alone.
  EXPECT_EQ(bpsMake(a.data(), 1000, big.data(), 1000, kLine, small, sizeof small, size), kPatchNoRoom);
  EXPECT_EQ(size, 0u);
}

TEST(Bps, MetadataLineIsExactAndReadsBack) {
  char text[kPatchLineLargest];
  const uint32_t n = patchLineText(kLine, text, sizeof text);
  // The text is taken by the returned length, so the test does not count on a closing zero.
  ASSERT_EQ(std::string(text, n), kLineText);
  PatchLineRead read;
  ASSERT_TRUE(patchLineOf(reinterpret_cast<const uint8_t*>(text), n, read));
  // The name and the version come back as offsets and sizes into the text that was read, so that
  // text must outlive their use.
  EXPECT_EQ(std::string(text + read.nameAt, read.nameSize), "GAME.EXE");
  EXPECT_EQ(std::string(text + read.versionAt, read.versionSize), "1.0");
  EXPECT_EQ(read.line.length, 28672u);
  EXPECT_EQ(read.line.year, 1994);
  EXPECT_EQ(read.line.day, 11);
  EXPECT_EQ(read.line.hour, 12);
  for (const char* other : {"", "<xml/>", "mirzel 1.0 GAME.EXE 28672 1994-03-11T12:00:0",
                            "mirzel 1.0 GAME.EXE 28672 1994-13-11T12:00:00",
                            "mirzel 1.0 GAME.EXE 28672 1994-03-11T12:00:00\n"}) {
    // The reader takes the whole line or nothing: empty text, foreign metadata, seconds of one
    // digit, month 13 and a trailing newline are all turned down.
    EXPECT_FALSE(patchLineOf(reinterpret_cast<const uint8_t*>(other), strlen(other), read)) << other;
  }
}

// ---- BPS: patches of other makers ----------------------------------------

TEST(Bps, PatchesOfEveryActionFromTheModelApply) {
  const Bytes source = bytesOf("0123456789abcdefghij");
  // "ab" from the source's middle, a run made by an overlapping TargetCopy,
  // the source's start read, a backward SourceCopy, new bytes.
  const Bytes expected = bytesOf("abxxxxxx234567cdeNEW");
  bps_model::Writer v(source.size(), expected.size(), "any metadata");
  // The source cursor starts at 0. The first copy moves it to 10, takes "ab" and leaves it at 12.
  // Back 10 gives 2, where six bytes are "234567", and from 8 a step of 4 gives 12, "cde". The
  // TargetCopy reads from output offset 2, where one "x" stands, and feeds on the bytes it has
  // just written, so it must go byte by byte.
  v.sourceCopy(10, 2).targetRead(bytesOf("x")).targetCopy(2, 5).sourceCopy(-10, 6).sourceCopy(4, 3)
      .targetRead(bytesOf("NEW"));
  const Bytes patch = v.finish(zlibCrc(source), zlibCrc(expected));
  const bps_model::Read model = bps_model::apply(patch, source);
  ASSERT_TRUE(model.ok) << model.fault;
  ASSERT_EQ(model.target, expected);
  const Applied a = applyPatch(patch, source);
  ASSERT_EQ(a.status, kPatchOk);
  EXPECT_EQ(a.target, expected);
  // "any metadata" has 12 characters. Metadata that is not the room's own line must not stop a
  // patch from applying.
  EXPECT_EQ(a.report.metadataSize, 12u);
  EXPECT_EQ(std::string(patch.begin() + a.report.metadataAt,
                        patch.begin() + a.report.metadataAt + 12), "any metadata");
}

// ---- BPS: refusals --------------------------------------------------------

struct Refusal {
  const char* name;
  // Builds the patch from the source and target that the test makes, both 5000 bytes long. The
  // offsets in the table count on these sizes.
  std::function<Bytes(const Bytes& source, const Bytes& target)> patch;
  std::function<Bytes(const Bytes& source)> given;  // the file the patch is applied to
  PatchStatus status;
  // Tells the kinds of kPatchDamaged apart. With any other status in the table it is kFaultNone.
  PatchFault fault;
};

Bytes goodPatch(const Bytes& s, const Bytes& t) { return makePatch(s, t).patch; }
Bytes same(const Bytes& s) { return s; }

// A model patch of the sizes of s and t with these actions and true CRC32s.
Bytes modelPatch(const Bytes& s, const Bytes& t,
                 const std::function<void(bps_model::Writer&)>& actions,
                 uint64_t targetSize = UINT64_MAX) {
  // UINT64_MAX stands for the size of t. A case passes another size when the recorded size is what
  // it tests, or when the output needs more room. With the source's CRC32 true, the refusal comes
  // from the actions and not from a wrong source.
  bps_model::Writer w(s.size(), targetSize == UINT64_MAX ? t.size() : targetSize, "");
  actions(w);
  return w.finish(zlibCrc(s), zlibCrc(t));
}

const Refusal kRefusals[] = {
    {"source_one_byte_off", goodPatch,
     [](const Bytes& s) { Bytes g = s; g[100] ^= 1; return g; }, kPatchWrongSource, kFaultNone},
    {"source_one_byte_longer", goodPatch,
     [](const Bytes& s) { Bytes g = s; g.push_back(0); return g; }, kPatchWrongSource, kFaultNone},
    {"source_shorter", goodPatch,
     [](const Bytes& s) { return Bytes(s.begin(), s.end() - 1000); }, kPatchWrongSource, kFaultNone},
    {"patch_crc_damaged",
     [](const Bytes& s, const Bytes& t) { Bytes p = goodPatch(s, t); p[10] ^= 0x20; return p; },
     same, kPatchDamaged, kFaultPatchCheck},
    {"target_check_damaged",
     [](const Bytes& s, const Bytes& t) {
       // The actions are in order and fill the recorded size, so the mismatch can't be seen before
       // the whole result is made.
       bps_model::Writer w(s.size(), t.size(), "");
       w.sourceRead(t.size());
       return w.finish(zlibCrc(s), zlibCrc(t) ^ 1);
     },
     same, kPatchTargetCheckFails, kFaultNone},
    {"source_read_past_source",
     [](const Bytes& s, const Bytes& t) {
       // SourceRead reads at the output position. After 5000 literal bytes that is offset 5000,
       // the end of the source. The recorded size is 10 larger, so the target's bound can't be
       // what refuses it.
       return modelPatch(s, t, [&](auto& w) { w.targetRead(Bytes(s.size(), 'a')).sourceRead(10); },
                         s.size() + 10);
     },
     same, kPatchDamaged, kFaultPastSource},
    {"source_copy_before_start",
     [](const Bytes& s, const Bytes& t) {
       // The copy cursor starts at 0, so a step of -1 points before the file. Unsigned arithmetic
       // without a check would turn it into a huge offset.
       return modelPatch(s, t, [&](auto& w) { w.sourceCopy(-1, t.size()); });
     },
     same, kPatchDamaged, kFaultPastSource},
    {"source_copy_past_end",
     [](const Bytes& s, const Bytes& t) {
       // The copy starts at 4995 and takes 6 bytes, so it ends one byte past the source of 5000:
       // the smallest overrun there is.
       return modelPatch(s, t, [&](auto& w) { w.sourceCopy(s.size() - 5, 6).sourceRead(t.size() - 6); });
     },
     same, kPatchDamaged, kFaultPastSource},
    {"target_read_into_the_checks",
     [](const Bytes& s, const Bytes& t) {
       // An action number is the length less one, shifted left by 2, with the action in the low
       // bits: (19 << 2) | 1 = 77 is a TargetRead of 20. Five bytes follow before the CRC32s,
       // which must not be taken as data.
       return modelPatch(s, t, [&](auto& w) { w.sourceRead(t.size() - 20).number(((20 - 1) << 2) | 1).raw(bytesOf("short")); });
     },
     same, kPatchDamaged, kFaultPastPatch},
    {"target_copy_of_nothing_made",
     [](const Bytes& s, const Bytes& t) {
       // At the first action the output is empty, so even offset 0 has no byte to copy from yet.
       return modelPatch(s, t, [&](auto& w) { w.targetCopy(0, 4).sourceRead(t.size() - 4); });
     },
     same, kPatchDamaged, kFaultPastTarget},
    {"more_than_the_recorded_size",
     [](const Bytes& s, const Bytes& t) {
       return modelPatch(s, t, [&](auto& w) { w.sourceRead(t.size()).targetRead(bytesOf("x")); });
     },
     same, kPatchDamaged, kFaultPastTarget},
    {"less_than_the_recorded_size",
     [](const Bytes& s, const Bytes& t) {
       return modelPatch(s, t, [&](auto& w) { w.sourceRead(t.size() - 1); });
     },
     same, kPatchDamaged, kFaultTargetShort},
    {"number_too_large_for_a_size",
     [](const Bytes& s, const Bytes& t) {
       // Without its two action bits this is 2^32, so the length is 2^32 + 1. Cut to 32 bits it
       // would pass for a length of 1.
       return modelPatch(s, t, [&](auto& w) { w.number(0x100000000ull << 2); });
     },
     same, kPatchDamaged, kFaultNumberTooLarge},
    {"source_size_too_large_for_a_size",
     [](const Bytes& s, const Bytes& t) {
       // The same limit for a size in the header: 2^33 cut to 32 bits would read as 0.
       bps_model::Writer w(1ull << 33, t.size(), "");
       w.sourceRead(t.size());
       return w.finish(zlibCrc(s), zlibCrc(t));
     },
     same, kPatchDamaged, kFaultNumberTooLarge},
    {"endless_number",
     [](const Bytes& s, const Bytes& t) {
       // The last byte of a BPS number has its high bit set. 7Fh does not, so the number goes on
       // and the reader has to stop at its own limit before the shifts overflow.
       return modelPatch(s, t, [&](auto& w) { w.raw(Bytes(40, 0x7F)); });
     },
     same, kPatchDamaged, kFaultNumberTooLarge},
    {"number_cut_by_the_end",
     [](const Bytes& s, const Bytes& t) {
       // The result is complete, but one byte without the high bit follows. The number it begins
       // must not be carried on into the CRC32s.
       return modelPatch(s, t, [&](auto& w) { w.sourceRead(t.size()).raw(bytesOf("\x01")); });
     },
     same, kPatchDamaged, kFaultTruncated},
    {"result_past_the_largest_file",
     [](const Bytes& s, const Bytes& t) {
       // The recorded size alone must refuse this patch, as too large and not as damaged, although
       // its single action makes just one byte.
       return modelPatch(s, t, [&](auto& w) { w.sourceRead(1); }, kPatchLargestFile + 1);
     },
     same, kPatchTooLarge, kFaultNone},
    {"shorter_than_any_patch",
     [](const Bytes&, const Bytes&) { return bytesOf("BPS1\x80\x80\x80"); }, same,
     kPatchDamaged, kFaultTruncated},
    {"not_a_patch", [](const Bytes&, const Bytes&) { return bytesOf("BPS2........................"); },
     same, kPatchNotAPatch, kFaultNone},
};

class BpsRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(BpsRefusals, RefusedWithNothingMade) {
  const Bytes source = sampleProgram(5000);
  const Bytes target = replaced(source, 300, 5, "fuenf");
  const Bytes patch = GetParam().patch(source, target);
  const Bytes given = GetParam().given(source);
  const Applied a = applyPatch(patch, given);
  EXPECT_EQ(a.status, GetParam().status);
  EXPECT_EQ(a.report.fault, GetParam().fault);
  // The target's check can only be made on the finished result, so in that case the buffer has
  // been written. The other refusals must come before the first byte.
  if (GetParam().status != kPatchTargetCheckFails) {
    EXPECT_TRUE(a.untouched);
  }
  // The report has to carry both what the patch wants and what it was given, so that a user can be
  // told which file is the right one.
  if (GetParam().status == kPatchWrongSource) {
    EXPECT_EQ(a.report.sourceSize, source.size());
    EXPECT_EQ(a.report.sourceCrc, zlibCrc(source));
    EXPECT_EQ(a.report.foundSize, given.size());
    EXPECT_EQ(a.report.foundCrc, zlibCrc(given));
  }
  // Guards the table itself: a case that the model accepts would not be a bad patch.
  EXPECT_FALSE(bps_model::apply(patch, given).ok) << "the model refuses it too";
}

INSTANTIATE_TEST_SUITE_P(Refusals, BpsRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bps, TooSmallABufferIsRefusedBeforeAnythingIsMade) {
  const Bytes source = sampleProgram(5000);
  const Bytes patch = makePatch(source, replaced(source, 10, 0, "more")).patch;
  // The result has 5004 bytes and the call is told 5003, so the room must be compared before any
  // action is carried out.
  const Applied a = applyPatch(patch, source, 1);
  EXPECT_EQ(a.status, kPatchNoRoom);
  EXPECT_TRUE(a.untouched);
}

// ---- IPS ------------------------------------------------------------------

using ips_fixtures::rec;
using ips_fixtures::runRec;
// The tail comes after the end mark. Three bytes there are the extension that gives the length to
// cut the result to.
Bytes ips(const std::string& records, const std::string& tail = "") {
  return bytesOf(ips_fixtures::ipsText(records, tail));
}

struct IpsCase {
  const char* name;
  Bytes patch;
  std::string source, result;
};

// Strings with zero bytes are given with their length, or they would end at the first zero. In
// "record_past_the_end" a byte at 10 in a file of 4 leaves a gap from 4 to 9, which must be filled
// with zeros: 11 bytes in all. In "extension_cuts_a_record" the record reaches 9 and the cut to 7
// keeps only its "X".
const IpsCase kIpsCases[] = {
    {"record", ips(rec(2, "XY")), "abcdefgh", "abXYefgh"},
    {"run_length", ips(runRec(1, 5, '*')), "abcdefgh", "a*****gh"},
    {"record_past_the_end", ips(rec(10, "Z")), "abcd", std::string("abcd\0\0\0\0\0\0Z", 11)},
    {"run_past_the_end", ips(runRec(3, 3, 'q')), "abcd", "abcqqq"},
    {"truncated_by_the_extension", ips(rec(0, "A"), std::string("\0\0\x05", 3)), "abcdefgh", "Abcde"},
    {"extension_cuts_a_record", ips(rec(6, "XYZ"), std::string("\0\0\x07", 3)), "abcdefgh", "abcdefX"},
    {"several_records", ips(rec(0, "1") + runRec(2, 2, '-') + rec(7, "9")), "abcdefgh", "1b--efg9"},
    {"no_records", ips(""), "abc", "abc"},
};

class IpsFixtures : public ::testing::TestWithParam<IpsCase> {};

TEST_P(IpsFixtures, Applies) {
  const Applied a = applyPatch(GetParam().patch, bytesOf(GetParam().source));
  ASSERT_EQ(a.status, kPatchOk);
  EXPECT_EQ(a.report.kind, kPatchKindIps);
  EXPECT_EQ(std::string(a.target.begin(), a.target.end()), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Ips, IpsFixtures, ::testing::ValuesIn(kIpsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ips, DamagedAndOversizePatchesAreRefused) {
  // Tails of 1, 2 and 4 bytes are neither empty nor a length. The cut records lack a data byte,
  // the end mark and the run's value. The oversize ones end past FFFFFFh: FFFFFFh + 2 is 1000001h,
  // and FFFF00h + FFFFh is 100FEFFh.
  const struct {
    Bytes patch;
    PatchStatus status;
    PatchFault fault;
  } cases[] = {
      {ips(rec(0, "A"), "x"), kPatchDamaged, kFaultIpsTail},
      {ips(rec(0, "A"), "xy"), kPatchDamaged, kFaultIpsTail},
      {ips(rec(0, "A"), "wxyz"), kPatchDamaged, kFaultIpsTail},
      {bytesOf("PATCH" + rec(0, "AB").substr(0, 6)), kPatchDamaged, kFaultTruncated},
      {bytesOf("PATCH" + rec(0, "AB")), kPatchDamaged, kFaultTruncated},
      {bytesOf("PATCH" + runRec(0, 9, 'x').substr(0, 7) ), kPatchDamaged, kFaultTruncated},
      {ips(rec(0xFFFFFF, "AB")), kPatchTooLarge, kFaultNone},
      {ips(runRec(0xFFFF00, 0xFFFF, 'x')), kPatchTooLarge, kFaultNone},
  };
  for (const auto& c : cases) {
    const Applied a = applyPatch(c.patch, bytesOf("abcdefgh"));
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.report.fault, c.fault);
    EXPECT_TRUE(a.untouched);
  }
  // the largest file itself is fine
  const Applied a = applyPatch(ips(rec(0xFFFFFE, "A")), bytesOf("abc"));
  EXPECT_EQ(a.status, kPatchOk);
  // One byte at FFFFFEh makes FFFFFFh bytes, so the limit itself is still allowed. The gap after
  // "abc" is nearly the whole file.
  EXPECT_EQ(a.report.targetSize, kPatchLargestFile);
}

TEST(PatchKind, ToldByTheFirstBytes) {
  const auto kind = [](const std::string& s) {
    // The length goes along with the pointer, so "PATC" and the empty string must be told without
    // reading past their ends.
    return patchKindOf(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
  };
  EXPECT_EQ(kind("BPS1..."), kPatchKindBps);
  EXPECT_EQ(kind("PATCHEOF"), kPatchKindIps);
  EXPECT_EQ(kind("PATC"), kPatchKindNone);
  EXPECT_EQ(kind("bps1"), kPatchKindNone);
  EXPECT_EQ(kind(""), kPatchKindNone);
}

// ---- the change list ------------------------------------------------------

std::vector<std::string> lines(const Bytes& patch, const Bytes& source, bool withSource,
                               const uint8_t* target = nullptr, bool escapeHigh = false) {
  PatchReport report;
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function
  // returns one.
  EXPECT_EQ(patchRead(patch.data(), static_cast<uint32_t>(patch.size()),
                      static_cast<uint32_t>(source.size()), report), kPatchOk);
  PatchRunCursor cursor;
  patchRunsBegin(cursor, patch.data(), static_cast<uint32_t>(patch.size()),
                 static_cast<uint32_t>(source.size()), target);
  std::vector<std::string> out;
  PatchRun run;
  // The cursor keeps the place in the patch between calls, and the patch must stay in memory until
  // the last run is out.
  while (patchRunNext(cursor, run)) {
    char line[kRunLineLargest];
    // The line is taken by the length that patchRunLine returns. A null source gives the old bytes
    // as a count instead of text.
    out.emplace_back(line, patchRunLine(run, withSource ? source.data() : nullptr, escapeHigh,
                                        line, sizeof line));
  }
  return out;
}

TEST(ChangeList, RunsOfAMadePatchInWords) {
  const Bytes source = bytesOf(std::string(300, '.') + "Press a key" + std::string(5000, '-') +
                               "Game over\x1A^" + std::string(100, '='));
  Bytes target = replaced(source, 300, 11, "Taste\x0e\x84");
  // 5307, or 14BBh, is where "Game over" stands in the target. "Taste" and its two codes are 7
  // bytes in place of 11, so in the source it stands 4 later, at 14BFh. The list gives both
  // offsets once they differ.
  const size_t over = 300 + 7 + 5000;
  target = replaced(target, over, 9, "Spielende");
  // Which ten "=" went can't be told from the bytes. The match runs on as far as it can, so the
  // list puts the removal at the end of the target, 5408.
  target = replaced(target, target.size() - 50, 10, "");  // ten of the hundred "=": the last
  const Made made = makePatch(source, target);
  ASSERT_EQ(made.status, kPatchOk);
  const std::vector<std::string> expected = {
      "00012Ch (300): \"Press a key\" -> \"Taste^N\x84\"",
      "0014BBh (5,307), was 0014BFh: \"Game over\" -> \"Spielende\"",
      "001520h (5,408), was 001524h: \"==========\" -> nothing",
  };
  EXPECT_EQ(lines(made.patch, source, true), expected);
  const std::vector<std::string> counts = {
      "00012Ch (300): 11 bytes -> \"Taste^N^#D\"",
      "0014BBh (5,307), was 0014BFh: 9 bytes -> \"Spielende\"",
      "001520h (5,408), was 001524h: 10 bytes -> nothing",
  };
  // Without the source the old side is a count. With escapeHigh the byte 84h is written as ^#D,
  // where the first list passes it through unchanged.
  EXPECT_EQ(lines(made.patch, source, false, nullptr, true), counts);
}

TEST(ChangeList, IpsRecordsEscapesAndLongRuns) {
  const Bytes source = bytesOf(std::string(2000, 'a'));
  // One byte for each form of escape: control codes, the caret itself as ^2, and high bytes as ^#
  // or ^+. The braces keep the leading zero, which a C string would end at.
  std::string escapes = {0, 0x0D, '^', 0x1A, char(0x85), char(0xC1), char(0xFF)};
  // The last record starts at 1024 in a source of 2000, so it covers just 976 old bytes while
  // bringing 1200. The extension cuts to 7C0h, or 1984, and the 16 source bytes from there on are
  // listed as removed. Text longer than 40 characters is cut and followed by its count.
  const Bytes patch = ips(rec(0x10, escapes) + runRec(0x20, 300, 0) + rec(0x400, std::string(1200, 'z')),
                          std::string("\0\x07\xC0", 3));
  const std::vector<std::string> expected = {
      "000010h (16): \"aaaaaaa\" -> \"^@^M^2^Z^#E^+A^+\x7F\"",
      "000020h (32): \"" + std::string(40, 'a') + "\"... (300 bytes) -> 300 times \"^@\"",
      "000400h (1,024): \"" + std::string(40, 'a') + "\"... (976 bytes) -> \"" +
          std::string(40, 'z') + "\"... (1,200 bytes)",
      "0007C0h (1,984): \"aaaaaaaaaaaaaaaa\" -> nothing",
  };
  EXPECT_EQ(lines(patch, source, true, nullptr, true), expected);
}

TEST(ChangeList, ForeignBpsWithTargetCopyNeedsTheResultForItsBytes) {
  const Bytes source = bytesOf("0123456789");
  const Bytes target = bytesOf("01xxxxx3456789");
  bps_model::Writer w(source.size(), target.size(), "");
  // The literal "x" and the four bytes copied from it touch, so they are listed as one run of 5.
  // The copy goes on from source offset 3, which leaves the "2" at offset 2 as the byte replaced.
  w.sourceRead(2).targetRead(bytesOf("x")).targetCopy(2, 4).sourceCopy(3, 7);
  const Bytes patch = w.finish(zlibCrc(source), zlibCrc(target));
  // Without the result the bytes of a TargetCopy are not at hand, so the whole run falls back to a
  // count, its literal "x" too.
  EXPECT_EQ(lines(patch, source, true),
            std::vector<std::string>{"000002h (2): \"2\" -> 5 bytes"});
  EXPECT_EQ(lines(patch, source, true, target.data()),
            std::vector<std::string>{"000002h (2): \"2\" -> \"xxxxx\""});
}

// ---- CRC32 ----------------------------------------------------------------

TEST(Crc32, PortableAndEveryKernelAgreeWithZlib) {
  // The largest size, 2^20 + 70, from the largest offset, 5, ends at 2^20 + 75, within the data.
  const Bytes data = sampleProgram((1 << 20) + 77, 5);
  // Sizes on both sides of 8, 16, 64 and 128, where code that works in blocks changes over to its
  // handling of the rest, and long ones for the main loop.
  const uint32_t sizes[] = {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 127, 128, 200, 4096, 100001,
                            (1 << 20) + 70};
  const auto check = [&](Crc32Kernel kernel, const char* name) {
    // The odd offsets start at unaligned addresses, which a kernel must accept.
    for (uint32_t offset : {0u, 1u, 5u}) {
      for (uint32_t size : sizes) {
        const uint8_t* p = data.data() + offset;
        EXPECT_EQ(kernel(0, p, size), zlibCrc(p, size)) << name << " " << size << "+" << offset;
        // The CRC of the first part is the start value for the second, so a long input can be fed
        // in pieces. For 200 bytes the parts are 66 and 134, and for sizes below 3 the first is
        // empty and must hand back its start value.
        EXPECT_EQ(kernel(kernel(0, p, size / 3), p + size / 3, size - size / 3), zlibCrc(p, size))
            << name << " in two parts " << size;
      }
    }
    // CBF43926h is the published check value of this CRC32 for "123456789", which does not depend
    // on the zlib in use.
    EXPECT_EQ(kernel(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u) << name;
  };
  check(crc32Portable, "portable");
  int vectorKernels = 0;
  for (uint8_t k = 0; k < kernelCount(); ++k) {
    // A kernel that this CPU can't run is passed over with a note, so the test does not fail on
    // older machines.
    if (!forceKernel(static_cast<Kernel>(k))) {
      printf("kernel %s: not run on this CPU\n", kernelName(static_cast<Kernel>(k)));
      continue;
    }
    const Crc32Kernel kernel = chooseCrc32Kernel();
    // Null means that the forced kernel has no vector CRC32 of its own. The portable code was
    // checked above.
    if (kernel == nullptr) continue;
    ++vectorKernels;
    check(kernel, kernelName(static_cast<Kernel>(k)));
    crc32UseKernel(kernel);
    check(crc32Of, "crc32Of through the kernel");
    // Takes the kernel out again. The setting is shared by the whole process and would otherwise
    // reach the next round and later tests.
    crc32UseKernel(nullptr);
  }
  // Forcing is global as well, so it has to be lifted before the choice is looked at below and
  // before other tests run.
  unforceKernel();
  if (vectorKernels == 0) printf("no carry-less-multiply CRC32 runs on this CPU\n");
  // Having no vector CRC32 is right only if the fastest kernel is no better than the portable one,
  // or if no kernel in the loop offered any.
  EXPECT_EQ(chooseCrc32Kernel() == nullptr, fastestKernel() <= kKernelPortable ||
                                                vectorKernels == 0);
}

}  // namespace
