// The print run's byte stream, its status text, Esc, Ctrl-C and write failures, on printer
// doubles that keep every write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/printrun.h"
#include "dialogs/printer_double.h"
#include "dialogs/printmenu.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "screen/console.h"
#include "screen/display.h"

namespace {

using stikrtest::PrinterPortFixture;
using stikrtest::Screen;

// The byte strings here and in the helpers below state the expected stream on their own, so a
// change to what the run sends shows up as a difference.
const std::string kReset = "\x1B@";
const std::string kDraft = "\x1BP";
// The literal is split before E because a hex escape swallows every hex digit after it: \x1BE
// would be read as one value too large for a char. kBold is split for the same reason.
const std::string kHuge = "\x1BW1\x1B" "E";
const std::string kBold = "\x1BP\x1B" "E";
// A blank line is LF then CR, the reverse of the CR LF that Line puts after text, so a byte
// comparison tells a blank line from an empty text line.
const std::string kBlank = "\n\r";

// The margin goes out as one raw byte, not as digits. Appending it as a char keeps a 0 in the
// string, where a C string would end at it.
std::string Margin(int m) { return std::string("\x1Bl") + static_cast<char>(m); }
// Reset, margin and codes come again before each text line, so no line relies on what the one
// before it set up.
std::string Line(int margin, const std::string& codes, const std::string& text) {
  return kReset + Margin(margin) + codes + text + "\r\n";
}
std::string Blanks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kBlank;
  return s;
}

// A label as a test describes it; Hold copies it into the program's globals. The defaults give 5 +
// 1 = 6 lines per copy as long as the label has no more lines than that.
struct Label {
  std::vector<std::string> lines;
  std::vector<std::string> codes;  // per position; missing positions get Draft
  int margin = 0;
  int height = 5;
  int skip = 1;
};

class PrintRunTest : public PrinterPortFixture {
 protected:
  void SetUp() override {
    PrinterPortFixture::SetUp();
    labelfile::labelBlock = {};
    labelfile::labelSettings = {};
  }
  // The label's globals back to their start values for the tests that follow in this process.
  void TearDown() override {
    labelfile::labelBlock = {};
    labelfile::labelSettings = {};
    PrinterPortFixture::TearDown();
  }

  // Puts the label straight into the globals that PrintLabels works from, without reading a file.
  // The block is emptied first so that no line of an earlier label stays behind a shorter one.
  // There must be no more lines than the block has room for, since the index is not checked.
  void Hold(const Label& label) {
    labelfile::labelBlock = {};
    for (std::size_t j = 0; j < label.lines.size(); ++j) labelfile::labelBlock.lines[j] = label.lines[j];
    labelfile::labelBlock.lineCount = static_cast<std::uint8_t>(label.lines.size());
    auto& s = labelfile::labelSettings;
    s.leftMargin = static_cast<std::int16_t>(label.margin);
    s.labelHeight = static_cast<std::uint8_t>(label.height);
    s.skipLines = static_cast<std::uint8_t>(label.skip);
    // Fills every position, also those past the last line. Positions count "-" lines too: with
    // Top, "-", Bottom the text Bottom takes its codes from index 2, not 1.
    for (std::size_t j = 0; j < s.lineAttributeCodes.size(); ++j) {
      s.lineAttributeCodes[j] = j < label.codes.size() ? label.codes[j] : kDraft;
    }
  }

  // Writes of one copy: a write per printed, "-" or filler line.
  std::size_t WritesPerCopy(const Label& label) {
    // The line count is made an int so that the difference may go below zero. Height 3 and skip 1
    // with 2 lines give 2 filler lines and 4 writes; with 6 lines the difference is -2, which
    // counts as no filler, and 6 writes remain.
    int filler = label.height + label.skip - static_cast<int>(label.lines.size());
    return label.lines.size() + (filler > 0 ? filler : 0);
  }
};

struct StreamCase {
  const char* name;
  Label label;
  std::string copy;  // expected bytes of one copy
};

class PrintStreamTest : public PrintRunTest, public ::testing::WithParamInterface<StreamCase> {};

// Runs each case twice over the same held label, so the second run also shows that printing leaves
// the label and its settings as they were.
TEST_P(PrintStreamTest, OneCopyAndThreeCopiesByteForByte) {
  const StreamCase& c = GetParam();
  Hold(c.label);
  app::PrintLabels(1);
  EXPECT_EQ(Port(1).bytes, c.copy);
  EXPECT_EQ(Port(1).writes.size(), WritesPerCopy(c.label)) << "one write per line, none joined or split";

  // Only the bytes are cleared, not the list of writes, which is why the write count is checked
  // before this second run.
  Port(1).bytes.clear();
  app::PrintLabels(3);
  EXPECT_EQ(Port(1).bytes, c.copy + c.copy + c.copy) << "copies follow each other with nothing between";
}

// The digits at the end differ from one another, so a line that is cut, wrapped or shifted near
// its end cannot compare equal.
const std::string kLong160 = std::string(150, 'x') + "0123456789";

// Texts holding a 00 byte are built with an explicit length, because a string made from a plain
// literal stops at the first 00. The lambda at the end turns each case's name into part of the
// test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Labels, PrintStreamTest,
    ::testing::Values(
        // Two lines, "AB" and "-", margin 5, height 3, skip 1, Draft on line 1.
        StreamCase{"TheWorkedExample", {{"AB", "-"}, {kDraft}, 5, 3, 1},
                   "\x1B@\x1Bl\x05\x1BP" "AB\r\n" "\n\r" "\n\r\n\r"},
        StreamCase{"ThreeLinesHeightFiveSkipOne", {{"Ann", "Road", "Town"}, {}, 0, 5, 1},
                   Line(0, kDraft, "Ann") + Line(0, kDraft, "Road") + Line(0, kDraft, "Town") + Blanks(3)},
        StreamCase{"FiveLinesHeightFiveSkipZeroNoFiller", {{"a", "b", "c", "d", "e"}, {}, 3, 5, 0},
                   Line(3, kDraft, "a") + Line(3, kDraft, "b") + Line(3, kDraft, "c") + Line(3, kDraft, "d") +
                       Line(3, kDraft, "e")},
        StreamCase{"MoreLinesThanHeightPlusSkip", {{"1", "2", "3", "4", "5", "6"}, {}, 0, 3, 1},
                   Line(0, kDraft, "1") + Line(0, kDraft, "2") + Line(0, kDraft, "3") + Line(0, kDraft, "4") +
                       Line(0, kDraft, "5") + Line(0, kDraft, "6")},
        StreamCase{"DashInTheMiddleRestartsWithItsOwnCodes", {{"Top", "-", "Bottom"}, {kHuge, kDraft, kBold}, 7, 4, 0},
                   Line(7, kHuge, "Top") + kBlank + Line(7, kBold, "Bottom") + Blanks(1)},
        StreamCase{"DashWithBlankIsText", {{"- "}, {}, 0, 1, 0}, Line(0, kDraft, "- ")},
        StreamCase{"MarginZeroSendsByte00", {{"x"}, {}, 0, 1, 0}, kReset + std::string("\x1Bl\0", 3) + kDraft + "x\r\n"},
        StreamCase{"MarginMaxSendsByteFF", {{"x"}, {}, 255, 1, 0}, kReset + "\x1Bl\xFF" + kDraft + "x\r\n"},
        StreamCase{"LineOf160CharactersPrintedWhole", {{kLong160}, {}, 1, 1, 1}, Line(1, kDraft, kLong160) + kBlank},
        StreamCase{"NoLabelHeldIsHeightPlusSkipBlankLines", {{}, {}, 0, 5, 1}, Blanks(6)},
        StreamCase{"EmptyLinesLeftByAReadAtTheEndArePrintedAsLines", {{"", ""}, {}, 0, 2, 0},
                   Line(0, kDraft, "") + Line(0, kDraft, "")},
        StreamCase{"BytesOfTheTextUnchanged", {{std::string("\x00\x1B\xFF\r\n", 5)}, {}, 0, 1, 0},
                   Line(0, kDraft, std::string("\x00\x1B\xFF\r\n", 5))}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST_F(PrintRunTest, ThreeHundredCopiesAndTheStatusTextWhilePrinting) {
  Label label{{"Ann", "Road"}, {}, 2, 3, 1};
  Hold(label);
  std::string row25;
  // Row 25 is captured from inside the run, after the first write, because the command bar has
  // replaced the status text by the time PrintLabels returns.
  Port(1).actionAfterWrite = 1;
  Port(1).action = [&] { row25 = Screen::Capture().Row(25); };
  app::PrintLabels(300);
  std::string copy = Line(2, kDraft, "Ann") + Line(2, kDraft, "Road") + Blanks(2);
  std::string all;
  for (int i = 0; i < 300; ++i) all += copy;
  EXPECT_EQ(Port(1).bytes, all);
  EXPECT_EQ(row25.substr(0, 9), std::string(9, ' '));
  EXPECT_EQ(row25.substr(9, 35), "Printing 300 label(s) - Esc to exit");
  EXPECT_EQ(Port(1).statusReads, 1) << "the status is asked once per run";
}

TEST_F(PrintRunTest, StatusTextCountRightAlignedAndEscHighlighted) {
  Hold({{"x"}, {}, 0, 1, 0});
  Screen shown;
  Port(1).actionAfterWrite = 1;
  Port(1).action = [&] { shown = Screen::Capture(); };
  app::PrintLabels(7);
  // The count takes three places: 7 is shown behind two blanks, while the 300 of the test above
  // fills the field.
  EXPECT_EQ(shown.Trimmed(25), std::string(9, ' ') + "Printing   7 label(s) - Esc to exit");
  EXPECT_EQ(shown.Highlighted(25), std::vector<std::string>{"Esc"});
  // Afterwards the command bar is back.
  EXPECT_EQ(Screen::Capture().Text(1, 25, 7), "F1-help");
}

TEST_F(PrintRunTest, CountOfZeroOrLessSendsNothingAndAsksNoStatus) {
  Hold({{"x"}, {}, 0, 1, 0});
  // The port is not reset between the two counts, so the second pass also confirms that the first
  // left nothing behind.
  for (std::int16_t count : {std::int16_t{0}, std::int16_t{-1}}) {
    app::PrintLabels(count);
    EXPECT_EQ(Port(1).bytes, "");
    EXPECT_EQ(Port(1).statusReads, 0);
    EXPECT_EQ(Screen::Capture().Text(1, 25, 7), "F1-help");
  }
}

TEST_F(PrintRunTest, NotReadyPrinterShowsTheNoticeAndSendsNothing) {
  Hold({{"x"}, {}, 0, 1, 0});
  Port(1).status = 0x80;  // not busy, but off-line
  Screen atNotice;
  // The notice is captured while the program waits for a key, since the command bar is back on its
  // row once the scripted F5 has answered it.
  Doubles().OnKeyWait([&] { atNotice = Screen::Capture(); });
  Doubles().Script({stikrtest::F5});
  app::PrintLabels(4);
  EXPECT_EQ(Port(1).bytes, "");
  EXPECT_EQ(atNotice.Trimmed(25), "Printer LPT1 not ready -- Any key");
  EXPECT_EQ(atNotice.Highlighted(25), std::vector<std::string>{"Any key"});
  EXPECT_EQ(Doubles().bells, 1u);
  EXPECT_EQ(Screen::Capture().Text(1, 25, 7), "F1-help");
}

TEST_F(PrintRunTest, EscDuringTheSecondOfFiveCopiesEndsAfterThatCopy) {
  Label label{{"Ann", "Road"}, {}, 0, 2, 1};
  Hold(label);
  std::size_t perCopy = WritesPerCopy(label);
  // Two lines and one filler make 3 writes per copy, so Esc arrives after write 4. The other two
  // writes of copy 2 still go out, which makes the expected stream two whole copies.
  Port(1).actionAfterWrite = static_cast<int>(perCopy) + 1;  // the first line of copy 2
  Port(1).action = [] { pc::PushKey(stikrtest::Esc); };
  app::PrintLabels(5);
  std::string copy = Line(0, kDraft, "Ann") + Line(0, kDraft, "Road") + Blanks(1);
  EXPECT_EQ(Port(1).bytes, copy + copy);
  EXPECT_EQ(pc::PendingKeys(), 0u) << "the Esc that ended the run is consumed";
}

TEST_F(PrintRunTest, OtherKeysTypedWhilePrintingAreKeptInOrder) {
  Label label{{"Ann"}, {}, 0, 1, 0};
  Hold(label);
  // This label is one write per copy, so the keys arrive as copy 2 ends and no third copy starts.
  // Esc is third in the queue: looking only at the front key would miss it, and taking it out must
  // leave y behind x and F1.
  Port(1).actionAfterWrite = 2;
  Port(1).action = [] {
    pc::PushKey(stikrtest::Key('x'));
    pc::PushKey(stikrtest::F1);
    pc::PushKey(stikrtest::Esc);
    pc::PushKey(stikrtest::Key('y'));
  };
  app::PrintLabels(6);
  EXPECT_EQ(Port(1).writes.size(), 2u) << "the run ends at the Esc behind other keys";
  std::vector<std::uint16_t> left;
  std::uint16_t key = 0;
  while (pc::KeyboardPeek(key)) left.push_back(pc::KeyboardWaitAndRemove());
  EXPECT_EQ(left, (std::vector<std::uint16_t>{stikrtest::Key('x'), stikrtest::F1, stikrtest::Key('y')}));
}

TEST_F(PrintRunTest, KeysWithoutEscLetTheRunFinishAndStayQueued) {
  Hold({{"Ann"}, {}, 0, 1, 0});
  Port(1).actionAfterWrite = 1;
  Port(1).action = [] { pc::PushKey(stikrtest::Key('h')); };
  app::PrintLabels(4);
  EXPECT_EQ(Port(1).writes.size(), 4u);
  ASSERT_EQ(pc::PendingKeys(), 1u);
  EXPECT_EQ(pc::KeyboardWaitAndRemove(), stikrtest::Key('h'));
}

TEST_F(PrintRunTest, CtrlCWhilePrintingEndsWithExitCode255AtTheNextLine) {
  Hold({{"Ann", "Road"}, {}, 0, 2, 0});
  // Write 3 is the first line of copy 2. Unlike Esc, which lets the copy finish, Ctrl-C stops the
  // run before write 4, in the middle of a copy.
  Port(1).actionAfterWrite = 3;
  Port(1).action = [] { pc::PushKey(stikrtest::Ctrl('c')); };
  EXPECT_EQ(HaltCode([] { app::PrintLabels(5); }), 255);
  EXPECT_EQ(Port(1).writes.size(), 3u);
}

TEST_F(PrintRunTest, CtrlCBehindAnotherKeyIsStillSeen) {
  Hold({{"Ann"}, {}, 0, 1, 0});
  Port(1).actionAfterWrite = 1;
  Port(1).action = [] {
    pc::PushKey(stikrtest::Key('x'));
    pc::PushKey(stikrtest::Ctrl('c'));
  };
  EXPECT_EQ(HaltCode([] { app::PrintLabels(5); }), 255);
  EXPECT_EQ(Port(1).writes.size(), 1u);
}

TEST_F(PrintRunTest, FailedWriteEndsWithTheRunTimeReportAndKeepsWhatWasSent) {
  Hold({{"Ann", "Road"}, {}, 0, 2, 0});
  // Write 4 is the second line of copy 2. It fails and is not recorded, so 3 writes remain, and
  // its code 160 is both the exit code and the number in the message.
  Port(1).failAtWrite = 4;
  Port(1).failCode = 160;
  EXPECT_EQ(HaltCode([] { app::PrintLabels(3); }), 160);
  EXPECT_EQ(Port(1).writes.size(), 3u);
  EXPECT_TRUE(Screen::Capture().Contains("Runtime error 160")) << Screen::Capture().Dump();
}

TEST_F(PrintRunTest, PrintsOnTheChosenPort) {
  Hold({{"x"}, {}, 0, 1, 0});
  // The number is set and the port opened, as two separate steps; the empty LPT1 then shows that
  // the run does not fall back to the first port.
  dialogs::printerNumber = 3;
  dialogs::OpenPrinterPort(3);
  app::PrintLabels(1);
  EXPECT_EQ(Port(1).bytes, "");
  EXPECT_EQ(Port(3).bytes, Line(0, kDraft, "x"));
}

}  // namespace
