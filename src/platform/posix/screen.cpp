// The BIOS video services on a terminal: every byte shows as its code page
// 437 glyph in UTF-8, and only the four teletype controls reach the terminal
// as controls, so nothing the program shows can form an escape sequence.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/platform.h"
#include "posix_host.h"

namespace {

const size_t kBufferSize = 4096;
const size_t kLongestPiece = 32;  // a glyph or a cursor movement, with room to spare

char buffer[kBufferSize];
// Bytes of `buffer` in use.  A signal handler may write them out at any
// moment, so a byte is stored before it is counted.
volatile sig_atomic_t used = 0;

// Where the last biosSetCursor put the cursor, while no teletype output has
// moved it since.
bool cursorKnown = false;
uint8_t cursorRow = 0, cursorColumn = 0;

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return;  // the screen is gone; what it would have shown is lost
    }
  }
}

void writeBuffer() {
  int savedErrno = errno;
  writeAll(posix_host::screenFd(), buffer, static_cast<size_t>(used));
  used = 0;
  errno = savedErrno;
}

void makeRoom() {
  if (kBufferSize - static_cast<size_t>(used) < kLongestPiece) posix_host::flushScreen();
}

void put(char c) {
  buffer[used] = c;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  used = used + 1;
}

void putText(const char* text) {
  for (; *text != 0; ++text) put(*text);
}

void putNumber(unsigned value) {
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) put(digits[--n]);
}

void putGlyph(uint8_t byte) {
  uint32_t cp = posix_host::cp437CodePoint(byte);
  if (cp < 0x80) {
    put(static_cast<char>(cp));
  } else if (cp < 0x800) {
    put(static_cast<char>(0xC0 | (cp >> 6)));
    put(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    put(static_cast<char>(0xE0 | (cp >> 12)));
    put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    put(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// CSI row;column H, both counted from 1 on the terminal.
void putCursorPosition(uint8_t row, uint8_t column) {
  putText("\x1b[");
  putNumber(row + 1u);
  put(';');
  putNumber(column + 1u);
  put('H');
}

}  // namespace

void posix_host::flushScreen() {
  if (used == 0) return;
  sigset_t saved;
  blockHandledSignals(saved);
  writeBuffer();
  restoreSignalMask(saved);
}

void posix_host::flushScreenFromSignal() { writeBuffer(); }

void biosTeletype(uint8_t character) {
  makeRoom();
  switch (character) {
    case 0x07: put('\a'); break;
    case 0x08: put('\b'); break;
    case 0x0A: put('\n'); break;  // output processing is off: down, same column
    case 0x0D: put('\r'); break;
    default: putGlyph(character); break;
  }
  cursorKnown = false;
}

void biosSetCursor(uint8_t row, uint8_t column) {
  makeRoom();
  putCursorPosition(row, column);
  cursorRow = row;
  cursorColumn = column;
  cursorKnown = true;
}

// Attribute 7, the only one the program writes, is the terminal's normal
// rendition, which is never changed.
void biosWriteCharacter(uint8_t character, uint8_t /*attribute*/) {
  makeRoom();
  if (cursorKnown) {
    putGlyph(character);
    putCursorPosition(cursorRow, cursorColumn);
  } else {
    putText("\x1b" "7");  // save the cursor, write, and go back to it
    putGlyph(character);
    putText("\x1b" "8");
  }
}
