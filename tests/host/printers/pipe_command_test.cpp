// The print command of a "|command" target on its own: what it is given arrives, its exit
// status is the job's verdict, it runs in a session of its own, a stopped one is seen and
// ended, and commands left to finish are reaped or waited for at the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "host/printers/pipe_command.h"
#include "printer_fixture.h"

namespace {

using namespace printertest;

// Writes text to the command's input, as far as it reads it, and closes it.
void Feed(int fd, const std::string& text) {
  ASSERT_GE(fd, 0);
  std::signal(SIGPIPE, SIG_IGN);  // a command that has gone fails the write instead
  std::size_t at = 0;
  while (at < text.size()) {
    ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n > 0) at += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EPIPE) break;
    else usleep(1000);
  }
  close(fd);
}

struct VerdictCase {
  const char* what;
  const char* command;  // OUT stands for the output file
  int verdict;
};

class PipeCommandVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(PipeCommandVerdict, TheExitStatusIsTheJobsVerdict) {
  const VerdictCase& c = GetParam();
  TempDir dir;
  std::string out = dir / "out";
  std::string command = c.command;
  if (std::size_t at = command.find("OUT"); at != std::string::npos) command.replace(at, 3, "'" + out + "'");
  host::PipeCommand pipe;
  Feed(pipe.Start(command), "label bytes");
  EXPECT_TRUE(pipe.Running());
  EXPECT_EQ(pipe.Verdict({}), c.verdict) << c.what;
  EXPECT_FALSE(pipe.Running());
  if (c.verdict == 0) {
    EXPECT_EQ(Slurp(out), "label bytes");
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, PipeCommandVerdict,
                         ::testing::Values(VerdictCase{"Delivered", "cat > OUT", 0},
                                           VerdictCase{"Fails", "cat > /dev/null; exit 3", 160},
                                           VerdictCase{"KilledBySignal", "cat > /dev/null; kill -9 $$", 160},
                                           VerdictCase{"NoSuchCommand", "stikr-no-such-spooler-command", 160}),
                         [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.what); });

TEST(PipeCommand, RunsInASessionOfItsOwnWithoutATerminal) {
  TempDir dir;
  std::string out = dir / "ids";
  host::PipeCommand pipe;
  // The session id is field 6 of /proc/PID/stat; "tty" says whether it has a terminal.
  Feed(pipe.Start("cat >/dev/null; echo $$ $(cut -d' ' -f6 /proc/$$/stat) $(tty >/dev/null 2>&1 < /dev/tty && echo tty || echo none) > '" +
                  out + "'"),
       "");
  ASSERT_EQ(pipe.Verdict({}), 0);
  std::string ids = Slurp(out);
  std::string pid = ids.substr(0, ids.find(' '));
  EXPECT_EQ(ids, pid + " " + pid + " none\n") << "its own session leader, no controlling terminal";
}

TEST(PipeCommand, AStoppedCommandIsSeenAndEnded) {
  TempDir dir;
  std::string out = dir / "pid";
  host::PipeCommand pipe;
  int fd = pipe.Start("echo $$ > '" + out + "'; kill -STOP $$; cat > /dev/null");
  ASSERT_GE(fd, 0);
  pid_t pid = PidIn(out);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 200 && !pipe.Stopped(); ++i) usleep(10'000);
  EXPECT_TRUE(pipe.Stopped());
  pipe.End();
  close(fd);
  EXPECT_EQ(pipe.Verdict({}), 160);
  EXPECT_TRUE(GoneWithin(pid, 2000)) << "ended though it was stopped";
}

TEST(PipeCommand, AVerdictGivenUpLeavesTheCommandToFinishAndItIsReapedLater) {
  TempDir dir;
  std::string out = dir / "done";
  host::PipeCommand pipe;
  Feed(pipe.Start("cat > /dev/null; sleep 0.3; echo done > '" + out + "'"), "x");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pipe.Verdict([] { return true; }), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(pipe.Earlier(), 1u);
  pipe.FinishAll();  // waits for it
  EXPECT_EQ(Slurp(out), "done\n");
  EXPECT_EQ(pipe.Earlier(), 0u);

  Feed(pipe.Start("cat > /dev/null"), "y");
  pipe.Leave(false);
  EXPECT_FALSE(pipe.Running());
  EXPECT_EQ(pipe.Earlier(), 1u);
  for (int i = 0; i < 200 && pipe.Earlier() > 0; ++i) {
    usleep(10'000);
    pipe.ReapEnded();
  }
  EXPECT_EQ(pipe.Earlier(), 0u) << "reaped once it ended";
}

}  // namespace
