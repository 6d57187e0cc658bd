#include "textform/encoder.h"

#include "cmdline/options.h"
#include "frame/console.h"
#include "frame/exits.h"
#include "platform/platform.h"
#include "textform/carat_forms.h"
#include "textform/encode_bulk.h"
#include "textform/header_line.h"
#include "textform/result_file.h"
#include "textform/textform_messages.h"
#include "textform/work_blocks.h"

namespace {

const uint32_t kLengthLimit = 16777216;  // the header line holds 24 bits
const uint32_t kWriteThreshold = 16384;  // pending bytes that make a write

void buildElementTable(Element* table) {
  const ConversionSettings& s = settings;
  for (uint16_t value = 0; value < 256; ++value) {
    uint8_t b = static_cast<uint8_t>(value);
    Element& e = table[value];
    e.bytes[0] = s.caratCharacter;
    e.bytes[1] = e.bytes[2] = e.bytes[3] = 0;
    if (b == 0x1A) {
      e.length = 2, e.bytes[1] = 'Z';
    } else if (b == 0x1B) {
      e.length = 2, e.bytes[1] = '[';
    } else if (b == s.caratCharacter) {
      e.length = 2, e.bytes[1] = '2';
    } else if (b <= s.controlLimit) {
      if (s.controlConversion) {
        e.length = 2, e.bytes[1] = static_cast<uint8_t>(b + 0x40);
      } else {
        e.length = 1, e.bytes[0] = b;
      }
    } else if (b < s.extendedLimit || !s.extendedConversion) {
      e.length = 1, e.bytes[0] = b;
    } else {
      uint8_t c = static_cast<uint8_t>(b & 0x7F);
      e.length = 3;
      if (s.controlConversion && c <= s.controlLimit) {
        e.bytes[1] = s.hashCharacter, e.bytes[2] = static_cast<uint8_t>(c + 0x40);
      } else {
        e.bytes[1] = s.plusCharacter, e.bytes[2] = c;
      }
    }
    e.endsWithLineFeed = e.bytes[e.length - 1] == '\n';
  }
}

// A plus or hash character that is also '2' or a control letter would read
// back as the wrong escape: refuse it before anything is made.
void refuseAmbiguousMarks() {
  const uint8_t marks[2] = {settings.plusCharacter, settings.hashCharacter};
  const char* const messages[2] = {kAmbiguousPlusMessage, kAmbiguousHashMessage};
  for (int i = 0; i < 2; ++i) {
    if (!isAmbiguousMark(marks[i])) continue;
    char shown[4] = {'"', static_cast<char>(marks[i]), '"', 0};
    printText(messages[i]);
    printText(shown);
    failWithMessage(kAmbiguousMarkAdvice);
  }
}

uint16_t inputHandle;  // the binary file, open for reading
// The binary file's name as typed: the typed name is given the text
// extension before the text file is made.
char inputName[kTypedNameSize];
uint16_t textHandle;
uint32_t bodyWritten;  // bytes of the body written to the text file

void writeHeaderLine() {
  uint16_t written, error;
  if (!dosWrite(textHandle, headerLine.bytes, kHeaderLineSize, written, error)) {
    reportDosError(error);
  }
  if (written != kHeaderLineSize) reportDosError(0);
}

void writePending(uint32_t pending) {
  uint16_t written, error;
  if (!dosWriteWork(textHandle, kOutputBlock, static_cast<uint16_t>(pending), written, error)) {
    reportDosError(error);
  }
  if (written != pending) reportDosError(0);
  bodyWritten += written;
}

// Reads a block of the binary file; a failure (17: it changed meanwhile) is
// shown after its name.  A file whose reads end short of its length with no
// change to see (error 5) leaves no text form behind: there is no telling
// what it held.
uint16_t readInput(uint16_t wanted) {
  uint16_t count, error;
  if (!dosReadWork(inputHandle, kInputBlock, wanted, count, error)) {
    if (error == kAccessDenied) discardResult();  // a file of no fixed length
    reportDosErrorFor(inputName, error);
  }
  return count;
}

// Neither the text file's name nor the extension that the header line
// records may hold a control code: the text form could not be converted
// back under it.
void refuseControlCodeNames() {
  const char* extension = fileName.typedName + fileName.extensionPosition;
  bool refused = false;
  for (uint16_t i = fileName.namePart; i < fileName.extensionPosition; ++i) {
    if (isControlCode(static_cast<uint8_t>(fileName.typedName[i]))) refused = true;
  }
  for (int i = 0; i < 3 && extension[i] != 0; ++i) {
    if (isControlCode(static_cast<uint8_t>(extension[i]))) refused = true;
  }
  if (!refused) return;
  printText(fileName.typedName);
  failWithMessage(kControlCodeNameMessage);
}

// Fills the header line from the binary file and the settings, and gives the
// typed name the text extension: its name part is then the text file's name.
// Returns the binary file's length.
uint32_t prepareHeaderLine() {
  uint32_t length, position;
  uint16_t error;
  if (!dosSeek(inputHandle, kSeekFromEnd, 0, length, error)) reportDosError(error);
  if (!dosSeek(inputHandle, kSeekFromStart, 0, position, error)) reportDosError(error);
  if (length >= kLengthLimit) failWithMessage(kTooBigMessage);

  startHeaderLine();
  putLength(headerLine, kBinaryLengthOffset, length);
  uint16_t date, time;
  if (!dosGetFileTime(inputHandle, date, time, error)) reportDosError(error);
  putWord(headerLine, kDateOffset, date);
  putWord(headerLine, kTimeOffset, time);
  char* extension = fileName.typedName + fileName.extensionPosition;
  for (int i = 0; i < 3; ++i) {
    headerLine.bytes[kExtensionOffset + i] = static_cast<uint8_t>(extension[i]);
  }
  for (int i = 0; i < 4; ++i) extension[i] = static_cast<char>(settings.textExtension[i]);
  headerLine.bytes[kCaratOffset] = settings.caratCharacter;
  headerLine.bytes[kPlusOffset] = settings.plusCharacter;
  headerLine.bytes[kHashOffset] = settings.hashCharacter;
  headerLine.bytes[kLineLengthOffset] = settings.lineLength == 0 ? ' ' : settings.lineLength;
  return length;
}

void makeTextFile(const char* name) {
  // The name may lead back to the very file being read (it lies in the
  // current directory and has the text extension); replacing it would lose it.
  if (dosIsSameFile(inputHandle, name)) {
    printText(name);
    failWithMessage(kSameFileMessage);
  }
  textHandle = openResult(name, ResultAtName::kAskBeforeReplacing);
}

// Elements are stored four bytes at a time, the filler included: the next
// element or soft line break overwrites it, and no write of the text file
// reaches it.  The output block has room: pending stays below
// 16,384 + 125 + 3 before a check point, and no store of an element or of a
// bulk kernel reaches more than kEncodeBulkSlack bytes further.
inline void putElement(const Element& e, uint32_t& pending) {
  // Output offsets stay below 65,536, which lets the four stores be one.
  const uint16_t at = static_cast<uint16_t>(kOutputBlock + pending);
  // The element's bytes are all read before the first store: the stores
  // into the work buffer might otherwise change the table, for all the
  // compiler knows, and the loads and stores would stay single bytes.
  const uint8_t b0 = e.bytes[0], b1 = e.bytes[1], b2 = e.bytes[2], b3 = e.bytes[3];
  workPut(at, b0);
  workPut(at + 1u, b1);
  workPut(at + 2u, b2);
  workPut(at + 3u, b3);
  pending += e.length;
}

void putSoftLineBreak(uint8_t carat, uint32_t& pending) {
  workPut(kOutputBlock + pending, carat);
  workPut(kOutputBlock + pending + 1, '\r');
  workPut(kOutputBlock + pending + 2, '\n');
  pending += 3;
}

// The bulk kernel's view of the run, apart from the positions.
EncodeBulkRun bulkRunFor(const Element* table) {
  EncodeBulkRun run = {};
  run.table = table;
  run.writeAt = kOutputBlock + kWriteThreshold;
  run.lineLength = settings.lineLength;
  run.carat = settings.caratCharacter;
  run.plus = settings.plusCharacter;
  run.hash = settings.hashCharacter;
  run.controlLimit = settings.controlLimit;
  run.extendedLimit = settings.extendedLimit;
  run.controlConversion = settings.controlConversion;
  run.extendedConversion = settings.extendedConversion;
  for (uint16_t value = 0; value < 256; ++value) {
    if (table[value].endsWithLineFeed) run.lineFeedsStandRaw = true;
  }
  return run;
}

// Streams the binary file through the input block and writes its body.  It
// reads exactly the length that the header line records: a file that ends
// before it or goes on behind it changed while it was read.
//
// The line rule looks at every element, but an element can end a line only
// once the column reaches the line length, or when its last byte is LF.  So
// the loop keeps `dueAt`, the pending count at which the line is full (the
// column is pending minus the pending count at the line's start), or with
// line length 0 the write threshold, since then every element is a check
// point that writes at 16,384 pending bytes.  The bulk kernel takes the
// elements, with the soft line breaks that need no write after them; it
// stops before an element that ends with LF and before one that brings a
// check point that writes, and that one goes here, with the line rule and
// the check point after it.
void writeBody(const Element* table, uint32_t length) {
  uint32_t remaining = length;
  const uint32_t lineLength = settings.lineLength;
  const uint8_t carat = settings.caratCharacter;
  const EncodeBulkKernel bulk = chooseEncodeBulkKernel();
  EncodeBulkRun run = bulkRunFor(table);
  uint32_t pending = 0;
  uint32_t dueAt = lineLength != 0 ? lineLength : kWriteThreshold;
  while (remaining != 0) {
    const uint16_t wanted = static_cast<uint16_t>(remaining < kBlockSize ? remaining : kBlockSize);
    const uint16_t count = readInput(wanted);
    if (count != wanted) reportDosErrorFor(inputName, kFileChanged);
    remaining -= count;
    uint32_t i = 0;
    while (i < count) {
      if (bulk != nullptr) {
        run.at = kInputBlock + i;
        run.end = kInputBlock + count;
        run.out = kOutputBlock + pending;
        run.dueAt = kOutputBlock + dueAt;
        bulk(run);
        i = run.at - kInputBlock;
        pending = run.out - kOutputBlock;
        dueAt = run.dueAt - kOutputBlock;
        if (i == count) break;  // the block is used up
      }
      const Element& e = table[workGet(kInputBlock + i++)];
      putElement(e, pending);
      if (pending < dueAt && !e.endsWithLineFeed) continue;
      if (lineLength != 0) putSoftLineBreak(carat, pending);
      // A check point.
      if (checkPointWrites(pending, kWriteThreshold)) {
        writePending(pending);
        pending = 0;
      }
      dueAt = lineLength != 0 ? pending + lineLength : kWriteThreshold;
    }
  }
  // Not one byte more than the header line records; a host that can tell
  // fails this read when the file was rewritten, even to the same length.
  if (readInput(1) != 0) reportDosErrorFor(inputName, kFileChanged);
  if (pending != 0) {
    putSoftLineBreak(carat, pending);
    writePending(pending);
  }
}

void finishHeaderLine() {
  uint16_t error;
  dosClose(inputHandle, error);
  uint32_t textLength, position;
  if (!dosSeek(textHandle, kSeekFromEnd, 0, textLength, error)) reportDosError(error);
  putLength(headerLine, kTextLengthOffset, textLength);
  headerLine.bytes[kCheckOffset] = headerCheckCharacter(headerLine);
  if (!dosSeek(textHandle, kSeekFromStart, 0, position, error)) reportDosError(error);
  writeHeaderLine();
  placeResult(kHeaderLineSize + bodyWritten);
}

}  // namespace

void encodeFile(uint16_t binaryHandle) {
  inputHandle = binaryHandle;
  bodyWritten = 0;
  for (uint16_t i = 0; i < kTypedNameSize; ++i) inputName[i] = fileName.typedName[i];
  refuseAmbiguousMarks();
  refuseControlCodeNames();
  const uint32_t length = prepareHeaderLine();
  const char* textName = fileName.typedName + fileName.namePart;
  makeTextFile(textName);
  writeHeaderLine();
  Element table[256];
  buildElementTable(table);
  writeBody(table, length);
  finishHeaderLine();
  exitWithMessage(kTextFormMadeBox);
}
