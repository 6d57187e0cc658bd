// The screen on standard output.  Every byte shows as its code
// page 437 glyph in UTF-8, and only the four teletype controls go out as
// controls, so nothing the program shows can form an escape sequence.
//
// On a terminal the screen is the PC's: 80 columns, the teletype wrapping
// behind the last, every character in the normal rendition.  Anywhere
// else (a file, a pipe) the shared plain screen writes it, with no escape
// sequence at all.  Signals are blocked while the buffer is written out, so
// the screen needs no lock.
//
// A screen that is a regular file is held until the end of the run: the run
// may yet find that the file is its input or a result's file, and then
// writes nothing into it.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/shared/cp437.h"
#include "platform/shared/plain_screen.h"
#include "posix_host.h"

namespace {

const size_t kBufferSize = 32768;  // a converting run's whole screen, when held
const size_t kFlushSize = 4096;    // written out at this much when not held
const size_t kLongestPiece = 32;  // a glyph or a cursor movement, with room to spare

char buffer[kBufferSize];
// Bytes of `buffer` in use.  A signal handler may write them out at any
// moment, so a byte is stored before it is counted.
volatile sig_atomic_t used = 0;

const unsigned kColumns = 80;

// The teletype's column on the terminal; the run starts at a line's start.
unsigned column = 0;

// Where the last biosSetCursor put the cursor, while no teletype output has
// moved it since.
bool cursorKnown = false;
uint8_t cursorRow = 0, cursorColumn = 0;

// The terminal's rendition has been made the normal one (attribute 7).
bool normalRendition = false;

// Where the screen's bytes go: standard output, or after a refusal standard
// error or nowhere (-1).
volatile sig_atomic_t screenFd = STDOUT_FILENO;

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
  if (screenFd >= 0) writeAll(screenFd, buffer, static_cast<size_t>(used));
  used = 0;
  errno = savedErrno;
}

void writeOut() {
  shared_host::plainFlushPage();
  if (used == 0) return;
  sigset_t saved;
  posix_host::blockHandledSignals(saved);
  writeBuffer();
  posix_host::restoreSignalMask(saved);
}

void makeRoom() {
  const size_t size = posix_host::screenIsHeld() ? kBufferSize : kFlushSize;
  if (size - static_cast<size_t>(used) < kLongestPiece) writeOut();
}

void put(char c);
void putText(const char* text);

// Room for the next piece on the terminal; the first piece starts in the
// normal rendition, whatever rendition the terminal was left in.
void makeTerminalRoom() {
  makeRoom();
  if (!normalRendition) {
    putText("\x1b[m");
    normalRendition = true;
  }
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
  char utf8[shared_host::kLongestUtf8Glyph];
  const size_t n = shared_host::utf8Glyph(byte, utf8);
  for (size_t k = 0; k < n; ++k) put(utf8[k]);
}

// CSI row;column H, both counted from 1 on the terminal.
void putCursorPosition(uint8_t row, uint8_t column) {
  putText("\x1b[");
  putNumber(row + 1u);
  put(';');
  putNumber(column + 1u);
  put('H');
}

// The teletype on a terminal.  LF goes one row down in the same column; the
// row behind the last column is reached as on the PC, whatever the width of
// the terminal and whether it turns LF into CR LF.
void teletype(uint8_t character) {
  switch (character) {
    case 0x07: put('\a'); break;
    case 0x08:
      if (column > 0) --column, put('\b');
      break;
    case 0x0A:
      if (column == 0) {
        put('\n');
      } else {
        putText("\x1b" "D");  // index: down, scrolling at the bottom
      }
      break;
    case 0x0D: put('\r'), column = 0; break;
    default:
      putGlyph(character);
      if (++column == kColumns) {
        putText("\x1b" "E");  // next line: column 0 of the row below
        column = 0;
      }
      break;
  }
}

}  // namespace

void host::putScreenBytes(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    makeRoom();
    put(bytes[i]);
  }
}

void host::flushScreen() {
  if (!posix_host::screenIsHeld()) writeOut();
}

void host::finishScreen() { writeOut(); }

void posix_host::redirectScreen(int fd) { screenFd = fd; }

void posix_host::flushScreenFromSignal() { writeBuffer(); }

void host::lockScreen() {}
void host::unlockScreen() {}

void host::terminalTeletype(uint8_t character) {
  makeTerminalRoom();
  teletype(character);
  cursorKnown = false;
}

void host::terminalSetCursor(uint8_t row, uint8_t column_) {
  cursorRow = row;
  cursorColumn = column_;
  cursorKnown = true;
  makeTerminalRoom();
  putCursorPosition(row, column_);
  column = column_;
}

// Attribute 7, the only one the program writes, is the terminal's normal
// rendition, whatever rendition the terminal was left in before the run.
void host::terminalWriteCharacter(uint8_t character) {
  makeTerminalRoom();
  if (cursorKnown) {
    putGlyph(character);
    putCursorPosition(cursorRow, cursorColumn);
  } else {
    putText("\x1b" "7");  // save the cursor, write, and go back to it
    putGlyph(character);
    putText("\x1b" "8");
  }
}
