// The open of a label file against a name that is swapped for a named pipe meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "drive_fixture.h"

namespace {

using drivetest::TempTree;

// A writer that waits on a named pipe is let go exactly when somebody opens the pipe for
// reading: it counts the opens, the side effect the drive must never have.
class PipeWatch {
 public:
  explicit PipeWatch(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~PipeWatch() {
    stop_ = true;
    int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // lets the writer go
    thread_.join();
    if (reader >= 0) close(reader);
  }
  int Opens() const { return opens_; }

 private:
  void Run() {
    for (;;) {
      int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) close(fd);
      if (stop_) return;
      if (fd >= 0) ++opens_;
    }
  }

  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<int> opens_{0};
  std::thread thread_;
};

// Puts the pipe and the regular file at `name` by turns, each by an atomic rename.
class Swapper {
 public:
  Swapper(const TempTree& tree, std::string name)
      : tree_(tree), name_(std::move(name)), thread_([this] { Run(); }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Put(const char* keep) {
    std::string next = tree_.Path("next");
    link(tree_.Path(keep).c_str(), next.c_str());
    std::rename(next.c_str(), tree_.Path(name_).c_str());
  }
  void Run() {
    while (!stop_) {
      Put("pipe.keep");
      Put("regular.keep");
    }
  }

  const TempTree& tree_;
  std::string name_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(DriveOpen, NameSwappedForANamedPipeIsNeverOpened) {
  TempTree tree;
  tree.File("regular.keep", "label\r\n");
  ASSERT_EQ(mkfifo(tree.Path("pipe.keep").c_str(), 0644), 0);
  tree.File("LABEL.LBL", "label\r\n");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  int tries = 0, opened = 0, pipeOpens = 0;
  {
    PipeWatch watch(tree.Path("pipe.keep"));
    Swapper swapper(tree, "LABEL.LBL");
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
      int handle = -1;
      ++tries;
      if (drive->OpenRead("LABEL.LBL", handle) != pc::kDosOk) continue;
      ++opened;
      drive->Close(handle);
    }
    pipeOpens = watch.Opens();
  }
  EXPECT_EQ(pipeOpens, 0) << "the pipe was opened; " << opened << " opens of " << tries;
  EXPECT_GT(opened, 0) << "the regular file was never opened in " << tries << " tries";
}

}  // namespace
