/*
 * Keeps one number per port in a small text file under the user's state directory. Reading falls
 * back to position 1 when the file is missing or unusable; writing fills a temporary file and
 * renames it over the old one, so a reader does not meet a half-written number.
 */
#include "host/printers/sheet_positions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>

#include "host/os/write_all.h"

namespace host {

namespace {

std::string StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is invalid and is ignored, as the base directory rules say.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/stikr";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.local/state/stikr";
}

// mkdir -p, for the directory and the parents it lacks.
void MakeDirectories(const std::string& path) {
  // The search starts at 1 to skip the leading slash: /a/b makes /a, then /a/b once no slash is
  // left. Results are ignored because mkdir also fails on a directory that exists.
  for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string SheetPositionPath(int port) {
  std::string directory = StateDirectory();
  if (directory.empty()) return {};
  return directory + "/lpt" + std::to_string(port) + "-position";
}

int RememberedPosition(int port, int positions) {
  std::string path = SheetPositionPath(port);
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
  if (file == nullptr) return 1;
  int position = 0;
  bool read = std::fscanf(file, "%d", &position) == 1;
  std::fclose(file);
  // A number left from a larger sheet is dropped: 25 on a sheet of 24 gives 1.
  return read && position >= 1 && position <= positions ? position : 1;
}

bool RememberPosition(int port, int position) {
  std::string path = SheetPositionPath(port);
  if (path.empty()) return false;
  MakeDirectories(path.substr(0, path.rfind('/')));
  std::string temp = path + ".new";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = WriteAll(fd, std::to_string(position) + "\n");
  // close stands first in the test so that it runs even after a failed write.
  written = close(fd) == 0 && written;
  return written && std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace host
