/*
 * Wraps libvterm: feed() passes in the program's output as UTF-8, and the readers turn cells back
 * into CP437 bytes. While feed() runs, libvterm calls back with bells, which are counted, and with
 * answers, which gather in replies_ until takeReplies() empties it. Both callbacks hold the
 * object's address, so it has to stay where it was built.
 */
#include "harness/screen.h"

#include <vterm.h>

#include "harness/cp437.h"

namespace mirzel_test {
namespace {
VTermScreenCallbacks makeCallbacks(int (*bell)(void*)) {
  VTermScreenCallbacks cb{};
  cb.bell = bell;
  return cb;
}
}  // namespace

VirtualScreen::VirtualScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VirtualScreen::onOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer and copies nothing, so the table is static and outlives the screens
  // that share it.
  static const VTermScreenCallbacks callbacks = makeCallbacks(&VirtualScreen::onBell);
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

// vterm_free() also frees the screen layer, so screen_ needs no call of its own.
VirtualScreen::~VirtualScreen() { vterm_free(vt_); }

int VirtualScreen::onBell(void* user) {
  ++static_cast<VirtualScreen*>(user)->bells_;
  return 1;
}

void VirtualScreen::onOutput(const char* s, size_t len, void* user) {
  static_cast<VirtualScreen*>(user)->replies_.append(s, len);
}

void VirtualScreen::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string VirtualScreen::takeReplies() {
  std::string r;
  r.swap(replies_);
  return r;
}

std::string VirtualScreen::row(int r) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) {
    VTermScreenCell cell;
    VTermPos pos{r, c};
    // An empty cell has 0 as its first character; it still adds a byte, so that string index and
    // column agree.
    if (!vterm_screen_get_cell(screen_, pos, &cell) || cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    int b = cp437FromGlyph(cell.chars[0]);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::vector<std::string> VirtualScreen::reversed() const {
  std::vector<std::string> out(rows_, std::string(cols_, ' '));
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell;
      VTermPos pos{r, c};
      if (vterm_screen_get_cell(screen_, pos, &cell) && cell.attrs.reverse) out[r][c] = 'R';
    }
  }
  return out;
}

std::vector<std::string> VirtualScreen::rows() const {
  std::vector<std::string> out;
  for (int r = 0; r < rows_; ++r) out.push_back(row(r));
  return out;
}

int VirtualScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VirtualScreen::cursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

}  // namespace mirzel_test
