// The label file read in 64 KB blocks, handed out in the reader's pieces: the same bytes in
// the same order whatever the pieces' sizes, and the end of the file once they are used up.
#include "host/drive/read_blocks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// BlockReader reads a descriptor ahead in blocks and serves callers from what it holds. The tests
// compare its pieces with the file, move the descriptor's offset beneath it and give it a
// descriptor that cannot be read.
TEST(BlockReader, PiecesOfEverySizeGiveTheFileInOrderThenItsEnd) {
  stikrtest::TempDir dir;
  std::string bytes;
  // Three full blocks and a short one. The values repeat every 251 bytes, which does not divide a
  // block, so swapped blocks would show.
  for (std::size_t i = 0; i < 3 * host::BlockReader::kBlockBytes + 123; ++i) bytes += static_cast<char>(i * 7 % 251);
  std::string path = dir.Path() + "/f";
  std::ofstream(path, std::ios::binary) << bytes;
  // Pieces of 5000 bytes do not divide a block evenly, and the last size exceeds one.
  for (std::size_t piece : {std::size_t{1}, std::size_t{4096}, std::size_t{5000}, host::BlockReader::kBlockBytes,
                            host::BlockReader::kBlockBytes + 1}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    host::BlockReader reader;
    std::string read;
    std::string buffer(piece, '\0');
    std::size_t got = 0;
    while (reader.Read(fd, reinterpret_cast<std::uint8_t*>(buffer.data()), piece, got) && got > 0) {
      ASSERT_LE(got, piece);
      read.append(buffer, 0, got);
    }
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(read == bytes) << read.size() << " bytes read of " << bytes.size();
    close(fd);
  }
}

TEST(BlockReader, AfterAMoveOfTheOffsetTheBytesReadAheadAreForgotten) {
  stikrtest::TempDir dir;
  std::string path = dir.Path() + "/f";
  std::ofstream(path, std::ios::binary) << "0123456789";
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  host::BlockReader reader;
  std::uint8_t buffer[4];
  std::size_t got = 0;
  ASSERT_TRUE(reader.Read(fd, buffer, 4, got));
  ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
  // The first read took in the whole file, so without this call the next would continue with
  // "4567" despite the lseek.
  reader.Forget();
  ASSERT_TRUE(reader.Read(fd, buffer, 4, got));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "2345");
  close(fd);
}

TEST(BlockReader, AReadErrorIsReported) {
  host::BlockReader reader;
  std::uint8_t buffer[16];
  // Starting at 1 shows that the failure itself sets 0.
  std::size_t got = 1;
  EXPECT_FALSE(reader.Read(-1, buffer, sizeof buffer, got));
  EXPECT_EQ(got, 0u);
}

}  // namespace
