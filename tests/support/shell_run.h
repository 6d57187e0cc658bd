// A shell command's output, for the tests that run the program and the
// tools beside it through /bin/sh.
#ifndef MIRZEL_TESTS_SUPPORT_SHELL_RUN_H
#define MIRZEL_TESTS_SUPPORT_SHELL_RUN_H

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace shell_run {

// What `command` writes on standard output; its exit code in `status`
// (-1 where it did not exit), where asked.
inline std::string commandOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int s = pclose(p);
  if (status != nullptr) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// `command` run in `dir`, standard error with standard output.
inline std::string shellIn(const std::string& dir, const std::string& command, int* status = nullptr) {
  return commandOutput("cd '" + dir + "' && " + command + " 2>&1", status);
}

// Whether `tool` is on PATH.
inline bool have(const char* tool) {
  return !shellIn("/", std::string("command -v ") + tool + " >/dev/null && echo yes").empty();
}

}  // namespace shell_run

#endif
