// A text form decoded in memory as the commands and the page decode it: the
// editing room's one pass (editCheckDecode, with no decoder lent and with
// each of the decoder's kernels lent as the commands lend it) against a
// plain walk of editElementAt, one element after another, and against the
// decoder itself run on the same form.  Random originals encoded by the
// program under every setting, whole and damaged (cut short, an unknown
// escape, a stray carat character): the bytes, the length, where the
// decoder stops, its error and the line and column of that place must be
// the same.  The room's other fast readers (an element's byte, a
// position's byte, finding, line and column) against the same walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "commands/form_bulk.h"
#include "editing/editing.h"
#include "kernels/kernels.h"
#include "platform/memory/memory_host.h"
#include "textform/textform_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a walk of editElementAt from the body's start says.
struct Walk {
  Bytes bytes;
  EditBodyError error = kEditBodyWhole;
  size_t stop = 0;                 // where it stops, or the end
  std::vector<size_t> starts;      // the element of each byte
  std::vector<size_t> byteAt;      // for each position from 75 on: its byte, or SIZE_MAX
};

Walk walk(const Bytes& form) {
  Walk w;
  EditHeader h;
  editReadHeader(form.data(), form.size(), &h);
  w.byteAt.assign(form.size(), SIZE_MAX);
  size_t at = kEditHeaderSize;
  EditElement e;
  EditBodyError error;
  while (editElementAt(form.data(), form.size(), &h, at, &e, &error)) {
    if (e.byte >= 0) {
      w.starts.push_back(at);
      for (size_t p = at; p < at + e.size; ++p) w.byteAt[p] = w.bytes.size();
      w.bytes.push_back(static_cast<uint8_t>(e.byte));
    }
    at += e.size;
  }
  // a soft line break's positions belong to the byte after it
  for (size_t p = form.size(); p-- > kEditHeaderSize;) {
    if (p < at && w.byteAt[p] == SIZE_MAX && p + 1 < form.size()) w.byteAt[p] = w.byteAt[p + 1];
  }
  w.error = error;
  w.stop = at;
  return w;
}

void lineColumn(const Bytes& form, size_t position, uint32_t& line, uint32_t& column) {
  line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < position; ++i) {
    if (form[i] == '\n') ++line, lineStart = i + 1;
  }
  column = static_cast<uint32_t>(position - lineStart + 1);
}

// The form that the program makes of `data` under the options of `tail`.
Bytes encode(const Bytes& data, const std::string& tail) {
  memory_host::clear();
  memory_host::addFile("IN.BIN", data, 0x18CF, 0x63C0);
  memory_host::setKeys({});
  const std::string t = " FIN.BIN" + tail + "\r";
  memory_host::setCommandTail(reinterpret_cast<const uint8_t*>(t.c_str()));
  const int code = memory_host::run().exitCode;
  EXPECT_EQ(code, 0) << tail << memory_host::screen();
  const memory_host::File* made = memory_host::findFile("IN.FFF");
  return made != nullptr ? made->bytes : Bytes();
}

// The decoder's exit code and what it made, with no length check.
struct Decoded {
  int exitCode;
  Bytes bytes;
  std::string screen;
};

Decoded decodeByTheProgram(const Bytes& form) {
  memory_host::clear();
  memory_host::addFile("IN.FFF", form, 0x18CF, 0x63C0);
  memory_host::setKeys({});
  static const uint8_t kTail[] = " FIN.FFF --\r";
  memory_host::setCommandTail(kTail);
  Decoded d;
  d.exitCode = memory_host::run().exitCode;
  d.screen = memory_host::screen();
  if (const memory_host::File* made = memory_host::findFile("IN.BIN")) d.bytes = made->bytes;
  return d;
}

const char* messageOf(EditBodyError error) {
  switch (error) {
    case kEditUnknownForm: return kUnknownCodeMessage;
    case kEditMissingAfterCarat: return kMissingAfterCaratMessage;
    case kEditMissingAfterPlus: return kMissingAfterPlusMessage;
    case kEditMissingAfterHash: return kMissingAfterHashMessage;
    case kEditMissingLineFeed: return kMissingLineFeedMessage;
    case kEditBodyWhole: break;
  }
  return "";
}

std::vector<Kernel> kernelsHere() {
  std::vector<Kernel> here;
  for (int k = 0; k < kernelCount(); ++k) {
    if (kernelRuns(static_cast<Kernel>(k))) here.push_back(static_cast<Kernel>(k));
  }
  return here;
}

// Every reader of the room against the walk, and the decoder against both.
void expectAsTheWalk(const Bytes& form, const std::string& what) {
  const Walk w = walk(form);
  uint32_t line = 0, column = 0;
  if (w.error != kEditBodyWhole) lineColumn(form, w.stop, line, column);
  EditHeader h;
  editReadHeader(form.data(), form.size(), &h);

  // the one pass, with no decoder lent and with each kernel the commands lend
  const size_t capacity = form.size() - kEditHeaderSize;
  std::vector<Kernel> lenders = kernelsHere();
  for (int lent = -1; lent < static_cast<int>(lenders.size()); ++lent) {
    const std::string who = what + (lent < 0 ? ", nothing lent" : std::string(", kernel ") +
                                                                  kernelName(lenders[lent]));
    Bytes out(capacity + 8, 0xA5);
    EditCheck c;
    size_t made;
    if (lent < 0) {
      made = editCheckDecode(form.data(), form.size(), &c, out.data(), capacity, nullptr, nullptr);
    } else {
      forceKernel(lenders[lent]);
      made = commands::checkAndDecode(form.data(), form.size(), &c, out.data(), capacity);
      unforceKernel();
    }
    ASSERT_EQ(made, w.bytes.size()) << who;
    ASSERT_TRUE(std::equal(w.bytes.begin(), w.bytes.end(), out.begin())) << who;
    ASSERT_EQ(out[capacity], 0xA5) << who << ": written past the capacity";
    ASSERT_EQ(c.body.length, w.bytes.size()) << who;
    ASSERT_EQ(c.body.error, w.error) << who;
    if (w.error != kEditBodyWhole) {
      ASSERT_EQ(c.answer, kEditCheckStops) << who;
      ASSERT_EQ(c.body.errorAt, w.stop) << who;
      ASSERT_EQ(c.body.line, line) << who;
      ASSERT_EQ(c.body.column, column) << who;
    } else {
      ASSERT_EQ(c.answer, (w.bytes.size() & 0xFFFFFF) == h.recorded ? kEditCheckFits
                                                                    : kEditCheckMismatch)
          << who;
    }
    // a capacity smaller than the body: the first bytes, the length still whole
    const size_t part = w.bytes.size() / 3;
    Bytes some(part + 8, 0xA5);
    EditCheck d;
    ASSERT_EQ(editCheckDecode(form.data(), form.size(), &d, some.data(), part, nullptr, nullptr),
              part) << who;
    ASSERT_TRUE(std::equal(some.begin(), some.begin() + part, w.bytes.begin())) << who;
    ASSERT_EQ(some[part], 0xA5) << who;
    ASSERT_EQ(d.body.length, c.body.length) << who;
  }

  // editCheck, editReadBody and editDecode say the same
  EditCheck c;
  editCheck(form.data(), form.size(), &c);
  EXPECT_EQ(c.body.length, w.bytes.size()) << what;
  EXPECT_EQ(c.body.error, w.error) << what;
  EditBody body;
  editReadBody(form.data(), form.size(), &h, &body);
  EXPECT_EQ(body.errorAt, c.body.errorAt) << what;
  EXPECT_EQ(body.line, c.body.line) << what;
  Bytes out(w.bytes.size() + 1);
  EXPECT_EQ(editDecode(form.data(), form.size(), &h, out.data(), out.size()), w.bytes.size());
  EXPECT_TRUE(std::equal(w.bytes.begin(), w.bytes.end(), out.begin())) << what;

  // an element's byte, a position's byte, line and column, at places
  // spread over the form
  std::mt19937 random(static_cast<uint32_t>(form.size()));
  for (int k = 0; k < 40 && !w.bytes.empty(); ++k) {
    const uint32_t offset = k == 0 ? 0 : k == 1 ? static_cast<uint32_t>(w.bytes.size() - 1)
                                               : random() % w.bytes.size();
    EditElement e;
    ASSERT_TRUE(editElementOfByte(form.data(), form.size(), &h, offset, &e)) << what;
    ASSERT_EQ(e.start, w.starts[offset]) << what << ", byte " << offset;
    const size_t position = kEditHeaderSize + random() % (w.stop - kEditHeaderSize);
    uint32_t byte = 0;
    const bool there = editByteAtPosition(form.data(), form.size(), &h, position, &byte);
    ASSERT_EQ(there, w.byteAt[position] != SIZE_MAX) << what << ", position " << position;
    if (there) {
      ASSERT_EQ(byte, w.byteAt[position]) << what << ", position " << position;
    }
    uint32_t l1, c1, l2, c2;
    editLineColumn(form.data(), form.size(), position, &l1, &c1);
    lineColumn(form, position, l2, c2);
    ASSERT_EQ(l1, l2) << what;
    ASSERT_EQ(c1, c2) << what;
  }
  EditElement e;
  EXPECT_FALSE(editElementOfByte(form.data(), form.size(), &h, static_cast<uint32_t>(w.bytes.size()), &e));

  // finding: bytes of the original, the first place they stand from a place
  for (int k = 0; k < 12 && w.bytes.size() > 8; ++k) {
    const size_t from = random() % (w.bytes.size() - 4);
    const size_t length = 1 + random() % 4;
    const Bytes text(w.bytes.begin() + static_cast<long>(from),
                     w.bytes.begin() + static_cast<long>(from + length));
    const size_t after = random() % (from + 1);
    const size_t expected = static_cast<size_t>(
        std::search(w.bytes.begin() + static_cast<long>(after), w.bytes.end(), text.begin(), text.end()) -
        w.bytes.begin());
    EditMatch m;
    ASSERT_TRUE(editFind(form.data(), form.size(), &h, text.data(), text.size(), w.starts[after], &m))
        << what;
    ASSERT_EQ(m.offset, expected) << what;
    ASSERT_EQ(m.start, w.starts[expected]) << what;
    ASSERT_TRUE(editFindFrom(form.data(), form.size(), &h, text.data(), text.size(), w.starts[after],
                             static_cast<uint32_t>(after), &m)) << what;
    ASSERT_EQ(m.offset, expected) << what;
  }

  // the decoder itself
  const Decoded d = decodeByTheProgram(form);
  if (w.error == kEditBodyWhole) {
    ASSERT_EQ(d.exitCode, 0) << what << d.screen;
    ASSERT_EQ(d.bytes, w.bytes) << what;
  } else {
    ASSERT_EQ(d.exitCode, 1) << what;
    ASSERT_TRUE(memory_host::screenEndsWith(messageOf(w.error))) << what << d.screen;
  }
}

// Originals that the encoder writes every kind of element for: random bytes,
// zero-filled areas, text with CR LF, high bytes, the escape characters.
Bytes original(std::mt19937& random, size_t size) {
  Bytes data;
  while (data.size() < size) {
    const size_t run = 1 + random() % 300;
    const int kind = static_cast<int>(random() % 6);
    for (size_t i = 0; i < run && data.size() < size; ++i) {
      switch (kind) {
        case 0: data.push_back(static_cast<uint8_t>(random())); break;
        case 1: data.push_back(0); break;
        case 2: data.push_back(static_cast<uint8_t>("Usage: mirzel FILE\r\n^+#~!$"[random() % 26])); break;
        case 3: data.push_back(static_cast<uint8_t>(0x80 + random() % 128)); break;
        case 4: data.push_back(static_cast<uint8_t>(random() % 32)); break;
        default: data.push_back(static_cast<uint8_t>(' ' + random() % 95)); break;
      }
    }
  }
  return data;
}

// Options of the encoder: the control codes it escapes (^^N), the extended
// codes (+, ++N), the hash form, other escape characters, line lengths.
const char* const kSettings[] = {
    "",           " ^^31",        " ^^0",   " +",    " + ^^31 L35", " ++250 L0",
    " +! #$ ^~31 L125", " ^# #!",  " + L0",  " L35",  " L125",       " + ^^20 L36",
};

TEST(FormDecode, EveryReaderOfTheRoomAsTheWalkAndTheDecoder) {
  std::mt19937 random(30);
  // sizes on either side of the work buffer's blocks, where a kernel lent
  // stops and the next block begins
  const size_t sizes[] = {1, 7, 100, 5000, 32768 - 75, 40000, 90001};
  for (const char* setting : kSettings) {
    for (size_t size : sizes) {
      const Bytes form = encode(original(random, size), setting);
      ASSERT_GE(form.size(), kEditHeaderSize);
      const std::string what = std::string("settings \"") + setting + "\", " + std::to_string(size) + " bytes";
      expectAsTheWalk(form, what);
      if (form.size() <= kEditHeaderSize + 2) continue;
      EditHeader h;
      editReadHeader(form.data(), form.size(), &h);
      const size_t body = form.size() - kEditHeaderSize;
      for (int k = 0; k < 6; ++k) {
        const size_t at = kEditHeaderSize + random() % body;
        // cut short: it may end inside an escape
        expectAsTheWalk(Bytes(form.begin(), form.begin() + static_cast<long>(at)),
                        what + ", cut at " + std::to_string(at));
        // an escape that no rule knows, and a stray carat character
        for (uint8_t after : {static_cast<uint8_t>('{'), static_cast<uint8_t>(random())}) {
          Bytes damaged = form;
          damaged[at] = h.carat;
          if (at + 1 < damaged.size()) damaged[at + 1] = after;
          expectAsTheWalk(damaged, what + ", carat at " + std::to_string(at) + " before " +
                                       std::to_string(after));
        }
      }
    }
  }
}

// Escape characters whose roles overlap, as a changed header line gives
// them (the encoder makes none): the earlier test after a carat character
// wins, for the walk, the room and every kernel alike.  Bodies of random
// elements under those roles, thick and thin, and a few unknown forms.
TEST(FormDecode, OverlappingRolesAsTheWalkAndTheDecoder) {
  struct Roles {
    uint8_t carat, plus, hash;
  };
  const Roles roles[] = {{'^', '2', '#'}, {'^', '+', '\r'}, {'^', 'A', 'a'}, {'^', '!', '!'},
                         {'^', '^', '#'}, {'2', '+', '#'}, {'\r', '+', '#'}, {'~', '!', '$'}};
  std::mt19937 random(31);
  const Bytes header = encode(Bytes{1}, " +");
  for (const Roles& r : roles) {
    for (size_t size : {3000, 70000}) {
      for (int thick : {1, 4}) {
        Bytes form(header.begin(), header.begin() + kEditHeaderSize);
        form[30] = r.carat, form[31] = r.plus, form[32] = r.hash;
        unsigned sum = 0;  // the check character made again
        for (size_t i = 0; i < 72; ++i) sum += form[i];
        form[72] = static_cast<uint8_t>((sum & 0x7F) | 0x20);
        const uint8_t followers[] = {r.plus, r.hash, '\r', '2', 'A', '_', 'z', '@'};
        while (form.size() < kEditHeaderSize + size) {
          if (random() % 5 >= static_cast<unsigned>(thick)) {
            uint8_t b = static_cast<uint8_t>(random());
            form.push_back(b == r.carat ? 'x' : b);
            continue;
          }
          form.push_back(r.carat);
          form.push_back(followers[random() % 8]);
          form.push_back(static_cast<uint8_t>(random()));  // the m, or a raw byte after
          if (form.back() == r.carat) form.back() = 'y';
        }
        const std::string what = "roles " + std::to_string(r.carat) + " " + std::to_string(r.plus) +
                                 " " + std::to_string(r.hash) + ", " + std::to_string(size) +
                                 " bytes, thickness " + std::to_string(thick);
        ASSERT_EQ(walk(form).error, kEditBodyWhole) << what;
        expectAsTheWalk(form, what);
        Bytes damaged = form;
        damaged[kEditHeaderSize + size / 2] = r.carat;
        damaged[kEditHeaderSize + size / 2 + 1] = '{';
        expectAsTheWalk(damaged, what + ", an unknown form");
      }
    }
  }
}

}  // namespace
