// The patch room: BPS patches made and applied, IPS patches applied, and the
// list of what a patch changes.  Freestanding: buffers in, buffers out, no
// heap, no library call, no platform call, so that every host (the Linux and
// the Windows program, the browser page in wasm32) calls it the same way.
// The hosts read and write the files; nothing here touches one.
//
// Sizes are bytes.  A file is at most kPatchLargestFile bytes.  Every entry
// that fills a caller's buffer takes its capacity and says how much it needs
// first (bpsMakeCapacity, patchRead's report.targetSize), and fails with
// kPatchNoRoom rather than write past it.
//
// Copies are __builtin_memcpy: a hosted build calls the C library's memcpy;
// a freestanding one (wasm32) provides memcpy or lowers it to the target's
// own copy (clang -mbulk-memory).  The writer keeps its index of the source
// in a fixed array of 256 KB (bpsSourceIndex): one patch at a time.
#ifndef MIRZEL_PATCH_PATCH_H
#define MIRZEL_PATCH_PATCH_H

#include <stdint.h>

const uint32_t kPatchLargestFile = 16777215;  // FFFFFFh

enum PatchKind : uint8_t {
  kPatchKindNone,  // neither: not a patch that this program reads
  kPatchKindBps,   // begins "BPS1"
  kPatchKindIps,   // begins "PATCH"
};

// The patch's kind, from its first bytes alone (never from its name).
PatchKind patchKindOf(const uint8_t* patch, uint32_t patchSize);

enum PatchStatus : uint8_t {
  kPatchOk,
  kPatchNotAPatch,        // neither "BPS1" nor "PATCH" at the start
  kPatchDamaged,          // a damaged patch; report.fault says how, report.faultAt where
  kPatchWrongSource,      // BPS: the file given is not the one the patch was made for
                          // (report.sourceSize/sourceCrc needed, foundSize/foundCrc found)
  kPatchTargetCheckFails, // BPS: the result made is not the one recorded (its CRC32)
  kPatchTooLarge,         // the result would pass kPatchLargestFile (report.targetSize)
  kPatchNoRoom,           // the caller's buffer is smaller than needed
  kPatchNothingChanged,   // bpsMake: the two files are the same
};

// How a damaged patch is damaged (with kPatchDamaged).
enum PatchFault : uint8_t {
  kFaultNone,
  kFaultPatchCheck,     // BPS: the patch's own CRC32 differs from its bytes
  kFaultTruncated,      // the patch ends inside a number, a header or a record
  kFaultNumberTooLarge, // BPS: a number too large for any size (above FFFFFFFFh)
  kFaultPastSource,     // BPS: an action reads outside the source
  kFaultPastPatch,      // BPS: a TargetRead reads into the checks at the end
  kFaultPastTarget,     // BPS: an action makes more than the recorded size, or a
                        // TargetCopy reads outside what is made so far
  kFaultTargetShort,    // BPS: the actions end before the recorded size is made
  kFaultIpsTail,        // IPS: bytes after "EOF" other than none or three
};

// What reading a patch found.  BPS: the recorded sizes and CRC32s; IPS: the
// sizes that the records give, no CRC32 (an IPS patch records none).
struct PatchReport {
  PatchKind kind;
  PatchFault fault;
  uint32_t faultAt;          // the patch offset at which the damage was found
  uint32_t sourceSize;       // BPS: the source the patch needs
  uint32_t sourceCrc;
  uint32_t targetSize;       // the result's size: what the caller's buffer needs
  uint32_t targetCrc;        // BPS: recorded
  uint32_t patchCrc;         // BPS: recorded (and checked)
  uint32_t foundSize;        // patchApply: the source given
  uint32_t foundCrc;         // patchApply, BPS: its CRC32
  uint32_t metadataAt;       // BPS: where the metadata lies in the patch
  uint32_t metadataSize;
  bool ipsTruncates;         // IPS: the length after "EOF" was given
};

// Reads the whole patch without the source: its kind, its checks and every
// action or record, as far as it can be checked without the source's bytes.
// BPS: the magic, the patch's own CRC32, the numbers, every action inside the
// recorded source, the patch and the target made so far, the target reaching
// exactly its recorded size, at most kPatchLargestFile.  IPS: the records and
// the tail to the end; sourceSize (the size of the file it will be applied
// to; ignored for BPS) gives the result's size.  Fills report (also on
// failure, as far as it got).
PatchStatus patchRead(const uint8_t* patch, uint32_t patchSize, uint32_t sourceSize,
                      PatchReport& report);

// Applies the patch to source, into target (capacity bytes; report.targetSize
// from patchRead is what it needs).  Checks everything patchRead checks,
// then BPS: the source's size and CRC32 (kPatchWrongSource before a byte is
// made), and after building, the result's CRC32.  On kPatchOk report.
// targetSize bytes of target hold the result; on any failure target holds
// nothing the caller may use.
PatchStatus patchApply(const uint8_t* patch, uint32_t patchSize, const uint8_t* source,
                       uint32_t sourceSize, uint8_t* target, uint32_t capacity,
                       PatchReport& report);

// The BPS metadata line that bpsMake writes, exactly
//   mirzel 1.0 GAME.EXE 28672 1994-03-11T12:00:00
// program name and version, the original's name and length, the date and
// time (local, as DOS records them) that the result gets.
struct PatchLine {
  const char* version;       // "1.0"; ends with NUL
  const char* name;          // "GAME.EXE"; ends with NUL; no spaces
  uint32_t length;           // the original's length
  uint16_t year;             // 1980 to 2107
  uint8_t month, day, hour, minute, second;
};

const uint32_t kPatchLineLargest = 320;  // the longest line, with a name of 255 bytes

// Writes the line into out (capacity bytes); its length, or 0 when it does
// not fit.
uint32_t patchLineText(const PatchLine& line, char* out, uint32_t capacity);

// Reads a line that patchLineText wrote back (from a patch's metadata):
// false for metadata of another form.  line.version and line.name are left
// null; versionAt/nameAt and versionSize/nameSize give them within text.
struct PatchLineRead {
  PatchLine line;
  uint32_t versionAt, versionSize, nameAt, nameSize;
};
bool patchLineOf(const uint8_t* text, uint32_t size, PatchLineRead& read);

// A capacity that bpsMake never needs more than, for a target of targetSize
// bytes and the metadata line of lineSize bytes.
uint32_t bpsMakeCapacity(uint32_t targetSize, uint32_t lineSize);

// Makes a BPS patch that turns source into target: unchanged bytes at the
// same offset are SourceRead; where a change made the file longer or shorter
// the rest is SourceCopy from its old place; new bytes are TargetRead.  The
// metadata is the line.  Both files at most kPatchLargestFile bytes (else
// kPatchTooLarge).  kPatchNothingChanged, and no patch, when they are equal;
// kPatchNoRoom also for a line longer than kPatchLineLargest.
// On kPatchOk patchSize is the patch's length in patch (capacity bytes).
PatchStatus bpsMake(const uint8_t* source, uint32_t sourceSize, const uint8_t* target,
                    uint32_t targetSize, const PatchLine& line, uint8_t* patch,
                    uint32_t capacity, uint32_t& patchSize);

// One changed run: a stretch of the result that the source does not supply
// (new bytes), together with the stretch of the source that it takes the
// place of (bytes dropped).  Bytes that a patch copies from the source,
// moved or not, are unchanged.  An insertion has oldSize 0, a removal size 0.
// The same type serves any two buffers, whatever found the run.  IPS: each
// record is a run (oldSize: the bytes of the source it writes over); the zeros
// between the source's end and a record past it are not a run of their own;
// the cut after "EOF" is a removal.
struct PatchRun {
  uint32_t offset;        // where the run starts in the result
  uint32_t size;          // how many bytes of the result it makes
  uint32_t oldOffset;     // where the bytes it replaces start in the source
  uint32_t oldSize;       // how many bytes of the source it replaces
  const uint8_t* bytes;   // its size new bytes, or nullptr where not at hand
  int16_t fill;           // IPS run-length record: the byte repeated; else -1
};

// Goes through a patch's runs in the patch's order.  The patch must have
// passed patchRead (with the same sourceSize).  target: the result (after
// patchApply), or nullptr; without it the bytes of a BPS TargetCopy are not
// at hand.
struct PatchRunCursor {
  const uint8_t* patch;
  const uint8_t* target;
  PatchKind kind;
  uint32_t at, end;        // the patch offset of the next action or record
  uint32_t sourceSize, targetSize;
  uint32_t out;            // BPS: the result made so far
  uint32_t sourceCursor, targetCursor;
  uint32_t sourceEnd;      // BPS: how far the source has been used
  bool done;
};
void patchRunsBegin(PatchRunCursor& cursor, const uint8_t* patch, uint32_t patchSize,
                    uint32_t sourceSize, const uint8_t* target);
// The next run; false after the last.
bool patchRunNext(PatchRunCursor& cursor, PatchRun& run);

// One line of the change list, without a line end:
//   00012Ah (298): "Press a key" -> "Taste dr^Ncken"
//   00012Ah (298): 11 bytes -> "Taste"                  (old bytes not at hand)
//   00012Ah (298), was 000120h: nothing -> "new"        (an insertion, moved)
//   00012Ah (298): "old" -> nothing                     (a removal)
//   00012Ah (298): "(its first 40 bytes)"... (1,200 bytes) -> 300 times "^@"
// The offset in the result, in hex and decimal (and the source's when it
// differs); the bytes, between double quotes, as a text form shows them with
// the default settings: ^@ to ^_ for the control bytes, ^2 for ^ itself, the
// rest as it is (a double quote too); with
// escapeHigh also 80h to FFh as ^#x or ^+x, so that the line is ASCII alone.
// A run longer than kRunLineBytes bytes shows its first ones and its length.
// source: the source, or nullptr (then old bytes show as their count).
// Returns the line's length; it is cut short to fit capacity
// (kRunLineLargest always fits it whole).
const uint32_t kRunLineBytes = 40;
const uint32_t kRunLineLargest = 400;
uint32_t patchRunLine(const PatchRun& run, const uint8_t* source, bool escapeHigh, char* out,
                      uint32_t capacity);

#endif
