// The terminal's key reader on a pipe with a made-up clock: what an Esc is depends on when
// its bytes arrived, however the reads cut them and whenever they are decoded.
#include "host/terminal/key_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::uint16_t>;

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kUp = 0x4800;

class KeyReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    ASSERT_EQ(pipe(wake_), 0);
    reader_ = std::make_unique<host::KeyReader>(fds_[0], [this] { return now_; }, wake_[0]);
  }
  void TearDown() override {
    for (int fd : {fds_[0], fds_[1], wake_[0], wake_[1]})
      if (fd >= 0) close(fd);
  }
  // The bytes come in at `at` and are read at once.
  void Arrive(std::uint64_t at, const std::string& bytes) {
    now_ = at;
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    reader_->Read(0);
  }
  Keys TakeAt(std::uint64_t at) {
    now_ = at;
    return reader_->TakeKeys();
  }

  int fds_[2] = {-1, -1};
  int wake_[2] = {-1, -1};
  std::uint64_t now_ = 1000;
  std::unique_ptr<host::KeyReader> reader_;
};

struct Arrival {
  std::uint64_t at;
  std::string bytes;
};

struct Case {
  const char* name;
  std::vector<Arrival> arrivals;
  std::uint64_t decidedAt;  // the keys are all known by then, and not all a moment before
  Keys keys;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"lone Esc after its timeout", {{0, "\x1b"}}, 25, {kEsc}},
      {"Esc and a key within the gap are Alt", {{0, "\x1b"}, {10, "x"}}, 10, {0x2D00}},
      {"Esc and a key in one read are Alt", {{0, "\x1bx"}}, 0, {0x2D00}},
      {"a key after the lone Esc's timeout is a key of its own",
       {{0, "\x1b"}, {25, "x"}}, 25, {kEsc, 0x2D78}},
      {"a sequence split across reads", {{0, "\x1b["}, {60, "A"}}, 60, {kUp}},
      {"a sequence split into single bytes", {{0, "\x1b"}, {5, "["}, {90, "A"}}, 90, {kUp}},
      {"the rest of a sequence after its gap", {{0, "\x1b["}, {100, "A"}}, 100, {0x1A00, 0x1E41}},
      {"a cut sequence is dropped after its gap", {{0, "\x1b[1;5"}, {100, "q"}}, 100, {0x1071}},
      {"UTF-8 split across reads", {{0, "\xc3"}, {1, "\xa9"}}, 1, {0x0082}},
      {"keys before a trailing Esc are not held back", {{0, "ab\x1b"}}, 25, {0x1E61, 0x3062, kEsc}},
      {"two Esc presses apart", {{0, "\x1b"}, {200, "\x1b"}}, 225, {kEsc, kEsc}},
      // Keys decoded ahead of a sequence in the same read: its gaps count from its own bytes.
      {"keys typed ahead, then a sequence split across reads", {{0, "  \x1b["}, {60, "A"}}, 60,
       {0x3920, 0x3920, kUp}},
      {"keys typed ahead, then the rest of a sequence after its gap", {{0, "ab\x1b["}, {100, "A"}}, 100,
       {0x1E61, 0x3062, 0x1A00, 0x1E41}},
      {"keys typed ahead, then an Esc that waits", {{0, "  \x1b"}, {10, "x"}}, 10, {0x3920, 0x3920, 0x2D00}},
  };
  return cases;
}

// Decoding after every read, or only once all has arrived, gives the same keys: the moments
// the bytes arrived decide, not when they are decoded.
TEST_F(KeyReaderTest, EscIsToldByWhenItsBytesArrived) {
  for (bool eachRead : {true, false}) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(testing::Message() << c.name << (eachRead ? ", decoded at each read" : ""));
      host::KeyReader reader(fds_[0], [this] { return now_; });
      Keys got;
      for (const Arrival& a : c.arrivals) {
        now_ = a.at;
        ASSERT_EQ(write(fds_[1], a.bytes.data(), a.bytes.size()), static_cast<ssize_t>(a.bytes.size()));
        reader.Read(0);
        if (eachRead) {
          for (std::uint16_t k : reader.TakeKeys()) got.push_back(k);
        }
      }
      if (c.decidedAt > c.arrivals.back().at) {
        now_ = c.decidedAt - 1;
        for (std::uint16_t k : reader.TakeKeys()) got.push_back(k);
        EXPECT_NE(got, c.keys) << "known too early";
      }
      now_ = c.decidedAt;
      for (std::uint16_t k : reader.TakeKeys()) got.push_back(k);
      EXPECT_EQ(got, c.keys);
      now_ += 1000;
      EXPECT_TRUE(reader.TakeKeys().empty());
    }
  }
}

TEST_F(KeyReaderTest, WaitsNoLongerThanAPendingSequenceMay) {
  EXPECT_EQ(reader_->WaitMs(500), 500);
  Arrive(1000, "\x1b");
  now_ = 1010;
  EXPECT_EQ(reader_->WaitMs(500), 15);  // the lone Esc's 25 ms
  EXPECT_EQ(reader_->WaitMs(5), 5);
  Arrive(1020, "[");
  now_ = 1030;
  EXPECT_TRUE(reader_->TakeKeys().empty());
  EXPECT_EQ(reader_->WaitMs(500), 90);  // a begun sequence's 100 ms from its last byte
  now_ = 1200;
  EXPECT_EQ(reader_->WaitMs(500), 0);
  EXPECT_EQ(reader_->TakeKeys(), Keys{0x1A00});
  EXPECT_EQ(reader_->WaitMs(500), 500);
}

// Waiting without a limit stays so until a sequence is pending, which sets its own.
TEST_F(KeyReaderTest, AWaitWithoutLimitIsCutOnlyByAPendingSequence) {
  EXPECT_EQ(reader_->WaitMs(-1), -1);
  Arrive(1000, "\x1b");
  now_ = 1010;
  EXPECT_EQ(reader_->WaitMs(-1), 15);
  now_ = 1030;
  EXPECT_EQ(reader_->TakeKeys(), Keys{0x011B});
  EXPECT_EQ(reader_->WaitMs(-1), -1);
}

TEST_F(KeyReaderTest, AddedBytesCountFromWhenTheyArrived) {
  reader_->Add("\x1b", 1000);
  reader_->Add("x", 1030);
  EXPECT_EQ(TakeAt(1030), (Keys{kEsc, 0x2D78}));
  reader_->Add("\x1b", 1040);
  reader_->Add("x", 1050);
  EXPECT_EQ(TakeAt(5000), Keys{0x2D00});
}

TEST_F(KeyReaderTest, AWaitEndsWithABytePutIntoTheWakeDescriptor) {
  ASSERT_EQ(write(wake_[1], "w", 1), 1);
  auto start = std::chrono::steady_clock::now();
  reader_->Read(5000);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_TRUE(reader_->TakeKeys().empty());
  EXPECT_FALSE(reader_->HungUp());
  char byte = 0;
  EXPECT_EQ(read(wake_[0], &byte, 1), 1) << "the reader must leave the wake byte alone";
}

TEST_F(KeyReaderTest, AWaitEndsWithTheBytesThatCome) {
  ASSERT_EQ(write(fds_[1], "q", 1), 1);
  reader_->Read(5000);
  EXPECT_EQ(reader_->TakeKeys(), Keys{0x1071});
}

TEST_F(KeyReaderTest, TheEndOfTheInputIsAHangUp) {
  Arrive(1000, "a");
  EXPECT_FALSE(reader_->HungUp());
  close(fds_[1]);
  fds_[1] = -1;
  reader_->Read(0);
  EXPECT_TRUE(reader_->HungUp());
  EXPECT_EQ(TakeAt(1000), Keys{0x1E61});
}

}  // namespace
