/*
 * Makes a directory under /tmp and works on entries in it, each name joined to the directory's
 * path by pathOf. The setup calls throw when the system refuses the directory, a size or a time,
 * while modified, exists and read answer a missing entry with a value.
 */
#include "harness/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace mirzel_test {

TempDir::TempDir() {
  char pattern[] = "/tmp/mirzel-test-XXXXXX";
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable array.
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload reports a failed removal without throwing, since an exception leaving
  // a destructor would end the test program.
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  fs::path p = pathOf(name);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

void TempDir::writeSized(const std::string& name, uint64_t size, const std::string& head) const {
  write(name, head);
  // Grows or cuts: a 3-byte head with size 10 gains seven zeros, with size 2 it loses its last
  // byte.
  if (truncate(pathOf(name).c_str(), static_cast<off_t>(size)) != 0)
    throw std::runtime_error("cannot size " + name);
}

void TempDir::setModified(const std::string& name, time_t when) const {
  timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, pathOf(name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot set the time of " + name);
}

namespace {

tm fieldsOf(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  // tm counts years from 1900 and months from 0: 1995 and 12 become 95 and 11.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets mktime decide whether daylight saving time holds on that date.
  t.tm_isdst = -1;
  return t;
}

}  // namespace

time_t TempDir::localTime(int year, int month, int day, int hour, int minute, int second) {
  tm t = fieldsOf(year, month, day, hour, minute, second);
  return mktime(&t);
}

time_t utc(int year, int month, int day, int hour, int minute, int second) {
  tm t = fieldsOf(year, month, day, hour, minute, second);
  return timegm(&t);
}

time_t TempDir::modified(const std::string& name) const {
  struct stat st {};
  // lstat reads a link's own time, the one that setModified sets.
  if (lstat(pathOf(name).c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

void TempDir::makeDir(const std::string& name) const { fs::create_directories(pathOf(name)); }

void TempDir::symlink(const std::string& target, const std::string& name) const {
  fs::create_symlink(target, pathOf(name));
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream f(pathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ec;
  // The link itself is looked at, so one with a missing target still exists.
  return fs::exists(fs::symlink_status(pathOf(name), ec));
}

std::vector<std::string> TempDir::list() const {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(path_); it != fs::recursive_directory_iterator();
       ++it) {
    // Lexically: a symbolic link is listed under its own name, not its target's.
    std::string rel = it->path().lexically_relative(path_).string();
    // is_directory follows links, hence the second test.
    if (it->is_directory() && !it->is_symlink()) rel += '/';
    out.push_back(rel);
  }
  // Directory iteration has no specified order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace mirzel_test
