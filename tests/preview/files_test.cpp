// What the drawing reads and writes: only regular files are read, at once or refused; a
// drawing goes only into a regular file or a FIFO someone reads, under its name only once
// whole, so no end of a run leaves a half file; beside its input it replaces only a drawing
// of its own; it never replaces the label file, by any name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "preview/preview_fixture.h"
#include "support/peak_memory.h"

namespace {

using previewtest::Ran;
using previewtest::RunStikr;
using Clock = std::chrono::steady_clock;

// The program, ended after 10 s: a run that waits for a FIFO's other end fails, not hangs.
Ran RunBounded(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.begin(), {"timeout", "10", previewtest::StikrBinary()});
  return previewtest::RunProcess(args, dir);
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  names.erase("stdout.txt");
  names.erase("stderr.txt");
  return names;
}

TEST(DrawingFiles, WhatIsNotARegularFileIsNotReadAndAnswersAtOnce) {
  stikrtest::TempDir dir;
  dir.MakeDir("folder");
  ASSERT_EQ(mkfifo((dir / "nowriter.prn").c_str(), 0600), 0);
  for (const std::string& input : {dir / "folder", dir / "nowriter.prn", std::string("/dev/zero")}) {
    Clock::time_point start = Clock::now();
    Ran ran = RunBounded({"--render", "--output", dir / "out.pdf", input}, dir.Path());
    EXPECT_LT(SecondsSince(start), 5) << input;
    EXPECT_EQ(ran.exitCode, 100) << input << ": " << ran.err;
    EXPECT_EQ(ran.err.rfind("stikr: cannot read " + input + ": ", 0), 0u) << ran.err;
    EXPECT_FALSE(dir.Exists("out.pdf")) << input;
  }
}

TEST(DrawingFiles, ADrawingGoesOnlyWhereItCanBeWrittenWhole) {
  stikrtest::TempDir dir;
  std::string example = previewtest::SourceDir() + "/examples/Stikr.LBL";
  ASSERT_EQ(mkfifo((dir / "fifo.pdf").c_str(), 0600), 0);
  struct Case {
    std::string output, err;
  };
  for (const Case& c : {Case{"/dev/full", "stikr: cannot write /dev/full: not a regular file\n"},
                        Case{dir / "fifo.pdf", "stikr: cannot write " + (dir / "fifo.pdf") + ": no one reads the FIFO\n"},
                        Case{dir.Path(), "stikr: cannot write " + dir.Path() + ": Is a directory\n"}}) {
    Clock::time_point start = Clock::now();
    Ran ran = RunBounded({"--preview", "--output", c.output, example}, dir.Path());
    EXPECT_LT(SecondsSince(start), 5) << c.output;
    EXPECT_EQ(ran.exitCode, 101) << c.output;
    EXPECT_EQ(ran.out, "") << c.output;
    EXPECT_NE(ran.err.find(c.err), std::string::npos) << ran.err;
  }
  // A FIFO with a reader takes the drawing as it is made. The reading end is open before the
  // program starts, and a writing end of the test's own keeps the reader from an early end of
  // file until the program is done: no wait on when the reader comes.
  int in = open((dir / "fifo.pdf").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(in, 0);
  int held = open((dir / "fifo.pdf").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK), 0);
  pid_t reader = fork();
  if (reader == 0) {
    close(held);
    int out = open((dir / "read.pdf").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char buffer[4096];
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) {
      if (write(out, buffer, static_cast<std::size_t>(n)) != n) _exit(1);
    }
    _exit(0);
  }
  close(in);
  Ran ran = RunStikr({"--preview", "--output", dir / "fifo.pdf", example}, dir.Path());
  close(held);
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_NE(previewtest::ReadAll(dir / "read.pdf").find("%%EOF"), std::string::npos);
  EXPECT_NE(previewtest::ReadPdfWords(dir / "read.pdf").Find("PARCEL"), nullptr);
}

// The process holds a file open in dir other than the label files, its drawing, and has
// written pages into it.
bool DrawingUnderWay(pid_t pid, const std::string& dir) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code e;
  for (const auto& fd : std::filesystem::directory_iterator(fds, e)) {
    std::string target = std::filesystem::read_symlink(fd.path(), e);
    if (target.rfind(dir + "/", 0) != 0 || target.find(".lbl") != std::string::npos) continue;
    struct stat st {};
    if (stat(fd.path().c_str(), &st) == 0 && st.st_size > 100000) return true;
  }
  return false;
}

// Each end of a run in the middle of its drawing, a signal it can catch or the kill: the
// drawing before it stays whole, and nothing else is left in the directory, not even a
// hidden file.
TEST(DrawingFiles, NoEndOfARunLeavesAHalfDrawing) {
  stikrtest::TempDir dir;
  std::string file;
  for (int n = 1; n <= 20000; ++n) file += "Label " + std::to_string(n) + "\r\nA street\r\nA town\r\n\r\n";
  previewtest::WriteAll(dir / "many.lbl", file);
  previewtest::WriteAll(dir / "few.lbl", "One\r\n");
  ASSERT_EQ(RunStikr({"--preview", "--output", "many.pdf", "few.lbl"}, dir.Path()).exitCode, 0);
  std::string before = previewtest::ReadAll(dir / "many.pdf");
  std::set<std::string> names = Names(dir.Path());
  for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGKILL}) {
    SCOPED_TRACE(strsignal(signo));
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.Path().c_str()) != 0) _exit(125);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string binary = previewtest::StikrBinary();
      execl(binary.c_str(), binary.c_str(), "--preview", "--output", "many.pdf", "many.lbl", nullptr);
      _exit(127);
    }
    Clock::time_point start = Clock::now();
    while (!DrawingUnderWay(pid, dir.Path()) && SecondsSince(start) < 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, signo);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << "ended before the signal";
    EXPECT_EQ(Names(dir.Path()), names);
    EXPECT_EQ(previewtest::ReadAll(dir / "many.pdf"), before);
  }
}

// Written as cairo writes a PDF, with another title.
const char kOtherPdf[] =
    "%PDF-1.5\n1 0 obj\n<< /Producer (cairo 1.16.0 (https://cairographics.org))\n   /Title (Report)\n>>\n"
    "endobj\nxref\n0 2\ntrailer\n<< /Size 2 /Info 1 0 R >>\nstartxref\n110\n%%EOF\n";

TEST(DrawingFiles, BesideItsInputADrawingReplacesOnlyADrawingOfItsOwn) {
  stikrtest::TempDir dir;
  previewtest::WriteAll(dir / "a.lbl", "Ann\r\n\r\nBob\r\n");
  previewtest::WriteAll(dir / "a.prn", "Ann\r\n\n\r\n\rBob\r\n");
  for (const std::string& other : {std::string("my notes"), std::string(kOtherPdf)}) {
    for (const char* command : {"--preview", "--render"}) {
      std::string input = std::string(command) == "--preview" ? "a.lbl" : "a.prn";
      previewtest::WriteAll(dir / "a.pdf", other);
      Ran ran = RunStikr({command, input}, dir.Path());
      EXPECT_EQ(ran.exitCode, 1) << command;
      EXPECT_EQ(ran.err, "stikr: a.pdf is not a drawing of stikr: name the drawing's file with --output\n");
      EXPECT_EQ(previewtest::ReadAll(dir / "a.pdf"), other);
    }
  }
  std::filesystem::remove(dir / "a.pdf");
  for (const char* input : {"a.lbl", "a.prn", "a.lbl"}) {
    Ran ran = RunStikr({std::string(input) == "a.lbl" ? "--preview" : "--render", input}, dir.Path());
    EXPECT_EQ(ran.exitCode, 0) << input << ": " << ran.err;
    EXPECT_EQ(ran.out, std::string("Drew 2 label(s) in a.pdf\n")) << input;
  }
  Ran ran = RunStikr({"--preview", "--output", "a.pdf", "a.lbl"}, dir.Path());
  previewtest::WriteAll(dir / "a.pdf", "my notes");
  ran = RunStikr({"--preview", "--output", "a.pdf", "a.lbl"}, dir.Path());
  EXPECT_EQ(ran.exitCode, 0) << "named with --output, it is replaced: " << ran.err;
}

// The drive finds the label file in any case: the drawing's name may be the label file's
// under another spelling, or another link to it.
TEST(DrawingFiles, NeverTheLabelFileByAnotherName) {
  stikrtest::TempDir dir;
  const std::string labels = "Ann\r\n\r\nBob\r\n";
  previewtest::WriteAll(dir / "labels.lbl", labels);
  previewtest::WriteAll(dir / "mail.pdf", labels);
  ASSERT_EQ(link((dir / "labels.lbl").c_str(), (dir / "hard.lbl").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the drawing's name
  };
  for (const Case& c : {Case{{"--preview", "--output", "labels.lbl", "LABELS.LBL"}, "labels.lbl"},
                        Case{{"--preview", "--output", "hard.lbl", "labels.lbl"}, "hard.lbl"},
                        Case{{"--preview", "--output", "mail.pdf", "MAIL.PDF"}, "mail.pdf"},
                        Case{{"--preview", "mail.PDF"}, "mail.pdf"}}) {
    Ran ran = RunStikr(c.args, dir.Path());
    EXPECT_EQ(ran.exitCode, 1) << c.args[2];
    EXPECT_EQ(ran.err, "stikr: the drawing would overwrite " + c.named + ": name another file with --output\n");
    EXPECT_TRUE(previewtest::ReadAll(dir / "labels.lbl") == labels) << "labels.lbl replaced";
    EXPECT_TRUE(previewtest::ReadAll(dir / "mail.pdf") == labels) << "mail.pdf replaced";
  }
}

long PeakKilobytes(const std::vector<std::string>& args, const std::string& dir) {
  return stikrtest::PeakKilobytes(previewtest::StikrBinary(), args, dir);
}

// Twenty times the labels, or the lines of a capture, take no more memory: the pages are
// written as they are drawn.
TEST(DrawingFiles, MemoryDoesNotGrowWithTheRun) {
  stikrtest::TempDir dir;
  auto labels = [](int count) {
    std::string file;
    for (int n = 1; n <= count; ++n) file += "Label " + std::to_string(n) + "\r\nA street\r\nA town\r\n\r\n";
    return file;
  };
  previewtest::WriteAll(dir / "short.lbl", labels(2000));
  previewtest::WriteAll(dir / "long.lbl", labels(40000));
  std::string feeds;
  for (int i = 0; i < 20000; ++i) feeds += "\x0C\r\n";
  previewtest::WriteAll(dir / "short.prn", feeds);
  for (int i = 0; i < 19; ++i) feeds += feeds.substr(0, 60000);
  previewtest::WriteAll(dir / "long.prn", feeds);
  for (const char* command : {"--preview", "--render"}) {
    std::string kind = std::string(command) == "--preview" ? ".lbl" : ".prn";
    long few = PeakKilobytes({command, "--output", "short.pdf", "short" + kind}, dir.Path());
    long many = PeakKilobytes({command, "--output", "long.pdf", "long" + kind}, dir.Path());
    EXPECT_LT(many - few, 4096) << command << ": " << few << " KB, then " << many << " KB";
  }
}

}  // namespace
