// Runs files through a fuzz target without libFuzzer: each argument is a
// file or a directory of files (not descended into further), taken in name
// order.  A failed check aborts; finding no file at all is a failure too.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> filesIn(const std::string& path) {
  std::vector<std::string> found;
  if (!isDirectory(path)) {
    found.push_back(path);
    return found;
  }
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string full = path + "/" + name;
    if (!isDirectory(full)) found.push_back(full);
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  size_t runs = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::string& path : filesIn(argv[i])) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), data.size());
      LLVMFuzzerTestOneInput(data.data(), data.size());
      ++runs;
    }
  }
  if (runs == 0) {
    fprintf(stderr, "no input found\n");
    return 1;
  }
  fprintf(stderr, "%zu inputs passed\n", runs);
  return 0;
}
