// The most memory one run of a program took, for tests that hold memory flat with the run.
#pragma once

#include <string>
#include <vector>

namespace stikrtest {

// Runs `binary` with `args` in `dir` (standard output and error thrown away) and returns its
// peak resident memory in kilobytes; the run must end with status 0. Under the address
// sanitizer freed memory goes back at once, so the peaks compare as in a plain build.
long PeakKilobytes(const std::string& binary, const std::vector<std::string>& args, const std::string& dir);

}  // namespace stikrtest
