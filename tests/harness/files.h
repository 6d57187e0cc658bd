// A fresh temporary directory per test, and the fixture files in it.
#ifndef MIRZEL_TESTS_HARNESS_FILES_H
#define MIRZEL_TESTS_HARNESS_FILES_H

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace mirzel_test {

class TempDir {
 public:
  TempDir();   // /tmp/mirzel-test-XXXXXX
  ~TempDir();  // removes it with all it holds
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file with exactly these bytes (creating directories on the way).
  void write(const std::string& name, const std::string& bytes) const;
  // Makes a file of `size` bytes without writing them (a sparse file of zeros),
  // optionally after writing `head` at its start.
  void writeSized(const std::string& name, uint64_t size, const std::string& head = "") const;
  // Sets a file's modification (and access) time.
  void setModified(const std::string& name, time_t when) const;
  // A local time as time_t (month 1..12).
  static time_t localTime(int year, int month, int day, int hour, int minute, int second);
  time_t modified(const std::string& name) const;
  void makeDir(const std::string& name) const;
  void symlink(const std::string& target, const std::string& name) const;

  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Every entry below the directory, as relative paths ("SUB/FILE"), sorted;
  // directories end with '/'.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

// A time in UTC as time_t (month 1..12).
time_t utc(int year, int month, int day, int hour, int minute, int second);

}  // namespace mirzel_test

#endif
