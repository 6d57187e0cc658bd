// The editing rules (src/editing) in process: elements, the check, finding,
// the room of strings, replacing, the repair of editor damage and the runs
// where two files differ, on small forms made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/editing.h"

namespace {

using Bytes = std::string;

// The pointer borrows the string's storage, so it holds only while the string lives and stays
// unchanged. A literal, as in u("ab"), makes a temporary string that lasts until the call it is
// passed to has returned.
const uint8_t* u(const Bytes& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Writes the low `pairs` bytes of the value, the highest first, as two characters per byte, each
// 20h plus a half byte. The characters run from 20h to 2Fh and a zero digit is a blank: 8 in three
// pairs gives five blanks and "(", which is 28h.
std::string nibbles(uint32_t value, int pairs) {
  std::string out;
  for (int i = pairs - 1; i >= 0; --i) {
    const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
    out += static_cast<char>(0x20 + (b >> 4));
    out += static_cast<char>(0x20 + (b & 15));
  }
  return out;
}

// A header line for an original of `length` bytes.
Bytes header(uint32_t length, const char* specials = "^+#", char lineLength = 'H',
             uint16_t date = 0x18CF) {
  // These fields take 39 bytes: ten of signature and version, six length digits from position 10,
  // six zero digits, four date digits from position 22, four more digits, the three special
  // characters, the line length and the extension. Tests below that damage the header count on
  // these positions.
  Bytes h = "mirzel0000" + nibbles(length, 3) + nibbles(0, 3) + nibbles(date, 2) +
            nibbles(0x6000, 2) + specials + lineLength + "  EXE";
  // Pads to 72 bytes, here with 33 blanks, so that the check character falls at position 72 and
  // the body begins at position 75, after the CR LF.
  h += std::string(72 - h.size(), ' ');
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  // The sum of the 72 bytes is cut to seven bits, and bit 5 is set to keep it out of the control
  // codes. A sum ending in 45h gives 65h; one ending in 00h, 20h, 80h or A0h gives a blank.
  h += static_cast<char>(((sum % 256) & 0x7F) | 0x20);
  return h + "\r\n";
}

// The body as the encoder writes it with the default characters: control
// bytes up to 13, 1Ah, 1Bh and the carat escaped; with `extended`, 80h-FFh
// too; a soft line break after `width` bytes of a line, after a raw LF, and
// at the end.
Bytes body(const Bytes& original, bool extended = false, size_t width = 72) {
  Bytes out;
  size_t column = 0;
  for (unsigned char b : original) {
    Bytes e;
    if (b == '^') {
      // The carat has a form of its own, since adding 40h to 5Eh would leave the 7-bit range.
      e = "^2";
    } else if (b <= 13 || b == 0x1A || b == 0x1B) {
      // Adding 40h turns 00h into @, 0Dh into M, 1Ah into Z and 1Bh into [.
      e = std::string("^") + static_cast<char>(b + 0x40);
    } else if (b >= 0x80 && extended) {
      // The high bit is dropped and the second character tells how to restore it. 85h leaves 05h,
      // a control code, so 40h is added and it becomes ^#E; C1h leaves 41h, which is printable,
      // and becomes ^+A.
      const unsigned low = b & 0x7F;
      e = low < 0x20 ? std::string("^#") + static_cast<char>(low + 0x40)
                     : std::string("^+") + static_cast<char>(low);
    } else {
      e = std::string(1, static_cast<char>(b));
    }
    out += e;
    column += e.size();
    // The column counts bytes of the form, not of the original. An escape is not split, so a line
    // can pass the width by up to two bytes. The LF test looks at the original byte, so an LF
    // written as ^J ends the line too.
    if (column >= width || b == '\n') {
      out += "^\r\n";
      column = 0;
    }
  }
  // This break is added even when the loop has just written one, so a body whose last byte fills a
  // line ends in two breaks in a row.
  return out + "^\r\n";
}

// The recorded length is that of the original, before escapes and soft breaks make the body
// longer.
Bytes form(const Bytes& original, bool extended = false, size_t width = 72) {
  return header(static_cast<uint32_t>(original.size())) + body(original, extended, width);
}

// A header line whose check character is a blank: its date chosen so.
Bytes blankCheckHeader(uint32_t length) {
  // For length 31, the one used below, the header sums to 1Fh plus the date's four hex digits,
  // modulo 256. A blank then needs digits that add up to 1. Counting up from 18CFh, the first such
  // date is 0001h, so the search relies on the 16-bit date wrapping past FFFFh.
  for (uint16_t date = 0x18CF;; ++date) {
    const Bytes h = header(length, "^+#", 'H', date);
    if (h[72] == ' ') return h;
  }
}

Bytes decoded(const Bytes& f) {
  EditHeader h;
  editReadHeader(u(f), f.size(), &h);
  // No element decodes to more bytes than it takes in the form, so the form's size is room enough
  // for the original.
  std::vector<uint8_t> out(f.size() + 1);
  const size_t n = editDecode(u(f), f.size(), &h, out.data(), out.size());
  return Bytes(out.begin(), out.begin() + static_cast<long>(n));
}

TEST(EditingElements, EachEscapeStandsForItsByte) {
  // the 8 bytes of the format's example, encoded with +
  const Bytes f = header(8) + "A^@^M^J^Z^2^#E^+A^\r\n";
  // The length is given because the expected bytes hold a NUL, at which a plain literal would end
  // after "A".
  EXPECT_EQ(decoded(f), Bytes("A\0\r\n\x1A^\x85\xC1", 8));
  EditCheck check;
  editCheck(u(f), f.size(), &check);
  EXPECT_EQ(check.answer, kEditCheckFits);
  EXPECT_TRUE(check.header.checked);
  EXPECT_EQ(check.header.date, 0x18CF);
  EXPECT_STREQ(check.header.extension, "EXE");
  // the element of each byte and the byte of each position
  struct Row {
    // `offset` counts bytes of the original, `start` positions in the form. The body begins at 75
    // with "A"; five elements take it to ^2 at 84, and the three-byte escapes follow at 86 and 89.
    uint32_t offset;
    size_t start, size;
  } rows[] = {{0, 75, 1}, {1, 76, 2}, {5, 84, 2}, {6, 86, 3}, {7, 89, 3}};
  EditHeader h = check.header;
  for (const Row& r : rows) {
    EditElement e;
    ASSERT_TRUE(editElementOfByte(u(f), f.size(), &h, r.offset, &e)) << r.offset;
    EXPECT_EQ(e.start, r.start) << r.offset;
    EXPECT_EQ(e.size, r.size) << r.offset;
    for (size_t p = r.start; p < r.start + r.size; ++p) {
      // 99 is an offset that no row has, so a call that leaves it unset shows up. Every position
      // inside an element, not just its first, must lead to the same byte.
      uint32_t offset = 99;
      EXPECT_TRUE(editByteAtPosition(u(f), f.size(), &h, p, &offset));
      EXPECT_EQ(offset, r.offset) << "position " << p;
    }
  }
  EditElement e;
  // Offset 8 is one past the last of the eight bytes; only the closing soft break is left there,
  // and it stands for no byte.
  EXPECT_FALSE(editElementOfByte(u(f), f.size(), &h, 8, &e));
  uint32_t offset;
  // Position 10 lies in the header, among the length digits, so no byte of the original belongs to
  // it.
  EXPECT_FALSE(editByteAtPosition(u(f), f.size(), &h, 10, &offset));
}

TEST(EditingCheck, SaysWhereTheDecoderStopsAndByHowMuchTheLengthDiffers) {
  struct Row {
    Bytes body;
    // `recorded` goes into the header; `length` is what the decoder makes of the body, up to the
    // point where it stops. `difference` is decoded minus recorded, 4 - 3 = 1 for "abcd", and
    // stays 0 where the decoder stops early.
    uint32_t recorded;
    EditCheckAnswer answer;
    EditBodyError error;
    uint32_t length;
    int64_t difference;
    uint32_t line, column;
  } rows[] = {
      {"abc^\r\n", 3, kEditCheckFits, kEditBodyWhole, 3, 0, 0, 0},
      {"abcd^\r\n", 3, kEditCheckMismatch, kEditBodyWhole, 4, 1, 0, 0},
      {"ab^\r\n", 3, kEditCheckMismatch, kEditBodyWhole, 2, -1, 0, 0},
      {"ab\nc^!d", 3, kEditCheckStops, kEditUnknownForm, 4, 0, 2, 2},
      {"ab^", 3, kEditCheckStops, kEditMissingAfterCarat, 2, 0, 1, 3},
      {"ab^+", 3, kEditCheckStops, kEditMissingAfterPlus, 2, 0, 1, 3},
      {"ab^#", 3, kEditCheckStops, kEditMissingAfterHash, 2, 0, 1, 3},
      {"ab^\r", 3, kEditCheckStops, kEditMissingLineFeed, 2, 0, 1, 3},
      // the decoder compares the low 24 bits
      {"a^\r\n", 1 + (1u << 24) - (1u << 24), kEditCheckFits, kEditBodyWhole, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const Bytes f = header(r.recorded) + r.body;
    EditCheck c;
    editCheck(u(f), f.size(), &c);
    EXPECT_EQ(c.answer, r.answer) << r.body;
    EXPECT_EQ(c.body.error, r.error) << r.body;
    EXPECT_EQ(c.body.length, r.length) << r.body;
    EXPECT_EQ(c.difference, r.difference) << r.body;
    EXPECT_EQ(c.body.line, r.line + (r.line ? 1 : 0)) << r.body;
    EXPECT_EQ(c.body.column, r.column) << r.body;
  }
  EditCheck c;
  // 60 bytes end inside the header's padding, before the check character.
  const Bytes shortForm = header(3).substr(0, 60);
  editCheck(u(shortForm), shortForm.size(), &c);
  EXPECT_EQ(c.answer, kEditCheckShort);
  Bytes version = header(3) + "abc^\r\n";
  // Position 9 is the last of the four digits after "mirzel". The body still fits the recorded
  // length, so the answer must come from the header.
  version[9] = '1';
  editCheck(u(version), version.size(), &c);
  EXPECT_EQ(c.answer, kEditCheckVersion);
  Bytes damaged = header(3) + "abc^\r\n";
  // Position 12 is one of the six length digits, and "x" is 78h, outside the digits' range of 20h
  // to 2Fh.
  damaged[12] = 'x';
  editCheck(u(damaged), damaged.size(), &c);
  EXPECT_EQ(c.answer, kEditCheckNoLength);
}

TEST(EditingText, TakesBytesAndOffsetsAsTheCommandsDo) {
  // \x takes exactly two hex digits, of either case: in a\x00b the last b stays text although it
  // is a hex digit too. An escape that is not complete, such as \x4 or a lone backslash, stands
  // for its own characters. Empty text is refused.
  struct Row {
    Bytes given, bytes;
    bool ok;
  } texts[] = {{"Press", "Press", true},      {"a\\x00b", Bytes("a\0b", 3), true},
               {"\\xc1\\XFF", "\xC1\xFF", true}, {"back\\\\slash", "back\\slash", true},
               {"\\x4", "\\x4", true},        {"lone\\", "lone\\", true},
               {"", "", false}};
  for (const Row& r : texts) {
    uint8_t out[64];
    size_t n = 0;
    EXPECT_EQ(editParseText(u(r.given), r.given.size(), out, sizeof out, &n), r.ok) << r.given;
    if (r.ok) {
      EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), n), r.bytes) << r.given;
    }
  }
  // A number is decimal unless 0x comes before it or h after it, so 12a is refused rather than
  // read as hex. Blanks around it are ignored, a mark without digits is no number, and 99999999999
  // does not fit in 32 bits.
  struct Offset {
    const char* text;
    bool ok;
    uint32_t value;
  } offsets[] = {{"4711", true, 4711},   {"1267h", true, 0x1267}, {"0x1267", true, 0x1267},
                 {" 12AFH ", true, 0x12AF}, {"0X1f", true, 0x1F},  {"12a", false, 0},
                 {"h", false, 0},         {"", false, 0},          {"0x", false, 0},
                 {"99999999999", false, 0}};
  for (const Offset& o : offsets) {
    uint32_t value = 0;
    EXPECT_EQ(editParseOffset(o.text, &value), o.ok) << o.text;
    if (o.ok) {
      EXPECT_EQ(value, o.value) << o.text;
    }
  }
}

TEST(EditingFind, FindsAcrossSoftBreaksAndThroughEscapesFromAnElementOn) {
  // The header records length 0 though the body holds 17 bytes: finding does not depend on the
  // recorded length. H stands at position 76; the soft break takes 79 to 81, so the second l of
  // "Hello" is at 82.
  const Bytes f = header(0) + "xHel^\r\nlo ^+A^#A B^MC^2D^+^2" + "^\r\n";
  EditHeader h;
  editReadHeader(u(f), f.size(), &h);
  struct Row {
    Bytes text;
    bool found;
    uint32_t offset;
    size_t start;
  } rows[] = {
      {"Hello", true, 1, 76},
      {"\xC1\x81", true, 7, 85},          // ^+A^#A
      {"\xC1 \x81", false, 0, 0},         // no blank between them
      {"A", false, 0, 0},                 // the A of ^+A and ^#A begins no element
      {"B\rC", true, 10, 92},
      {"^D", true, 13, 96},
      {"\xDE", true, 15, 99},             // ^+^ : the carat as m
      {"lo", true, 4, 82},
  };
  for (const Row& r : rows) {
    EditMatch m;
    const bool found = editFind(u(f), f.size(), &h, u(r.text), r.text.size(), kEditHeaderSize, &m);
    EXPECT_EQ(found, r.found) << r.text;
    if (found && r.found) {
      EXPECT_EQ(m.offset, r.offset) << r.text;
      EXPECT_EQ(m.start, r.start) << r.text;
    }
  }
  // from a later position on, the next place
  const Bytes g = header(0) + "abab^\r\nab^\r\n";
  editReadHeader(u(g), g.size(), &h);
  std::vector<uint32_t> offsets;
  EditMatch m;
  // The search resumes one position after the start of the last match, not after its end. The
  // matches start at positions 75, 77 and 82, the last one behind a soft break, which adds nothing
  // to the offsets 0, 2 and 4.
  for (size_t at = kEditHeaderSize; editFind(u(g), g.size(), &h, u("ab"), 2, at, &m); at = m.start + 1) {
    offsets.push_back(m.offset);
  }
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2, 4}));
}

TEST(EditingRoom, MeasuresStringsAndTheSpareBytesAfterThem) {
  // `at` is the cursor's offset in the original. `spare` leaves out the terminator itself: in the
  // first row the string fills 1 to 13, the NUL at 14 ends it, and the NULs at 15 and 16 are the
  // two spare bytes.
  struct Row {
    Bytes original;
    uint32_t at;
    bool ok;
    uint32_t start, length, spare;
    EditTerminator terminator;
  } rows[] = {
      {Bytes("\x01Press any key\0\0\0\x05", 18), 3, true, 1, 13, 2, kEditNul},
      // blanks after the last NUL that a string follows are that string's
      {Bytes("\x01Hello\0\0  World\0", 16), 2, true, 1, 5, 1, kEditNul},
      {Bytes("\x01Hello\0\0  \x01", 11), 2, true, 1, 5, 3, kEditNul},
      {"\x01" "Done$  \x02", 3, true, 1, 4, 2, kEditDollar},
      // a CR LF before a NUL or a $ is part of the string
      {Bytes("\x01Line\r\n\0 \x02", 9), 1, true, 1, 6, 1, kEditNul},
      {Bytes("\x01Line\r\nNext\0", 12), 8, true, 7, 4, 0, kEditNul},
      {Bytes("\x01Line\r\nNext\0", 12), 2, true, 1, 4, 0, kEditCrLf},
      // the terminator under the cursor belongs to the string before it
      {Bytes("\x01Hi!\0\0\x02", 7), 4, true, 1, 3, 1, kEditNul},
      {Bytes("\x01Hi!\x02", 5), 4, false, 0, 0, 0, kEditNoTerminator},
      {Bytes("\x01Hi!\x02", 5), 2, true, 1, 3, 0, kEditNoTerminator},
      {Bytes("\x01\xE9t\xE9\0", 5), 1, true, 1, 3, 0, kEditNul},
      {Bytes("\x01Hi", 3), 9, false, 0, 0, 0, kEditNoTerminator},
      {Bytes("Tail\0  ", 7), 0, true, 0, 4, 2, kEditNul},
  };
  for (const Row& r : rows) {
    EditRoom room;
    const bool ok = editRoom(u(r.original), static_cast<uint32_t>(r.original.size()), r.at, &room);
    EXPECT_EQ(ok, r.ok) << r.original << " at " << r.at;
    // A refused place has no string, so its measures are not compared.
    if (!ok || !r.ok) continue;
    EXPECT_EQ(room.start, r.start) << r.original << " at " << r.at;
    EXPECT_EQ(room.length, r.length) << r.original << " at " << r.at;
    EXPECT_EQ(room.spare, r.spare) << r.original << " at " << r.at;
    EXPECT_EQ(room.terminator, r.terminator) << r.original << " at " << r.at;
  }
}

TEST(EditingStrings, FindsTheRunsThatStringsFinds) {
  // A run needs at least four characters, so "abc" is passed over. Blanks and tabs count as text,
  // 7Fh and E9h end a run, and so does the end of the file. The literal is split after \x7F
  // because the digits of 12345 would otherwise be read as part of the hex escape.
  const Bytes original("abc\0abcd\x01\tx y\x7F" "12345\xE9" "zzzz", 24);
  std::vector<std::pair<uint32_t, uint32_t>> found;
  EditString s;
  for (uint32_t from = 0; editNextString(u(original), 24, from, &s); from = s.offset + s.length) {
    found.push_back({s.offset, s.length});
  }
  EXPECT_EQ(found, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {9, 4}, {14, 5}, {20, 4}}));
  // a run that began before the start is not one from there
  ASSERT_TRUE(editNextString(u(original), 24, 6, &s));
  // Offset 6 lies inside "abcd", which began at 4; its remaining "cd" is not reported, and the run
  // at 9 comes next.
  EXPECT_EQ(s.offset, 9u);
}

struct Replaced {
  EditReplacement r;
  Bytes form;
};

// Replaces the first place where `old` is found in the form. The original is decoded afresh
// because the replacement needs it next to the form, to measure the string around the match.
Replaced replace(const Bytes& f, const Bytes& old, const Bytes& now, bool nuls = false) {
  Replaced out;
  EditHeader h;
  editReadHeader(u(f), f.size(), &h);
  const Bytes original = decoded(f);
  EditMatch m;
  // An ASSERT cannot stand here, because it returns without a value and this function returns one.
  EXPECT_TRUE(editFind(u(f), f.size(), &h, u(old), old.size(), kEditHeaderSize, &m)) << old;
  // The longest escape takes three bytes, so each new byte gets three, with 16 more to spare.
  std::vector<uint8_t> buffer(f.size() + 3 * now.size() + 16);
  editReplace(u(f), f.size(), &h, u(original), static_cast<uint32_t>(original.size()), &m, u(old),
              old.size(), u(now), now.size(), nuls, buffer.data(), buffer.size(), &out.r);
  out.form = Bytes(buffer.begin(), buffer.begin() + static_cast<long>(out.r.length));
  return out;
}

TEST(EditingReplace, KeepsTheOriginalsLength) {
  // The 33 bytes include the literal's own closing NUL, so the original ends in C1h 00h. The first
  // string has 13 bytes and two spare ones: a text of 15 fits and leaves one NUL, and a text of 16
  // does not.
  const Bytes original("\x01Press any key\0\0\0\x05Line one\r\n$  \xC1", 33);
  // With lines of 10 bytes the first break falls after "^APress an", so that "any" is split and
  // its replacement has to work across a soft break.
  const Bytes f = form(original, true, 10);
  struct Row {
    Bytes old, now;
    bool nuls;
    EditReplaceAnswer answer;
    Bytes result;  // the original afterwards
  } rows[] = {
      {"Press", "Hit", false, kEditReplaced,
       Bytes("\x01Hit any key  \0\0\0\x05Line one\r\n$  \xC1", 33)},
      {"Press", "Hit", true, kEditReplaced,
       Bytes("\x01Hit any key\0\0\0\0\0\x05Line one\r\n$  \xC1", 33)},
      {"Press any key", "Press the key!!", false, kEditReplaced,
       Bytes("\x01Press the key!!\0\x05Line one\r\n$  \xC1", 33)},
      {"Press any key", "Press the keys!!", false, kEditNoRoom, original},
      // blanks before the string's last CR LF
      {"one", "1", false, kEditReplaced, Bytes("\x01Press any key\0\0\0\x05Line 1  \r\n$  \xC1", 33)},
      // the blanks go before the end that old and new share
      {"one\r\n$", "1\r\n$", false, kEditReplaced,
       Bytes("\x01Press any key\0\0\0\x05Line 1\r\n  $  \xC1", 33)},
      {"one\r\n$", "1", false, kEditHoldsEnd, original},
      {"Press", "Press", false, kEditAlreadyThere, original},
      // escapes where the form writes them: a control byte, 80h-FFh
      {"any", "\x01\xE9\x82", false, kEditReplaced,
       Bytes("\x01Press \x01\xE9\x82 key\0\0\0\x05Line one\r\n$  \xC1", 33)},
  };
  for (const Row& r : rows) {
    const Replaced got = replace(f, r.old, r.now, r.nuls);
    EXPECT_EQ(got.r.answer, r.answer) << r.old << " -> " << r.now;
    // The rest needs a new form, which a refused replacement does not give.
    if (r.answer != kEditReplaced || got.r.answer != kEditReplaced) continue;
    EXPECT_EQ(decoded(got.form), r.result) << r.old << " -> " << r.now;
    EditCheck c;
    editCheck(u(got.form), got.form.size(), &c);
    EXPECT_EQ(c.answer, kEditCheckFits) << r.old;
    // only the bytes of the change are written anew
    EXPECT_EQ(got.form.substr(0, got.r.formStart), f.substr(0, got.r.formStart));
    // `formEnd` counts in the old form and `newEnd` in the new one. The two can differ, since
    // escapes and dropped soft breaks change the size of the form even though the original keeps
    // its length.
    EXPECT_EQ(got.form.substr(got.r.newEnd), f.substr(got.r.formEnd));
  }
  const Replaced escaped = replace(f, "any", "\x01\xE9\x82");
  EXPECT_NE(escaped.form.find("^A"), std::string::npos);
  EXPECT_NE(escaped.form.find("^+i"), std::string::npos);
  EXPECT_NE(escaped.form.find("^#B"), std::string::npos);
  // The 13 bytes of the string and these two make 15, one short of the new text's 16.
  EXPECT_EQ(replace(f, "Press any key", "Press the keys!!").r.spare, 2u);
  // The old text takes in the CR LF and the $ that end the string, and 6 is its length: three
  // letters, CR, LF and $.
  EXPECT_EQ(replace(f, "one\r\n$", "1").r.needed, 6u);
}

TEST(EditingReplace, WritesHighBytesRawInAFormThatKeepsThemRaw) {
  const Bytes original("\x01" "caf\xE9 ok\0\0", 10);
  // Here E9h stands raw in the body, so the new E8h must be written raw as well, not as ^+h.
  const Bytes f = form(original, false);
  const Replaced got = replace(f, "ok", "\xE8!");
  ASSERT_EQ(got.r.answer, kEditReplaced);
  EXPECT_NE(got.form.find("caf\xE9 \xE8!"), std::string::npos);
}

// Editors' damage: each made as the editor makes it, then named and undone.
Bytes lineFeeds(Bytes s) {
  Bytes out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays, as does one at the very end.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

Bytes utf8FromLatin1(const Bytes& s) {
  Bytes out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Values from 80h to FFh take two bytes, the first of them C2h or C3h: E9h becomes C3h A9h.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Repaired {
  EditRepair repair;
  Bytes form;
};

Repaired repair(const Bytes& f) {
  Repaired out;
  std::vector<uint8_t> buffer(editRepairCapacity(f.size()));
  editRepair(u(f), f.size(), buffer.data(), buffer.size(), &out.repair);
  out.form = Bytes(buffer.begin(), buffer.begin() + static_cast<long>(out.repair.length));
  return out;
}

TEST(EditingRepair, UndoesWhatEditorsDoAndNothingElse) {
  // C0h settles the encoding. Read as Latin-1 it is a letter that code page 437 does not have, so
  // the UTF-8 rows can be traced back to Latin-1 alone.
  const Bytes original("\x01Press any key\0\0\x05Line\n\x7F ^ end\xC0\xE9", 31);
  // The check character must be a blank here, since an editor that trims trailing blanks would
  // stop at any other character and leave the header whole.
  const Bytes f = blankCheckHeader(31) + body(original, false, 12);
  Bytes stripped = f;
  // The header's fields end at position 38, so 34 bytes go: 33 blanks of padding and the check
  // character at 72. The CR LF stays.
  stripped.erase(39, 72 - 39 + 1);  // the blanks up to the check character, it included
  struct Row {
    const char* what;
    Bytes damaged;
    EditRepairAnswer answer;
    // A set of flags, one bit for each kind of damage, so that a form damaged in several ways
    // names them together.
    uint8_t damage;
    EditEncoding from;
  } rows[] = {
      {"sound", f, kEditRepairNotNeeded, 0, kEditFromNothing},
      {"dos2unix", lineFeeds(f), kEditRepairMade, kEditLineFeeds, kEditFromNothing},
      {"a byte order mark", "\xEF\xBB\xBF" + f, kEditRepairMade, kEditByteOrderMark, kEditFromNothing},
      {"the last CR LF", f.substr(0, f.size() - 2), kEditRepairMade, kEditFinalLineEnd, kEditFromNothing},
      {"the last LF", f.substr(0, f.size() - 1), kEditRepairMade, kEditFinalLineEnd, kEditFromNothing},
      {"Latin-1 read, UTF-8 written", utf8FromLatin1(f), kEditRepairMade, kEditUtf8, kEditFromLatin1},
      {"Notepad", "\xEF\xBB\xBF" + utf8FromLatin1(f), kEditRepairMade,
       kEditByteOrderMark | kEditUtf8, kEditFromLatin1},
      {"nano without -N", lineFeeds(f).substr(0, lineFeeds(f).size()), kEditRepairMade, kEditLineFeeds,
       kEditFromNothing},
      {"trailing blanks", stripped, kEditRepairMade, kEditHeaderBlanks, kEditFromNothing},
      {"all of them", lineFeeds(stripped).substr(0, lineFeeds(stripped).size() - 1), kEditRepairMade,
       kEditLineFeeds | kEditHeaderBlanks | kEditFinalLineEnd, kEditFromNothing},
  };
  for (const Row& r : rows) {
    const Repaired got = repair(r.damaged);
    EXPECT_EQ(got.repair.answer, r.answer) << r.what;
    EXPECT_EQ(got.repair.damage, r.damage) << r.what;
    if (r.answer == kEditRepairMade) {
      // The repaired form must match the sound one byte for byte; decoding to the same original
      // would not be enough.
      EXPECT_EQ(got.form, f) << r.what;
      EXPECT_EQ(got.repair.from, r.from) << r.what;
    }
  }
  EXPECT_EQ(repair(lineFeeds(f)).repair.lines[2], 1u);
}

TEST(EditingRepair, RefusesWhereWhatWasChangedCannotBeTold) {
  // raw CR LF and LF data bytes (control limit 0): which LFs were CR LF?
  const Bytes original("one\r\ntwo\nthree\r\n", 16);
  const Bytes f = header(16) + "one\r\n^\r\ntwo\n^\r\nthree\r\n^\r\n^\r\n";
  EditCheck c;
  editCheck(u(f), f.size(), &c);
  ASSERT_EQ(c.answer, kEditCheckFits);
  // Taking out the CRs removes two from the data as well, so the body decodes to 14 bytes and the
  // header says 16. Two CRs are missing at three data LFs, which leaves three possible answers,
  // hence the refusal. The LFs after a carat are soft breaks and do not count as candidates.
  Repaired got = repair(lineFeeds(f));
  EXPECT_EQ(got.repair.answer, kEditRepairRefused);
  EXPECT_EQ(got.repair.reason, kEditSomeLineEnds);
  EXPECT_EQ(got.repair.missing, 2u);
  EXPECT_EQ(got.repair.candidates, 3u);
  // all of them were: restored
  const Bytes all = header(10) + "one\r\n^\r\ntwo\r\n^\r\n^\r\n";
  // Here the data has two LFs and lacks two CRs, so there is just one way to put them back.
  got = repair(lineFeeds(all));
  EXPECT_EQ(got.repair.answer, kEditRepairMade);
  EXPECT_EQ(got.form, all);
  // Latin-1 and code page 437 alike give a form of the right length
  const Bytes high = form(Bytes("caf\xE9!", 5));
  // The letter behind E9h is in both character sets, as E9h in Latin-1 and 82h in code page 437.
  // Either gives one byte and so the right length, and nothing else in the form decides between
  // them.
  got = repair(utf8FromLatin1(high));
  EXPECT_EQ(got.repair.answer, kEditRepairRefused);
  EXPECT_EQ(got.repair.reason, kEditEitherEncoding);
  // a form that fails for another reason: nothing known
  Bytes typo = form(Bytes("Hello", 5));
  // "Hello" fills positions 75 to 79, so the unknown escape ^! lands just before the closing soft
  // break.
  typo.insert(80, "^!");
  EXPECT_EQ(repair(typo).repair.answer, kEditRepairUnknown);
  // The extra x makes the body decode to 6 bytes against a recorded 5, which none of the known
  // kinds of damage explains.
  const Bytes longer = form(Bytes("Hello", 5)).insert(78, "x");
  EXPECT_EQ(repair(longer).repair.answer, kEditRepairUnknown);
}

TEST(EditingChanges, GivesTheRunsWhereTwoFilesDiffer) {
  struct Row {
    Bytes a, b;
    // Runs are joined when fewer than `join` equal bytes lie between them. Two equal bytes, c and
    // d, separate the changes at 1 and 4: with 3 they become one run of four bytes, with 2 they
    // stay apart.
    uint32_t join;
    std::vector<std::pair<uint32_t, uint32_t>> runs;
  } rows[] = {
      {"same", "same", 0, {}},
      {"abcdef", "aXcdYf", 0, {{1, 1}, {4, 1}}},
      {"abcdef", "aXcdYf", 3, {{1, 4}}},
      {"abcdef", "aXcdYf", 2, {{1, 1}, {4, 1}}},
      {"abc", "abcde", 0, {{3, 2}}},
      {"abcde", "ab", 0, {{2, 3}}},
      {"", "x", 0, {{0, 1}}},
  };
  for (const Row& r : rows) {
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    EditChange c;
    // Bytes are compared at equal offsets, and what one file has beyond the other's end counts as
    // different. Each search starts where the last run ended, so no run is given twice.
    for (uint32_t from = 0; editNextChange(u(r.a), static_cast<uint32_t>(r.a.size()), u(r.b),
                                           static_cast<uint32_t>(r.b.size()), from, r.join, &c);
         from = c.offset + c.length) {
      runs.push_back({c.offset, c.length});
    }
    EXPECT_EQ(runs, r.runs) << r.a << " / " << r.b << " join " << r.join;
  }
}

// Files of different lengths: one span between the equal start and end.
TEST(EditingChanges, GivesTheSpanOfAnInsertionOrDeletion) {
  // The equal start is taken first and the equal end only from what is left, so the two never
  // overlap: "aaaa" and "aaaaaa" share a start of 4, which leaves 0 and 2 bytes. For equal files
  // the offset is their length and both spans are empty.
  struct Row {
    Bytes a, b;
    uint32_t offset, aLength, bLength;
  } rows[] = {
      {"Press any key", "Press any keys", 13, 0, 1},
      {"Press any key", "Pres any key", 4, 1, 0},   // "ss" to "s": the first s is kept
      {"aaaa", "aaaaaa", 4, 0, 2},
      {"abcdef", "abXYZef", 2, 2, 3},
      {"", "new", 0, 0, 3},
      {"same", "same", 4, 0, 0},
  };
  for (const Row& r : rows) {
    EditSpan span;
    editChangedSpan(u(r.a), static_cast<uint32_t>(r.a.size()), u(r.b), static_cast<uint32_t>(r.b.size()),
                    &span);
    EXPECT_EQ(span.offset, r.offset) << r.a << " / " << r.b;
    EXPECT_EQ(span.aLength, r.aLength) << r.a << " / " << r.b;
    EXPECT_EQ(span.bLength, r.bLength) << r.a << " / " << r.b;
  }
}

}  // namespace
