#include "cli/standard_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/options.h"

namespace cli {

namespace {

// The copy and its directory, removed at every end that runs destructors (a return from
// main, pc::Halt).
class Copy {
 public:
  ~Copy() { Remove(); }
  void Remove() {
    if (!file.empty()) unlink(file.c_str());
    if (!directory.empty()) rmdir(directory.c_str());
    file.clear();
    directory.clear();
  }
  std::string directory;
  std::string file;
};

Copy copy;

// Copies what standard input holds to fd until its end; false with errno on a failure.
bool CopyAll(int fd) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    for (ssize_t at = 0; at < got;) {
      ssize_t put = write(fd, buffer + at, static_cast<std::size_t>(got - at));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      at += put;
    }
  }
}

std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

bool CopyStandardInput(std::string& path, std::string& error) {
  std::string pattern = TemporaryRoot() + "/stikr-stdin.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot keep standard input: " + std::string(std::strerror(errno));
    return false;
  }
  copy.directory = pattern;
  copy.file = pattern + "/STDIN";
  int fd = open(copy.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool copied = fd >= 0 && CopyAll(fd);
  int saved = errno;
  if (fd >= 0 && close(fd) != 0 && copied) {
    copied = false;
    saved = errno;
  }
  if (!copied) {
    copy.Remove();
    error = "cannot read standard input: " + std::string(std::strerror(saved));
    return false;
  }
  path = copy.file;
  return true;
}

bool InputPath(const std::string& argument, std::string& path, std::string& error) {
  if (argument != kStandardInput) {
    path = argument;
    return true;
  }
  return CopyStandardInput(path, error);
}

}  // namespace cli
