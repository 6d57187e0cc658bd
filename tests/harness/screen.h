// An 80x25 terminal screen (libvterm) that is fed exactly the bytes the
// program wrote, and read back as CP437 bytes.
#ifndef MIRZEL_TESTS_HARNESS_SCREEN_H
#define MIRZEL_TESTS_HARNESS_SCREEN_H

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace mirzel_test {

class VirtualScreen {
 public:
  VirtualScreen(int rows = 25, int cols = 80);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  void feed(std::string_view bytes);

  // What the terminal answers (to a cursor position report and the like);
  // taken and cleared, to be written back to the program.
  std::string takeReplies();

  // The rows, each exactly `cols` CP437 bytes; an empty cell reads as a
  // space, a glyph without a CP437 byte as '?'.
  std::vector<std::string> rows() const;
  std::string row(int r) const;
  int cursorRow() const;
  int cursorCol() const;
  int bells() const { return bells_; }
  // Per row, 'R' where a cell is drawn in reverse video, else ' '.
  std::vector<std::string> reversed() const;

 private:
  static int onBell(void* user);
  static void onOutput(const char* s, size_t len, void* user);

  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  int bells_ = 0;
  std::string replies_;
};

}  // namespace mirzel_test

#endif
