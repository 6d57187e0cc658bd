// The name a run makes its result under, NAME.<process number>.TMP, with
// the process number as "N", so that screens and listings can be compared.
#ifndef MIRZEL_TESTS_SUPPORT_TEMPORARY_NAMES_H
#define MIRZEL_TESTS_SUPPORT_TEMPORARY_NAMES_H

#include <regex>
#include <string>
#include <vector>

namespace mirzel_test {

inline std::string withoutProcessNumbers(const std::string& text) {
  static const std::regex kTemporary(R"(\.[0-9]+(-[0-9]+)?\.TMP)");
  return std::regex_replace(text, kTemporary, ".N.TMP");
}

inline std::vector<std::string> withoutProcessNumbers(std::vector<std::string> names) {
  for (std::string& name : names) name = withoutProcessNumbers(name);
  return names;
}

// Whether a directory entry is a run's temporary result file.
inline bool isTemporaryName(const std::string& name) {
  return withoutProcessNumbers(name) != name;
}

}  // namespace mirzel_test

#endif
