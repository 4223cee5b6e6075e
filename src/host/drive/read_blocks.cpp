#include "host/drive/read_blocks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// One read(2), tried again when a signal interrupts it.
bool ReadOnce(int fd, std::uint8_t* into, std::size_t size, std::size_t& got) {
  for (;;) {
    ssize_t n = read(fd, into, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool BlockReader::Read(int fd, std::uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (at_ == filled_) {
    // A piece as large as a block needs no block between.
    if (size >= kBlockBytes) return ReadOnce(fd, buffer, size, got);
    if (block_.empty()) block_.resize(kBlockBytes);
    at_ = filled_ = 0;
    if (!ReadOnce(fd, block_.data(), block_.size(), filled_)) return false;
  }
  got = std::min(size, filled_ - at_);
  std::memcpy(buffer, block_.data() + at_, got);
  at_ += got;
  return true;
}

}  // namespace host
