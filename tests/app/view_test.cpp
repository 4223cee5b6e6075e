/*
 * Checks what the view puts on an 80 by 25 screen, with rows and columns counted from 1. A test
 * either fills the global label block and settings by hand and calls a drawing function, or writes
 * a label file and lets the reader trigger the drawing; it then captures the screen and compares
 * it row by row. The expected layout is file name in row 4, status header in 5, comment in 6, top
 * border in 7, label lines from row 8, the bottom border right after the last line, and the
 * command bar in row 25. The drawing functions take their input from those globals, so a test must
 * set them before it draws.
 */
#include "app/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session_flags.h"
#include "labelfile/commands.h"
#include "labelfile/label_fixture.h"
#include "labelfile/reader.h"

namespace {

using labelfile::labelBlock;
using labelfile::labelSettings;
using stikrtest::Screen;

// Light grey on black, the VGA text default; cells of the header that are not field names must
// carry it.
constexpr std::uint8_t kNormal = 0x07;

class ViewTest : public labeltest::LabelTest {
 protected:
  // ShowEachLabelRead ties the view to the reader, so the file tests below see labels on screen
  // without calling RedrawView. Filling the letters with D makes the header's Attr field show one
  // D per label line.
  void SetUp() override {
    LabelTest::SetUp();
    app::ShowEachLabelRead();
    labelfile::labelFileName = "C:\\LABELS\\STIKR.LBL";
    labelSettings.lineAttributeLetters.fill('D');
  }
  // Replaces the whole block, so no line or comment of an earlier label survives. It draws
  // nothing: the screen keeps the old label until a drawing function is called.
  static void SetLabel(const std::vector<std::string>& lines, const std::string& comment = "") {
    labelBlock = labelfile::LabelBlock{};
    for (std::size_t i = 0; i < lines.size(); ++i) labelBlock.lines[i] = lines[i];
    labelBlock.lineCount = static_cast<std::uint8_t>(lines.size());
    labelBlock.comment = comment;
  }
  // A full 80-column row: two corners, 77 cells between them and a blank, since the box ends at
  // column 79. The arguments are code page 437 codes, such as 218, 196 and 191 for the top border.
  static std::string Border(std::uint8_t left, std::uint8_t middle, std::uint8_t right) {
    return std::string(1, static_cast<char>(left)) + std::string(77, static_cast<char>(middle)) +
           std::string(1, static_cast<char>(right)) + " ";
  }
};

TEST_F(ViewTest, TheHeaderShowsTheFieldsWithReversedNames) {
  SetLabel({"Ann", "Main St", "Town"});
  labelfile::labelNumber = 1;
  app::RedrawView();
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Trimmed(4), "File: C:\\LABELS\\STIKR.LBL");
  EXPECT_EQ(s.Trimmed(5), "Lbl# 1    Margin 0    Lines/Skip 5/1    Attr DDD");
  // Each run is a starting column and its text. In "Lbl# 1    Margin 0", the name takes columns 1
  // to 4, the number column 6 and four blanks 7 to 10, which puts Margin at 11.
  std::vector<Screen::Run> reversed = {{1, "Lbl#"}, {11, "Margin"}, {23, "Lines/Skip"}, {41, "Attr"}};
  EXPECT_EQ(s.ReverseRuns(5, kNormal), reversed);
  EXPECT_TRUE(s.ReverseRuns(4, kNormal).empty());
  for (int column = 1; column <= 80; ++column) {
    bool name = (column <= 4) || (column >= 11 && column <= 16) || (column >= 23 && column <= 32) ||
                (column >= 41 && column <= 44);
    if (!name) {
      EXPECT_EQ(s.Attr(column, 5), kNormal) << column;
    }
  }
}

TEST_F(ViewTest, TheHeaderCarriesTheSettingsAndOneLetterPerLine) {
  // Five letters are set but the label has two lines, so only H and B may appear in the header.
  labelfile::ExecuteColumnCommand("@AHBWCS");
  labelSettings.leftMargin = 255;
  labelSettings.labelHeight = 15;
  labelSettings.skipLines = 99;
  labelfile::labelNumber = 65535;
  SetLabel({"one", "two"});
  app::DrawStatusHeader();
  EXPECT_EQ(Screen::Capture().Trimmed(5), "Lbl# 65535    Margin 255    Lines/Skip 15/99    Attr HB");
  // Without lines no letter follows Attr, and the longer text drawn before must be gone.
  SetLabel({});
  app::DrawStatusHeader();
  EXPECT_EQ(Screen::Capture().Trimmed(5), "Lbl# 65535    Margin 255    Lines/Skip 15/99    Attr");
}

TEST_F(ViewTest, TheFileRowStopsAtColumn79) {
  std::string name = "C:\\" + std::string(76, 'N');  // 79 characters
  labelfile::labelFileName = name;
  SetLabel({"x"});
  app::RedrawView();
  Screen s = Screen::Capture();
  // "File: " takes 6 columns, which leaves 73 of the name's 79 characters before column 79; column
  // 80 stays blank.
  EXPECT_EQ(s.Row(4), "File: " + name.substr(0, 73) + " ");
  EXPECT_EQ(s.Trimmed(5).substr(0, 4), "Lbl#");
}

TEST_F(ViewTest, TheCommentRowShowsTheFirst79Characters) {
  std::string comment = "." + std::string(89, 'c');  // 90 characters
  SetLabel({"x"}, comment);
  app::RedrawView();
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Row(6), comment.substr(0, 79) + " ");
  SetLabel({"x"});
  // The label area alone has to clear the old comment, as the header is not redrawn here.
  app::DrawLabelArea();
  EXPECT_EQ(Screen::Capture().Trimmed(6), "");
}

TEST_F(ViewTest, BordersWithoutAndWithTheRuler) {
  SetLabel({"Ann", "Main St"});
  app::RedrawView();
  Screen plain = Screen::Capture();
  EXPECT_EQ(plain.Row(7), Border(218, 196, 191));
  EXPECT_EQ(plain.Trimmed(8), "Ann");
  EXPECT_EQ(plain.Trimmed(9), "Main St");
  // The bottom border stands in row 8 plus the line count, here 8 + 2 = 10.
  EXPECT_EQ(plain.Row(10), Border(192, 196, 217));
  EXPECT_EQ(plain.Trimmed(11), "");

  app::rulerOn = true;
  app::DrawLabelArea();
  Screen ruled = Screen::Capture();
  // Starts in column 2, after the corner, so the first dot (code 250) falls in column 5 and the
  // digit 1 in column 10.
  std::string ruler = "---\xFA----1----\xFA----2----\xFA----3----\xFA----4----\xFA----5----\xFA----6----\xFA----7----\xFA---";
  ASSERT_EQ(ruler.size(), 77u);
  EXPECT_EQ(ruled.Row(7), "\xDA" + ruler + "\xBF ");
  EXPECT_EQ(ruled.Row(10), "\xC0" + ruler + "\xD9 ");
  // Only the two border rows change.
  for (int row = 1; row <= 25; ++row) {
    if (row == 7 || row == 10) continue;
    EXPECT_EQ(ruled.Row(row), plain.Row(row)) << row;
  }
}

TEST_F(ViewTest, TheRulersDigitsStandOverTheirTextColumns) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('A' + i % 26);
  SetLabel({line});
  app::rulerOn = true;
  app::RedrawView();
  Screen s = Screen::Capture();
  for (int digit = 1; digit <= 7; ++digit) {
    EXPECT_EQ(s.Char(digit * 10, 7), '0' + digit) << digit;
    // Label text starts in column 1, below the corner. For digit 3, column 30 holds line[29],
    // which is 'D'.
    EXPECT_EQ(s.Char(digit * 10, 8), static_cast<std::uint8_t>(line[digit * 10 - 1])) << digit;
    EXPECT_EQ(s.Char(digit * 10 - 5, 7), 250) << digit;
  }
  EXPECT_EQ(s.Row(8), line.substr(0, 79) + " ");
}

TEST_F(ViewTest, AFifteenLineLabelFillsRows8To22) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 15; ++i) lines.push_back("line " + std::to_string(i));
  // A lone dash is shown as an empty row, while a dash followed by a blank is shown as a dash.
  lines[6] = "-";
  lines[7] = "- ";
  SetLabel(lines);
  app::RedrawView();
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Row(7), Border(218, 196, 191));
  for (int i = 0; i < 15; ++i) {
    std::string shown = i == 6 ? "" : (i == 7 ? "-" : lines[i]);
    EXPECT_EQ(s.Trimmed(8 + i), shown) << "row " << 8 + i;
  }
  // Fifteen lines are the tallest label tested: the border lands in row 23 and leaves row 24 empty
  // above the command bar.
  EXPECT_EQ(s.Row(23), Border(192, 196, 217));
  EXPECT_EQ(s.Trimmed(24), "");
  EXPECT_EQ(s.Text(1, 25, 7), "F1-help");
}

TEST_F(ViewTest, AnEmptyLabelShowsTheTwoBordersTogether) {
  SetLabel({});
  app::RedrawView();
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Row(7), Border(218, 196, 191));
  EXPECT_EQ(s.Row(8), Border(192, 196, 217));
}

TEST_F(ViewTest, EnteringAMarginLocksItAndRedrawsOnlyTheHeaderAndCommandBar) {
  SetLabel({"Ann"});
  app::RedrawView();
  labelBlock.lines[0] = "changed";  // not redrawn by the margin entry
  // The entry 300 must not be taken: the margin ends as 12, with at least one bell, after x and
  // the second entry are read as well.
  std::vector<std::uint16_t> keys = stikrtest::Keys("300\r");
  keys.push_back(stikrtest::Key('x'));
  for (std::uint16_t k : stikrtest::Keys("12\r")) keys.push_back(k);
  Host().Script(keys);
  app::EnterMargin();
  Screen s = Screen::Capture();
  EXPECT_EQ(labelSettings.leftMargin, 12);
  EXPECT_TRUE(labelSettings.marginLocked);
  EXPECT_EQ(s.Trimmed(5), "Lbl# 0    Margin 12    Lines/Skip 5/1    Attr D");
  EXPECT_EQ(s.Trimmed(8), "Ann");
  EXPECT_EQ(s.Text(1, 25, 7), "F1-help");
  // A key left over would mean that the entry ended before the 12 was typed.
  EXPECT_EQ(Host().ScriptLeft(), 0u);
  EXPECT_GE(Host().bells, 1u);
}

TEST_F(ViewTest, ATypedMarginOutlivesReloadsAndTheFilesMarginCommand) {
  std::string name = PutFile("M.LBL", "@M5\r\nAnn\r\n");
  labelfile::labelFileName = name;
  labelfile::OpenLabelFile(labelfile::labelFileName);
  labelfile::ReadNextLabel();
  EXPECT_EQ(labelSettings.leftMargin, 5);
  Host().Script(stikrtest::Keys("12\r"));
  app::EnterMargin();
  // Reading the file again meets @M5 again, which must not replace the margin locked by the typed
  // entry.
  labelfile::ReloadLabelFile();
  EXPECT_EQ(labelSettings.leftMargin, 12);
  EXPECT_EQ(Screen::Capture().Trimmed(5), "Lbl# 1    Margin 12    Lines/Skip 5/1    Attr D");
}

// The view follows the reader: each label found is drawn, and a read that finds none (past
// the last label) leaves the last one on screen, which is the one a print run prints.
TEST_F(ViewTest, EachLabelReadIsDrawnAndAReadFindingNoneLeavesTheScreen) {
  // Two labels, A/B and C, with a block between them that holds only a command and a comment. That
  // block gets no number, so C is label 2.
  std::string name = PutFile("R.LBL", ".first\r\nA\r\nB\r\n\r\n@L4\r\n.x\r\n\r\nC\r\n\r\n\r\n");
  labelfile::labelFileName = name;
  labelfile::OpenLabelFile(labelfile::labelFileName);
  labelfile::ReadNextLabel();
  EXPECT_EQ(Screen::Capture().Trimmed(5), "Lbl# 1    Margin 0    Lines/Skip 5/1    Attr DD");
  EXPECT_EQ(Screen::Capture().Trimmed(6), ".first");
  EXPECT_EQ(Screen::Capture().Trimmed(8), "A");
  labelfile::ReadNextLabel();
  Screen second = Screen::Capture();
  EXPECT_EQ(second.Trimmed(5).substr(0, 6), "Lbl# 2");
  EXPECT_EQ(second.Trimmed(6), "");  // the comment of a block without a label is not kept
  EXPECT_EQ(second.Trimmed(8), "C");
  // A number the reload has to reset: the final dump matches only if A counts as 1 and C as 2
  // again.
  labelfile::labelNumber = 65535;
  labelfile::ReloadLabelFile();
  EXPECT_EQ(Screen::Capture().Trimmed(8), "A");
  labelfile::ReadNextLabel();
  // The first of these two reads draws C and the second finds no label, so it must change neither
  // the text nor the number shown.
  labelfile::ReadNextLabel();
  EXPECT_TRUE(labelfile::AtEndOfLabelFile());
  EXPECT_EQ(Screen::Capture().Dump(), second.Dump());
}

TEST_F(ViewTest, TheLabelNumberShownWrapsPast65535) {
  std::string name = PutFile("W.LBL", "A\r\n\r\nB\r\n");
  labelfile::labelFileName = name;
  labelfile::OpenLabelFile(labelfile::labelFileName);
  labelfile::ReadNextLabel();
  // Set after the first read so that the next one steps the 16-bit number from 65535 to 0.
  labelfile::labelNumber = 65535;
  labelfile::ReadNextLabel();
  EXPECT_EQ(Screen::Capture().Trimmed(5).substr(0, 6), "Lbl# 0");
}

}  // namespace
