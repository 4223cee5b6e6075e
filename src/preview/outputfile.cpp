/*
 * Carries a drawing from Open through Write to Commit, and recognises drawings made earlier. The
 * state between the calls is small: a non-empty temp_ means a hidden name is on disk that the
 * destructor must remove, direct_ means there is nothing to rename, and the first failed write is
 * kept in writeError_, which stops later writes and makes Commit refuse. Commit has to get the
 * path Open got, because the hidden name must lie in the same directory for the rename to work.
 */
#include "preview/outputfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace preview {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as fopen makes it
constexpr char kHiddenMark[] = ".stikr-";

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(const std::string& path, int error) { return "cannot write " + path + ": " + std::strerror(error); }

// Named temporaries of runs that ended before they could take theirs away (killed between
// naming the file and renaming it, or where there are no unnamed files): ".NAME.stikr-PID.*"
// of a process that is gone.
void RemoveLeftovers(const std::string& path) {
  std::string directory = DirectoryOf(path);
  std::string prefix = "." + BaseOf(path) + kHiddenMark;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    long pid = std::strtol(std::string(name.substr(prefix.size())).c_str(), nullptr, 10);
    // Signal 0 is not delivered, it only asks whether the process exists. ESRCH alone proves it
    // gone; EPERM means it runs under another user, and its file stays. For "4711.ab12cd" strtol
    // stops at the point and gives 4711.
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// The last bytes of a file, at most `count` of them, ending at `end`.
std::string ReadBefore(int fd, off_t end, std::size_t count) {
  // Near the start of the file fewer bytes are there: end 5000 and count 2048 start at 2952, end
  // 1000 starts at 0.
  off_t start = end > static_cast<off_t>(count) ? end - static_cast<off_t>(count) : 0;
  std::string bytes(static_cast<std::size_t>(end - start), '\0');
  ssize_t got = pread(fd, bytes.data(), bytes.size(), start);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

std::string OutputFile::Hidden(const std::string& path) const {
  std::string directory = DirectoryOf(path);
  return (directory == "." && path.find('/') == std::string::npos ? "" : directory + "/") + "." + BaseOf(path) +
         kHiddenMark + std::to_string(getpid()) + ".XXXXXX";
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return error = Reason(path, EISDIR), false;
    if (!S_ISFIFO(st.st_mode)) return error = "cannot write " + path + ": not a regular file", false;
    fd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error = errno == ENXIO ? "cannot write " + path + ": no one reads the FIFO" : Reason(path, errno);
      return false;
    }
    // O_NONBLOCK was for the open alone, which fails with ENXIO without a reader. Left on, a full
    // pipe would give EAGAIN, which Write takes as final.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    direct_ = true;
    return true;
  }
  RemoveLeftovers(path);
  fd_ = open(DirectoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  // These three are how a file system or kernel without O_TMPFILE answers; other errors are
  // reported as they are.
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temp_ = Hidden(path);
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) temp_.clear();
    else {
      // The umask can only be read by setting it, so it is put back at once. mkostemp makes the
      // file 0600; a mask of 022 turns it into 0644.
      mode_t mask = umask(0);
      umask(mask);
      fchmod(fd_, kNewFileMode & ~mask);
    }
  }
  if (fd_ < 0) return error = Reason(path, errno), false;
  return true;
}

bool OutputFile::Write(const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0 && writeError_ == 0) {
    ssize_t n = write(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = n < 0 ? errno : EIO;
      break;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return writeError_ == 0;
}

bool OutputFile::Commit(const std::string& path, std::string& error) {
  if (writeError_ != 0) return error = Reason(path, writeError_), false;
  if (!direct_ && temp_.empty()) {
    // The unnamed file gets a hidden name of its own, then the one asked for in one step.
    temp_ = Hidden(path);
    temp_.resize(temp_.size() - 6);  // no XXXXXX: the PID keeps it apart
    std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    // linkat does not replace an existing name, and RemoveLeftovers spares one bearing this
    // process's own PID.
    unlink(temp_.c_str());
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      int e = errno;
      temp_.clear();
      return error = Reason(path, e), false;
    }
  }
  int closed = close(fd_);
  // Cleared even when close failed, so that the destructor does not close the number again.
  fd_ = -1;
  if (closed != 0) return error = Reason(path, errno), false;
  if (direct_) return true;
  // When this fails temp_ stays set, and the destructor removes the hidden file.
  if (std::rename(temp_.c_str(), path.c_str()) != 0) return error = Reason(path, errno), false;
  temp_.clear();
  return true;
}

bool WrittenAsDrawing(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool written = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // The trailer says where the cross references begin; the document's information is
    // written just before them.
    std::string tail = ReadBefore(fd, st.st_size, 64);
    std::size_t at = tail.rfind("startxref");
    // 9 is the length of "startxref"; strtol skips the line break before the number.
    long xref = at == std::string::npos ? -1 : std::strtol(tail.c_str() + at + 9, nullptr, 10);
    if (xref > 0 && xref <= st.st_size) {
      std::string info = ReadBefore(fd, xref, 2048);
      std::string title = std::string("/Title (") + kDrawingTitle + ")";
      written = ReadBefore(fd, 5, 5) == "%PDF-" && info.find("/Producer (cairo ") != std::string::npos &&
                info.find(title) != std::string::npos;
    }
  }
  close(fd);
  return written;
}

}  // namespace preview
