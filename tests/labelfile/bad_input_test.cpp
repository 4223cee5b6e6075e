// The label file reader behind a drive that misbehaves as real ones do: reads that give
// fewer bytes than asked for (pipes, network file systems), and reads that fail part way
// (a failing disk). Short reads change nothing; a failed read ends the program with the
// run-time's report and never shows a label made of what came before the failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "labelfile/flaky_drive.h"
#include "labelfile/label_fixture.h"
#include "pc/dos.h"
#include "pc/host.h"

namespace {

using labelfile::labelBlock;
using labelfile::labelNumber;
using labelfile::labelSettings;

using labeltest::FlakyDrive;
using labeltest::FlakyHost;

class BadInputTest : public labeltest::LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    flaky_ = std::make_unique<FlakyHost>(Host());
    pc::SetHost(flaky_.get());
  }
  void TearDown() override {
    labelfile::CloseLabelFile();
    pc::SetHost(&Host());
    LabelTest::TearDown();
  }
  FlakyDrive& Drive() { return flaky_->Flaky(); }

  void Open(const std::string& bytes) {
    std::string name = PutFile("TEST.LBL", bytes);
    labelfile::labelFileName = name;
    labelfile::OpenLabelFile(pc::String(name));
  }
  // Everything the reader makes of the file, label by label: numbers, lines, comments and
  // the settings in force, then a reload's first label.
  std::string Transcript(const std::string& bytes) {
    Open(bytes);
    std::string out;
    for (int guard = 0; guard < 1000 && !labelfile::AtEndOfLabelFile(); ++guard) {
      std::uint16_t before = labelNumber;
      labelfile::ReadNextLabel();
      if (labelNumber != before) out += Describe();
    }
    labelfile::ReloadLabelFile();
    return out + "reload " + Describe();
  }
  static std::string Describe() {
    std::string s = "#" + std::to_string(labelNumber) + " margin " +
                    std::to_string(labelSettings.leftMargin) + " height " +
                    std::to_string(labelSettings.labelHeight) + " skip " +
                    std::to_string(labelSettings.skipLines) + " comment [" +
                    labelBlock.comment.str() + "]";
    for (int i = 0; i < labelBlock.lineCount; ++i) {
      s += " [" + labelBlock.lines[static_cast<std::size_t>(i)].str() + "]";
      s += static_cast<char>(labelSettings.lineAttributeLetters[static_cast<std::size_t>(i)]);
    }
    return s + "\n";
  }

 private:
  std::unique_ptr<FlakyHost> flaky_;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

struct File {
  const char* what;
  std::string bytes;
  int labels;
};

// Files whose line ends, long lines and end marks fall on every kind of read boundary.
const std::vector<File>& Files() {
  using namespace std::string_literals;
  static const std::vector<File> files = {
      {"CR LF, commands, comments",
       "@M7\r\n.first\r\nAnn\r\n1 Road\r\n\r\n\r\n@AHB\r\n@L2\r\nBob\r\n2 Lane\r\nskipped\r\n\r\nCy\r\n", 3},
      {"CR only and LF only", "One\rTwo\r\rThree\nFour\n\nFive\r\n\n\rSix", 4},
      {"a CR LF pair on every boundary", Repeat('x', 4095) + "\r\nB\r\n\r\n" + Repeat('y', 4094) + "\r\nC", 2},
      {"lines far longer than kept",
       Repeat('a', 5000) + "\r\n" + Repeat('b', 161) + "\rc\r\n\r\n@S" + Repeat(' ', 100) + "9\r\nd", 2},
      {"NUL and control bytes", "A\0B\r\n\x01\x02\r\n@M\0" "3\r\n\r\n.\0\r\n\0\r\n"s, 2},
      {"1Ah ends the file", "One\r\n\r\nTwo\x1a" "Three\r\n", 2},
      {"nothing but empty lines", "\r\n\r\n\n\r\r\n", 0},
  };
  return files;
}

TEST_F(BadInputTest, ShortReadsGiveTheSameLabels) {
  for (const auto& [what, bytes, labels] : Files()) {
    SCOPED_TRACE(what);
    ResetProgram();
    std::string whole = Transcript(bytes);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), labels + 1) << whole;
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{159},
                              std::size_t{4095}}) {
      SCOPED_TRACE("reads of at most " + std::to_string(chunk) + " bytes");
      ResetProgram();
      Drive().chunk = chunk;
      EXPECT_EQ(Transcript(bytes), whole);
      Drive().chunk = SIZE_MAX;
    }
  }
}

// Where the failing read comes, what was on the screen stays there, and the run-time's
// report follows it; the label in hand is never one cut short by the failure.
TEST_F(BadInputTest, AFailedReadEndsWithTheRunTimeReport) {
  const std::string longFirst = Repeat('L', 5000) + "\r\nsecond line\r\n\r\nNext\r\n";
  const std::string twoLabels = "Ann\r\n\r\n" + Repeat('.', 5000) + "\r\nBob\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t failAfter;
    int labelsBefore;  // labels read before the failing step
    int shownBefore;   // the label number on screen when the program ends
  };
  const std::vector<Case> cases = {
      {"the very first read", "Ann\r\n", 0, 0, 0},
      {"inside a line longer than the buffer", longFirst, 4096, 0, 0},
      {"in the label's second line", "Ann\r\nRoad\r\n", 7, 0, 0},
      {"while stepping to the next label", twoLabels, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgram();
    Drive().failAfter = SIZE_MAX;
    Drive().delivered = 0;
    Open(c.bytes);
    for (int i = 0; i < c.labelsBefore; ++i) labelfile::ReadNextLabel();
    ASSERT_EQ(labelNumber, c.labelsBefore);
    Drive().failAfter = Drive().delivered + c.failAfter;
    int code = ExitCodeOf([] {
      labelfile::ReadNextLabel();
      labelfile::ReadNextLabel();
    });
    EXPECT_EQ(code, 100);
    EXPECT_EQ(labelNumber, c.shownBefore);
    // The report goes where the cursor is and scrolls the screen, as DOS's does.
    stikrtest::Screen screen = stikrtest::Screen::Capture();
    EXPECT_TRUE(screen.Contains("Runtime error 100: Disk read error")) << screen.Dump();
    EXPECT_EQ(Shown(), c.shownBefore == 1 ? std::vector<std::uint16_t>{1} : std::vector<std::uint16_t>{});
  }
}

TEST_F(BadInputTest, TheEndOfFileQuestionItselfReportsAFailedRead) {
  Open("Ann\r\n\r\n");
  labelfile::ReadNextLabel();
  ASSERT_EQ(labelNumber, 1);
  // The whole file came in the first read; the next one, which finds the end, fails.
  Drive().failAfter = Drive().delivered;
  EXPECT_EQ(ExitCodeOf([] { labelfile::AtEndOfLabelFile(); }), 100);
}

// Only a regular file is a label file: a directory, a named pipe (with nobody writing, so
// that reading it would wait for ever) and a device give the not-found report at once.
TEST_F(BadInputTest, WhatIsNoRegularFileIsNotFound) {
  std::string root = DriveRoot();
  ASSERT_EQ(mkdir((root + "/FOLDER.LBL").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((root + "/PIPE.LBL").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", (root + "/DEVICE.LBL").c_str()), 0);
  for (const char* name : {"C:\\FOLDER.LBL", "C:\\PIPE.LBL", "C:\\DEVICE.LBL"}) {
    SCOPED_TRACE(name);
    ResetProgram();
    EXPECT_EQ(ExitCodeOf([&] { labelfile::OpenLabelFile(pc::String(name)); }), 2);
    EXPECT_EQ(Row(7), std::string(name) + " not found in current drive/directory/path");
    EXPECT_FALSE(labelfile::labelFile.open);
    EXPECT_EQ(Drive().reads, 0);
  }
}

// A look that holds in every printed line of the label of one number.
class LookForLabel final : public labelfile::LineLook {
 public:
  explicit LookForLabel(int number) : number_(number) {}
  bool Holds(const std::uint8_t*, std::size_t) const override { return labelNumber + 1 == number_; }

 private:
  int number_;
};

// On a drive that hands out a few bytes per read and cannot move back, the label a look
// found is read again from the top of the file, and is what reading up to it gives.
TEST_F(BadInputTest, ALabelFoundOnADriveThatCannotMoveBackIsReadAgainFromTheTop) {
  const std::string file = "@M 4\r\nAnn\r\n1 Road\r\n\r\n.second\r\n@AHB\r\nBob\r\n-\r\n2 Lane\r\n\r\n"
                           "@L1\r\nCy\r\nnot kept\r\n\r\n@S 4\r\nDee\r\n";
  Drive().chunk = 7;  // every few lines another load of the buffer
  for (int wanted = 1; wanted <= 4; ++wanted) {
    SCOPED_TRACE("label " + std::to_string(wanted));
    Open(file);
    for (int i = 0; i < wanted; ++i) labelfile::ReadNextLabel();
    std::string read = Describe();
    Open(file);
    LookForLabel look(wanted);
    labelfile::LookOutcome outcome = labelfile::LookOutcome::Passed;
    while (!labelfile::AtEndOfLabelFile() && outcome != labelfile::LookOutcome::Found) {
      outcome = labelfile::LookThroughNextLabel(look);
    }
    EXPECT_EQ(outcome, labelfile::LookOutcome::Found);
    EXPECT_EQ(Describe(), read);
  }
}

}  // namespace
