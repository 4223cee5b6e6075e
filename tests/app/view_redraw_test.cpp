// The view redrawn at every label leaves out what would not change. For a table of label
// pairs, each pair is drawn twice from the same start: once as the program does, leaving out
// what it may, and once with every drawing forgotten before the second label, so that all of
// it is drawn in full. Both must end with the same video memory, BIOS data, CRT controller
// (cursor position and shape), console state and saved attribute.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/keyloop.h"
#include "app/session_flags.h"
#include "app/view.h"
#include "dialogs/commandbar.h"
#include "screen/areas.h"
#include "dialogs/help.h"
#include "dialogs/printmenu.h"
#include "labelfile/commands.h"
#include "labelfile/label_fixture.h"
#include "labelfile/reader.h"
#include "pc/machine.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/drawmemo.h"
#include "screen/machine_image.h"
#include "screen/markup.h"

namespace {

using labelfile::labelBlock;
using labelfile::labelSettings;

struct Label {
  std::vector<std::string> lines;
  std::string comment;
  bool ruler = false;
  std::string attributes = "@ADDDDDDDDDDDDDDD";
  int margin = 0;
  std::string file = "C:\\LABELS\\STIKR.LBL";
};

struct Case {
  const char* name;
  Label first;
  Label second;
  std::function<void()> between;  // what else happens on the screen before the second label
};

using stikrtest::MachineImage;

class ViewRedrawTest : public labeltest::LabelTest {
 protected:
  // The program's start: a whole-screen console over a fresh VGA.
  static void Start() {
    ResetProgram();
    pc::ConfigureVideo(pc::VideoConfig{});
    screen::consoleState = screen::ConsoleState{};
    screen::ConsoleStart();
    screen::InitScreenLayer();
    screen::savedAttribute = 0x07;
    pc::ClearKeys();
  }

  static void Show(const Label& label, std::uint16_t number) {
    labelfile::labelFileName = label.file;
    app::rulerOn = label.ruler;
    labelfile::ExecuteColumnCommand(pc::String(label.attributes));
    labelSettings.leftMargin = static_cast<std::int16_t>(label.margin);
    labelBlock = labelfile::LabelBlock{};
    for (std::size_t i = 0; i < label.lines.size(); ++i) labelBlock.lines[i] = label.lines[i];
    labelBlock.lineCount = static_cast<std::uint8_t>(label.lines.size());
    labelBlock.comment = label.comment;
    labelfile::labelNumber = number;
    app::RedrawView();
  }

  // The first label twice (as at every step, so that what stays is remembered), whatever
  // happens between, then the second label; all of the second drawn in full when asked.
  MachineImage Run(const Case& c, bool inFull) {
    Start();
    Show(c.first, 41);
    Show(c.first, 41);
    if (c.between) c.between();
    if (inFull) screen::ForgetDrawings();
    Show(c.second, 42);
    return MachineImage::Capture();
  }
};

Label Lines(std::vector<std::string> lines) {
  Label label;
  label.lines = std::move(lines);
  return label;
}

const Label kFive = Lines({"Ann Smith", "12 Main Street", "Springfield", "County", "Country"});
const Label kThree = Lines({"Bob", "Elm Road", "Shelbyville"});
const Label kFifteen = Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});

Label With(Label label, const std::function<void(Label&)>& change) {
  change(label);
  return label;
}

TEST_F(ViewRedrawTest, LeavingOutWhatStaysEndsAsTheFullRedraw) {
  const std::string longLine = std::string(100, 'L');
  const std::vector<Case> cases = {
      {"the same label again", kFive, kFive, {}},
      {"fewer lines", kFive, kThree, {}},
      {"fifteen lines", kThree, kFifteen, {}},
      {"from fifteen lines to none", kFifteen, Label{}, {}},
      {"an empty label to five lines", Label{}, kFive, {}},
      {"other attributes", kFive, With(kFive, [](Label& l) { l.attributes = "@AHBWCSDDDD"; }), {}},
      {"the ruler on", kFive, With(kFive, [](Label& l) { l.ruler = true; }), {}},
      {"the ruler off", With(kFive, [](Label& l) { l.ruler = true; }), kFive, {}},
      {"a comment comes", kFive, With(kFive, [](Label& l) { l.comment = ".note"; }), {}},
      {"the same comment", With(kFive, [](Label& l) { l.comment = ".note"; }),
       With(kThree, [](Label& l) { l.comment = ".note"; }), {}},
      {"the comment goes", With(kFive, [](Label& l) { l.comment = ".note"; }), kFive, {}},
      {"a comment of 90 characters", kThree, With(kThree, [](Label& l) { l.comment = "." + std::string(89, 'c'); }), {}},
      {"a comment with a backspace", With(kThree, [](Label& l) { l.comment = ".ab\bc"; }),
       With(kThree, [](Label& l) { l.comment = ".ab\bc"; }), {}},
      {"a comment with a bell", With(kThree, [](Label& l) { l.comment = ".ring\a"; }),
       With(kFive, [](Label& l) { l.comment = ".ring\a"; }), {}},
      {"another margin", kFive, With(kFive, [](Label& l) { l.margin = 12; }), {}},
      {"long lines and dashes", kFive, Lines({longLine, "-", "- ", longLine}), {}},
      {"another file", kFive, With(kFive, [](Label& l) { l.file = "C:\\OTHER.LBL"; }), {}},
      {"a file name of 79 characters", kFive, With(kFive, [](Label& l) { l.file = "C:\\" + std::string(76, 'N'); }), {}},
      {"after a help page", kFive, kFive, [] { dialogs::DrawHelpPage(2); }},
      {"after the end-of-file notice", kFive, kThree,
       [] {
         pc::PushKey(stikrtest::Space);
         app::EndOfFilePrompt();
       }},
      {"after the print menu", kFive, kFive,
       [] {
         pc::PushKey(stikrtest::Esc);
         dialogs::PrintMenu();
       }},
      {"after the margin entry", kFive, kFive,
       [] {
         for (std::uint16_t key : stikrtest::Keys("7\r")) pc::PushKey(key);
         app::EnterMargin();
       }},
      {"one cell of the command bar overwritten", kFive, kFive,
       [] { pc::WriteWord(0xB800, (24 * 80 + 70) * 2, 0x1E41); }},
      {"one attribute of the file row changed", kFive, kFive,
       [] { pc::WriteByte(0xB800, (3 * 80 + 2) * 2 + 1, 0x70); }},
      {"another text attribute", kFive, kFive, [] { screen::consoleState.textAttribute = 0x1E; }},
      {"another saved attribute", kFive, kFive, [] { screen::savedAttribute = 0x4F; }},
      {"the cursor moved and hidden", kFive, kFive,
       [] {
         screen::GotoAbsolute(10, 3);
         screen::HideCursor();
       }},
      {"another window", kFive, kFive, [] { screen::SetWindow(5, 5, 60, 20); }},
      {"the shown cursor moved behind the BIOS's back", kFive, kFive,
       [] {
         pc::OutPort(0x3D4, 0x0F);
         pc::OutPort(0x3D5, 0x07);
       }},
      {"the rows field of the BIOS data area changed", kFive, kFive,
       [] { pc::WriteByte(pc::kBiosDataSegment, pc::kBdaRowsMinusOne, 42); }},
      {"another page shown", kFive, kFive,
       [] {
         pc::Registers regs;
         regs.ax = 0x0501;
         pc::Int10(regs);
       }},
  };
  std::uint64_t leftOutBefore = screen::LeftOutDrawings();
  for (const Case& c : cases) {
    MachineImage fast = Run(c, false);
    MachineImage full = Run(c, true);
    SCOPED_TRACE(c.name);
    EXPECT_SAME_MACHINE(fast, full);
  }
  // Most of the pairs leave out the command bar at least.
  EXPECT_GE(screen::LeftOutDrawings() - leftOutBefore, cases.size());
}

// The file row, the comment row and the command bar stay as they are from one label to the
// next: the second of two labels draws only the status header and the label area.
TEST_F(ViewRedrawTest, TheRowsThatStayAreLeftOut) {
  Start();
  Show(kFive, 1);
  Show(kFive, 2);
  std::uint64_t before = screen::LeftOutDrawings();
  Show(kThree, 3);
  EXPECT_EQ(screen::LeftOutDrawings() - before, 3u);
  EXPECT_EQ(Row(4), "File: C:\\LABELS\\STIKR.LBL");
  EXPECT_EQ(Row(5), "Lbl# 3    Margin 0    Lines/Skip 5/1    Attr DDD");
  EXPECT_EQ(Row(25).substr(0, 10), "F1-help  \x19");
  std::uint16_t position = 0, shape = 0;
  screen::ReadCursor(position, shape);
  EXPECT_EQ(position, (25 << 8) | 62);
}

}  // namespace
