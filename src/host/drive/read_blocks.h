// A file read in large blocks and handed out in the pieces asked for: the label file's reader
// takes 4096 bytes at a time, the kernel is asked for 64 KB, so a pass over a large file
// makes a sixteenth of the read calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class BlockReader {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  // Up to `size` bytes of `fd` into `buffer`; `got` is 0 at the end of the file. False on a
  // read error (errno tells which); an interrupted read is tried again.
  bool Read(int fd, std::uint8_t* buffer, std::size_t size, std::size_t& got);
  // Forgets the bytes read ahead: the file's offset was moved, and the next read starts there.
  void Forget() { at_ = filled_ = 0; }

 private:
  std::vector<std::uint8_t> block_;
  std::size_t at_ = 0;      // the next byte of the block to hand out
  std::size_t filled_ = 0;  // bytes in the block
};

}  // namespace host
