/*
 * Spools standard input into a file in a fresh directory, so that a command can read "-" by path.
 * InputPath passes other arguments through unchanged and leaves "-" to CopyStandardInput, which
 * creates the directory, has CopyAll fill the file and returns 0 with its path, or an exit code
 * with a message. The single static Copy keeps both names, so the file outlives the call and goes
 * at exit, or at once when copying fails.
 */
#include "cli/standard_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/options.h"
#include "pc/exitcodes.h"

namespace cli {

namespace {

// The copy and its directory, removed at every end that runs destructors (a return from
// main, pc::Halt).
class Copy {
 public:
  ~Copy() { Remove(); }
  void Remove() {
    // The file goes first because rmdir takes only an empty directory; the cleared names make a
    // second call do nothing.
    if (!file.empty()) unlink(file.c_str());
    if (!directory.empty()) rmdir(directory.c_str());
    file.clear();
    directory.clear();
  }
  std::string directory;
  std::string file;
};

Copy copy;

enum class Copied { All, Failed, Stopped };

// Copies what standard input holds to fd until its end. It waits in poll, which a signal
// always cuts short, so that a stop is seen even while nothing comes.
Copied CopyAll(int fd, const StopAsked& stopAsked) {
  char buffer[1 << 16];
  for (;;) {
    pollfd wait{STDIN_FILENO, POLLIN, 0};
    if (poll(&wait, 1, -1) < 0) {
      if (errno != EINTR) return Copied::Failed;
      if (stopAsked && stopAsked()) return Copied::Stopped;
      continue;
    }
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return Copied::All;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return Copied::Failed;
    // write may take less than asked: with 65536 bytes read and 4096 put, the next round starts at
    // 4096 with 61440 left.
    for (ssize_t at = 0; at < got;) {
      ssize_t put = write(fd, buffer + at, static_cast<std::size_t>(got - at));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return Copied::Failed;
      at += put;
    }
  }
}

std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

int CopyStandardInput(std::string& path, std::string& error, const StopAsked& stopAsked) {
  // mkdtemp replaces the X's in place, so pattern then holds the real directory name.
  std::string pattern = TemporaryRoot() + "/stikr-stdin.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot keep standard input: " + std::string(std::strerror(errno));
    return pc::exitcode::kDiskReadError;
  }
  copy.directory = pattern;
  copy.file = pattern + "/STDIN";
  int fd = open(copy.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  Copied copied = fd >= 0 ? CopyAll(fd, stopAsked) : Copied::Failed;
  // Kept now, since close and Remove may overwrite errno before the message is built.
  int saved = errno;
  // close can report a late write error; it counts only after a complete copy, so an earlier
  // failure keeps its own cause.
  if (fd >= 0 && close(fd) != 0 && copied == Copied::All) {
    copied = Copied::Failed;
    saved = errno;
  }
  if (copied == Copied::All) {
    path = copy.file;
    return 0;
  }
  copy.Remove();
  if (copied == Copied::Stopped) {
    error = "stopped while standard input was read; nothing was printed";
    return pc::exitcode::kSignalBase;
  }
  error = "cannot read standard input: " + std::string(std::strerror(saved));
  return pc::exitcode::kDiskReadError;
}

int InputPath(const std::string& argument, std::string& path, std::string& error, const StopAsked& stopAsked) {
  if (argument != kStandardStream) {
    path = argument;
    return 0;
  }
  return CopyStandardInput(path, error, stopAsked);
}

}  // namespace cli
