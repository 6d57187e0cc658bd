// The editing rules of text forms, in one room: what a form's elements stand
// for, finding bytes of the original in a form, the strings of the original
// and the room after them, replacing text without moving any other byte, the
// damage editors do and its repair, and the runs where two files differ.
//
// Freestanding like the core: buffers in, answers out.  Nothing here calls
// the platform, keeps state between calls or allocates; every output goes
// into a buffer the caller gives with its capacity.  The same functions
// serve the Linux and Windows commands (src/commands) and the browser page
// (wasm32).  A form is the whole text file: the 75-byte header line, then
// the body.  An "offset" is a byte of the original the form stands for; a
// "position" is a byte of the form.  Lines and columns count from 1, lines
// ended by LF.
#ifndef MIRZEL_EDITING_EDITING_H
#define MIRZEL_EDITING_EDITING_H

#include <stddef.h>
#include <stdint.h>

// C linkage: the names stay as written, for the page's wasm exports.
extern "C" {

const size_t kEditHeaderSize = 75;
// A length field that holds no nibble pairs.
const uint32_t kEditNoLength = 0xFFFFFFFFu;

// --- The header line (form.cpp) -----------------------------------------------

struct EditHeader {
  bool whole;        // the form holds 75 bytes: the rest is read from them
  bool magic;        // it begins with "mirzel"
  bool versionKnown; // the version is "0000"
  bool checked;      // the header check character fits offsets 0 to 71
  uint8_t carat, plus, hash;
  uint8_t lineLength;  // 0 for no soft line breaks
  uint32_t recorded;   // the original's length, or kEditNoLength
  uint16_t date, time; // the DOS date and time words
  char extension[4];   // up to its first NUL, NUL-terminated
};

// Reads the first 75 bytes of `form` as a header line.
void editReadHeader(const uint8_t* form, size_t length, EditHeader* header);

// --- Elements of the body (form.cpp) ------------------------------------------

// Where the decoder stops in a body, if it does.
enum EditBodyError : uint8_t {
  kEditBodyWhole,           // it reads to the end
  kEditUnknownForm,         // carat, then a byte that begins no form
  kEditMissingAfterCarat,   // the body ends after a carat
  kEditMissingAfterPlus,    // ... after carat, plus
  kEditMissingAfterHash,    // ... after carat, hash
  kEditMissingLineFeed,     // ... after carat, CR
};

struct EditElement {
  size_t start;  // its first byte in the form
  size_t size;   // its bytes in the form: 1 to 3
  int byte;      // the byte it stands for; -1 for a soft line break
};

// The element that begins at `position` (between elements, 75 or later).
// False at the end of the form, or where the decoder stops: `error` says
// which, and `element->start` is then the carat that begins the element.
bool editElementAt(const uint8_t* form, size_t length, const EditHeader* header, size_t position,
                   EditElement* element, EditBodyError* error);

struct EditBody {
  uint32_t length;     // the bytes the body stands for, up to where the decoder stops
  EditBodyError error;
  size_t errorAt;      // the carat of the element the decoder stops at
  uint32_t line, column;  // of errorAt
};

void editReadBody(const uint8_t* form, size_t length, const EditHeader* header, EditBody* body);

// Decodes the body into `out` (up to `capacity` bytes; stops where the
// decoder stops).  Returns the number of bytes written.
size_t editDecode(const uint8_t* form, size_t length, const EditHeader* header, uint8_t* out,
                  size_t capacity);

// The element that stands for byte `offset` of the original; false past
// the end (or where the decoder stops before it).
bool editElementOfByte(const uint8_t* form, size_t length, const EditHeader* header,
                       uint32_t offset, EditElement* element);

// The byte of the original at `position` of the form: that of the element
// holding it, or of the next byte for a soft line break.  False in the
// header line and past the last byte.
bool editByteAtPosition(const uint8_t* form, size_t length, const EditHeader* header,
                        size_t position, uint32_t* offset);

// The line and column of a position.
void editLineColumn(const uint8_t* form, size_t length, size_t position, uint32_t* line,
                    uint32_t* column);

// --- The check (form.cpp): what the decoder makes of a form ---------------------

enum EditCheckAnswer : uint8_t {
  kEditCheckFits,        // the body stands for the recorded length
  kEditCheckShort,       // shorter than a header line
  kEditCheckVersion,     // a version other than 0000
  kEditCheckStops,       // the decoder stops inside the body (body.error)
  kEditCheckNoLength,    // the header line's length field is damaged
  kEditCheckMismatch,    // the body stands for another length
};

struct EditCheck {
  EditCheckAnswer answer;
  EditHeader header;
  EditBody body;
  int64_t difference;  // body.length - recorded (kEditCheckMismatch, kEditCheckFits)
};

// As the decoder compares them: the low 24 bits of the lengths.
void editCheck(const uint8_t* form, size_t length, EditCheck* check);

// A decoder that the caller lends the room for the runs it takes (the
// commands lend the core's bulk kernels, chosen as the decoder chooses
// them; the page lends none).  `in` begins an element, between elements:
// it decodes whole elements exactly as the decoder does, at most `room`
// bytes into `out`, and stops before an element that the `inLength` bytes
// do not hold whole, before a form it does not take and where `out` is
// full.  Sets `*taken` to the bytes of the form it took; returns the bytes
// it wrote.  Taking nothing is always right.
typedef size_t (*EditBulkDecoder)(void* context, const uint8_t* in, size_t inLength,
                                  uint8_t* out, size_t room, size_t* taken);

// editCheck and editDecode in one pass: `check` as editCheck gives it and,
// where the body is read (every answer but kEditCheckShort and
// kEditCheckVersion), its bytes up to where the decoder stops into `out`,
// at most `capacity` of them (the body's length counts on past it; the
// form's length less the header line is always enough).  `bulk` (with
// `context`) may be null.  Returns the bytes written.
size_t editCheckDecode(const uint8_t* form, size_t length, EditCheck* check, uint8_t* out,
                       size_t capacity, EditBulkDecoder bulk, void* context);

// --- Text and offsets as the commands take them (find.cpp) ---------------------

// "\xHH" is the byte HH, "\\" a backslash, every other byte itself.  False
// when nothing is given or `capacity` is too small.
bool editParseText(const uint8_t* given, size_t length, uint8_t* out, size_t capacity,
                   size_t* outLength);

// Decimal (4711), or hexadecimal (1267h, 0x1267); blanks around it allowed.
bool editParseOffset(const char* text, uint32_t* offset);

// --- Finding (find.cpp) -----------------------------------------------------------

struct EditMatch {
  uint32_t offset;  // of the first byte in the original
  size_t start;     // the position of its first element
  size_t end;       // the position after its last element
};

// The first place at or after `position` (between elements) where the bytes
// of `text` stand: across soft line breaks, and through escapes (a byte
// matches every element that decodes to it).  A match begins with an element.
bool editFind(const uint8_t* form, size_t length, const EditHeader* header, const uint8_t* text,
              size_t textLength, size_t position, EditMatch* match);

// The same from a place whose byte is known: `position` begins an element
// (or is the end) and the elements before it stand for `offset` bytes.
// The next place after a match m is found from m.start plus the size of
// its first element, with offset m.offset + 1, without reading the form
// from its start again.
bool editFindFrom(const uint8_t* form, size_t length, const EditHeader* header,
                  const uint8_t* text, size_t textLength, size_t position, uint32_t offset,
                  EditMatch* match);

// --- Strings and room (room.cpp), on the original's bytes -----------------------

// A string is a run of text bytes (TAB, CR, LF, 20h-7Eh but '$', 80h-FFh)
// ended by its terminator: a NUL, a '$', or a CR LF that no NUL or '$'
// follows (a CR LF before one is part of the string).  A string begins
// after a byte that is no text byte or after a CR LF.  The spare bytes
// after it are the NULs and blanks up to the next other byte, less the
// blanks after the last NUL where a string follows them (they begin that
// string).
enum EditTerminator : uint8_t { kEditNoTerminator, kEditNul, kEditDollar, kEditCrLf };

struct EditRoom {
  uint32_t start;   // the string's first byte
  uint32_t length;  // its bytes before the terminator
  uint32_t spare;   // 0 without a terminator
  EditTerminator terminator;
};

bool editIsTextByte(uint8_t b);

// The string holding byte `offset` (or ended by it: its terminator); false
// when there is none there.
bool editRoom(const uint8_t* original, uint32_t length, uint32_t offset, EditRoom* room);

struct EditString {
  uint32_t offset;
  uint32_t length;
};

// The next run at or after `from` of at least four bytes of 20h-7Eh or TAB,
// as `strings` finds them: maximal, the offset where the run starts.
bool editNextString(const uint8_t* original, uint32_t length, uint32_t from, EditString* found);

// --- Replacing (replace.cpp) --------------------------------------------------------

enum EditReplaceAnswer : uint8_t {
  kEditReplaced,
  kEditAlreadyThere,   // the new text is the old one: nothing changed
  kEditHoldsEnd,       // old holds its string's end and new ends otherwise: `needed` bytes wanted
  kEditNoRoom,         // new is `longer` bytes longer and only `spare` follow
  kEditNothingToDo,    // both texts empty
  kEditOutTooSmall,    // `capacity` cannot hold the new form
};

struct EditReplacement {
  EditReplaceAnswer answer;
  uint32_t offset;   // the place
  uint32_t blanks;   // blanks put before the string's end
  uint32_t nuls;     // NULs put after it
  uint32_t taken;    // spare bytes taken
  uint32_t spare;    // spare bytes there were
  uint32_t longer;   // kEditNoRoom
  uint32_t needed;   // kEditHoldsEnd
  uint32_t changed;  // bytes of the original from `offset` on that were rewritten
  size_t length;     // the new form's length in `out`
  size_t formStart, formEnd;  // the old form's run that was rewritten
  size_t newEnd;              // its end in the new form
};

// Replaces `old` at `place` (a match of editFind) by `replacement`, keeping
// the original's length: a shorter text is padded with blanks before the
// string's terminator (before its last CR LF, if it ends in one), or with
// `nuls` the terminator moves up and NULs follow it; a longer one takes
// spare bytes after the terminator.  `original` is the form's decoding
// (editDecode).  Changed bytes are written in the form's escapes (80h-FFh as
// escapes when the form writes them so), unchanged ones and soft line
// breaks as they were.  The new form goes into `out`.
void editReplace(const uint8_t* form, size_t length, const EditHeader* header,
                 const uint8_t* original, uint32_t originalLength, const EditMatch* place,
                 const uint8_t* old, size_t oldLength, const uint8_t* replacement,
                 size_t replacementLength, bool nuls, uint8_t* out, size_t capacity,
                 EditReplacement* result);

// --- Damage and repair (repair.cpp) ---------------------------------------------------

enum EditDamage : uint8_t {
  kEditByteOrderMark = 1,  // a UTF-8 byte order mark in front
  kEditUtf8 = 2,           // bytes 80h-FFh re-encoded as UTF-8
  kEditLineFeeds = 4,      // CR LF changed to LF
  kEditHeaderBlanks = 8,   // trailing blanks stripped from the header line
  kEditFinalLineEnd = 16,  // the last CR LF lost
};
const int kEditDamageKinds = 5;

enum EditEncoding : uint8_t { kEditFromNothing, kEditFromLatin1, kEditFromCp437 };

enum EditRepairAnswer : uint8_t {
  kEditRepairMade,         // `out` holds the repaired form, which passes the check
  kEditRepairNotNeeded,    // the form passes the check as it is
  kEditRepairUnknown,      // it fails, and no damage that is known shows
  kEditRepairRefused,      // damage shows, and `reason` says why it is not undone
  kEditRepairOutTooSmall,
};

enum EditRepairReason : uint8_t {
  kEditNoReason,
  kEditSomeLineEnds,       // `missing` of the `candidates` other line ends were CR LF
  kEditCheckCharacter,     // the header line's check character would not fit
  kEditStillFails,         // the repaired form would fail the check: `still`
  kEditEitherEncoding,     // Latin-1 and code page 437 would both give a form
};

struct EditRepair {
  EditRepairAnswer answer;
  uint8_t damage;          // EditDamage bits named
  EditEncoding from;       // for kEditUtf8
  EditRepairReason reason;
  uint32_t missing, candidates;
  uint32_t lines[kEditDamageKinds];  // the line where each kind shows (bit order), 0 for none
  EditCheck still;
  size_t length;           // of the repaired form in `out`
};

// The capacity `out` needs for editRepair of a form of `length` bytes.
size_t editRepairCapacity(size_t length);

// Names and undoes the damage, exactly that and nothing else; refuses where
// what was changed cannot be told, and never makes a form that fails the
// check.  Other LFs than those a carat's element shows were CR LF are
// restored as CR LF only when the recorded length says that all were.
void editRepair(const uint8_t* form, size_t length, uint8_t* out, size_t capacity,
                EditRepair* repair);

// --- Changes between two files (changes.cpp) -----------------------------------------

struct EditChange {
  uint32_t offset;  // the first byte that differs
  uint32_t length;  // bytes from there, up to the longer file's end at most
};

// The next run at or after `from` where `a` and `b` differ (a byte that
// only one of them has differs); runs fewer than `join` equal bytes apart
// are one.  False when they are equal from `from` on.
bool editNextChange(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength,
                    uint32_t from, uint32_t join, EditChange* change);

// Where two files of different lengths differ as one span: the bytes
// between their common start and their common end (`offset` in both,
// `aLength` bytes of a, `bLength` of b).  What an insertion or a deletion
// looks like, where editNextChange would show every byte after it.
struct EditSpan {
  uint32_t offset;
  uint32_t aLength, bLength;
};
void editChangedSpan(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength,
                     EditSpan* span);

}  // extern "C"

#endif
