// The kernels that a test runs, and the one line said of a kernel of the
// build that this CPU does not run (ctest's kernel_<name>_not_run_on_this_cpu
// says the same).
#ifndef MIRZEL_TESTS_SUPPORT_KERNELS_HERE_H
#define MIRZEL_TESTS_SUPPORT_KERNELS_HERE_H

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kernels/kernels.h"

namespace mirzel_test {

// Prints "kernel <name>: not run on this CPU", once a name and process.
inline void sayNotRun(const std::string& name) {
  static std::set<std::string> said;
  if (said.insert(name).second) std::printf("kernel %s: not run on this CPU\n", name.c_str());
}

// The names of a list as the build's probe prints it ("named portable ").
inline std::vector<std::string> kernelList(const std::string& list) {
  std::vector<std::string> names;
  size_t at = 0;
  for (size_t end; (end = list.find(' ', at)) != std::string::npos; at = end + 1) {
    if (end > at) names.push_back(list.substr(at, end - at));
  }
  if (at < list.size()) names.push_back(list.substr(at));
  return names;
}

// In process: every kernel of the build that this CPU runs; the line for
// each that it does not.
inline std::vector<Kernel> kernelsHere() {
  std::vector<Kernel> here;
  for (int k = 0; k < kernelCount(); ++k) {
    const Kernel kernel = static_cast<Kernel>(k);
    if (kernelRuns(kernel)) {
      here.push_back(kernel);
    } else {
      sayNotRun(kernelName(kernel));
    }
  }
  return here;
}

}  // namespace mirzel_test

#endif
