// The terminal host on a pseudo terminal of its own: when the screen and the bell are written
// around the speaker's tones and the PC's sleeps, read back from the terminal's other end.
#include "host/linux_host.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the terminal received, each piece with the moment it was read.
struct Piece {
  Clock::time_point at;
  std::string bytes;
};

class Received {
 public:
  std::vector<Piece> pieces;
  int status = -1;

  std::string All() const { return WithoutCommands(pieces.size()); }
  // When the text first arrived whole (the end of the piece that completed it).
  Clock::time_point When(const std::string& text) const {
    for (std::size_t n = 1; n <= pieces.size(); ++n) {
      if (WithoutCommands(n).find(text) != std::string::npos) return pieces[n - 1].at;
    }
    return Clock::time_point::max();
  }

 private:
  // The bytes of the first `count` pieces, without the terminal's operating system commands
  // (ESC ] ... BEL, such as curses' reset of the colours), whose ending BEL is no bell.
  std::string WithoutCommands(std::size_t count) const {
    std::string all;
    for (std::size_t i = 0; i < count; ++i) all += pieces[i].bytes;
    for (std::size_t at = all.find("\x1b]"); at != std::string::npos; at = all.find("\x1b]", at)) {
      std::size_t end = all.find('\a', at);
      all.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return all;
  }
};

// Text into the shown page of the colour adapter, from column 0 of `row`.
void Put(int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto offset = static_cast<std::uint16_t>((row * 80 + static_cast<int>(i)) * 2);
    pc::WriteByte(0xB800, offset, static_cast<std::uint8_t>(text[i]));
  }
}

// One tone of the error beep: the speaker on for 5 ms.
void Tone() {
  pc::SpeakerOn(110);
  pc::DelayMs(5);
  pc::SpeakerOff();
}

// Runs `program` in a child process whose controlling terminal is a new pseudo terminal of
// 80 x 25, on the host opened there, and reads all the child writes until it ends.
Received RunOnTerminal(const std::function<void(host::LinuxHost&)>& program) {
  Received received;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return received;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);  // the settings' defaults
    std::string error;
    std::unique_ptr<host::LinuxHost> terminal = host::LinuxHost::Open(error);
    if (!terminal) _exit(2);
    pc::ConfigureVideo(terminal->VideoConfiguration());
    pc::SetHost(terminal.get());
    program(*terminal);
    terminal->Restore();
    _exit(0);
  }
  char buffer[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child and its terminal are gone
    received.pieces.push_back({Clock::now(), std::string(buffer, static_cast<std::size_t>(n))});
  }
  close(master);
  waitpid(child, &received.status, 0);
  return received;
}

TEST(LinuxHostBell, GoesOutWithTheScreenAfterTheTonesAndNotWithTheOnesUnderThem) {
  Received got = RunOnTerminal([](host::LinuxHost& terminal) {
    Put(0, "BEFORE");
    terminal.Present();
    Put(1, "UNDER THE TONES");  // written into video memory while the tones sound
    for (int i = 0; i < 4; ++i) {
      Tone();
      pc::DelayMs(10);
    }
    Tone();
    Put(1, "AFTER THE TONES");
    terminal.PollKeys();  // the program looks at the keys again: the screen is shown
  });
  ASSERT_TRUE(WIFEXITED(got.status) && WEXITSTATUS(got.status) == 0) << got.status;
  std::string all = got.All();
  std::size_t before = all.find("BEFORE");
  std::size_t after = all.find("AFTER");
  std::size_t bell = all.find('\a');
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(all.find("UNDER"), std::string::npos) << "the screen under the tones was written";
  ASSERT_NE(bell, std::string::npos);
  EXPECT_GT(bell, after) << "the bell went out before the screen that follows the tones";
  EXPECT_EQ(all.find('\a', bell + 1), std::string::npos) << "one bell for the five tones";
}

// A sleep long enough to be seen shows the screen held with the bell before it sleeps: a
// message written after a tone stays in view for the sleep, with the bell.
TEST(LinuxHostBell, ALongSleepShowsTheHeldScreenFirst) {
  constexpr unsigned kHoldMs = 600;
  Received got = RunOnTerminal([](host::LinuxHost&) {
    Put(0, "QUIET");
    Tone();
    Put(1, "HELD MESSAGE");
    pc::DelayMs(kHoldMs);
    Put(2, "LATER");
    pc::DelayMs(kHoldMs);
  });
  ASSERT_TRUE(WIFEXITED(got.status) && WEXITSTATUS(got.status) == 0) << got.status;
  std::string all = got.All();
  ASSERT_NE(all.find("LATER"), std::string::npos);
  std::size_t bell = all.find('\a');
  ASSERT_NE(bell, std::string::npos);
  EXPECT_LT(bell, all.find("LATER"));
  auto shown = got.When("HELD MESSAGE");
  auto later = got.When("LATER");
  ASSERT_NE(shown, Clock::time_point::max());
  EXPECT_GE(later - shown, std::chrono::milliseconds(kHoldMs / 2))
      << "the message was not in view during the sleep";
  EXPECT_LE(got.When("\a"), shown) << "the bell came after the message it goes with";
}

// The bell of an error beep just before the end (a fatal report) still sounds.
TEST(LinuxHostBell, ABellStillDueAtTheEndGoesOutWithTheLastScreen) {
  Received got = RunOnTerminal([](host::LinuxHost&) {
    Tone();
    Put(6, "LAST WORDS");
  });
  ASSERT_TRUE(WIFEXITED(got.status) && WEXITSTATUS(got.status) == 0) << got.status;
  std::string all = got.All();
  std::size_t words = all.find("LAST WORDS");
  ASSERT_NE(words, std::string::npos);
  std::size_t bell = all.find('\a');
  ASSERT_NE(bell, std::string::npos);
  EXPECT_GT(bell, words);
}

}  // namespace
