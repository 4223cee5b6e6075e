// Helpers of the printer port tests: a temporary directory, reading a file whole, and a
// FIFO reader that is the test itself.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace printertest {

using stikrtest::TempDir;

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Whether the process is gone (or only a zombie) within waitMs.
inline bool GoneWithin(pid_t pid, int waitMs) {
  for (int waited = 0;; waited += 10) {
    std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    std::size_t end = stat.rfind(')');
    if (stat.empty() || (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z')) return true;
    if (waited >= waitMs) return false;
    usleep(10'000);
  }
}

// The process number a command wrote into a file (0 when it has not, within 2 s).
inline pid_t PidIn(const std::string& path) {
  for (int waited = 0; waited < 2000; waited += 10) {
    std::string text = Slurp(path);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::atoi(text.c_str()));
    usleep(10'000);
  }
  return 0;
}

// A FIFO's reader, reading only when the test says so.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
  ~FifoReader() { Stop(); }
  // Reads what is there, up to limit bytes in all; then stops reading for good when asked.
  void Take(std::size_t limit, bool stopAfter) {
    char buffer[4096];
    while (fd_ >= 0 && got.size() < limit) {
      ssize_t n = read(fd_, buffer, std::min(sizeof buffer, limit - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    if (stopAfter && got.size() >= limit) Stop();
  }
  void Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::string got;

 private:
  int fd_;
};

}  // namespace printertest
