// The help pages: their texts and highlights as drawn, and the paging rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/help.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/display.h"
#include "support/scripted_host.h"

namespace {

using stikrtest::Screen;

class HelpTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    screen::ConsoleStart();
    screen::InitScreenLayer();
  }
  // Title of the page shown (row 7 between the frame pieces), or "" when none.
  static std::string PageTitle(const Screen& s) {
    // The frame is peeled off from both sides: the left corner, lines and blanks before the title,
    // then the lines, right corner and blanks after it. Blanks inside the title stay, as the
    // search stops at its first and last letter.
    std::string row = s.Trimmed(7);
    std::size_t start = row.find_first_not_of("\xDA\xC4 ");
    std::size_t end = row.find_last_not_of("\xC4\xBF ");
    // An empty row finds nothing at all. A frame without a title, such as \xDA\xC4\xBF, gives
    // start 2 at the right corner and end 0 at the left one, hence the test for end before start.
    if (start == std::string::npos || end == std::string::npos || end < start) return "";
    return row.substr(start, end - start + 1);
  }
};

// The pieces add up to 79 columns for every title: 1 corner, 4 lines, 2 blanks, the title, 71 less
// its length in lines, 1 corner. "Menu selections" has 15 characters and gets 56 lines after it. A
// title longer than 71 would wrap the unsigned subtraction.
std::string Title79(const std::string& title) {
  return "\xDA" + std::string(4, '\xC4') + " " + title + " " + std::string(71 - title.size(), '\xC4') + "\xBF";
}

// What one page must look like on the screen, written out in full so that a change of a text or a
// highlight in the help shows up here.
struct PageText {
  int page;
  std::string title;
  std::vector<std::string> rows;  // rows 8 onwards, trimmed
  // The highlighted pieces of row 25 from left to right. An arrow is highlighted together with one
  // blank on either side, while the next blank is plain and keeps the pieces apart.
  std::vector<std::string> footerHighlights;
  std::string footer;
};

// The line under the column heads of page 3: two blanks, then strokes of 3, 9, 7 and 24 with a
// blank between them.
const std::string kRule = "  " + std::string(3, '\xC4') + " " + std::string(9, '\xC4') + " " + std::string(7, '\xC4') +
                          " " + std::string(24, '\xC4');

// The footers follow the paging rules: page 1 offers no up arrow (\x18) and page 4 no down arrow
// (\x19), as there is no page in that direction. A new row in a page moves all rows after it,
// since the position in the list gives the screen row.
const PageText kPages[] = {
    {1,
     "Menu selections",
     {"", "  F1        Help screens.", "  \x19         (Space, PgDn) Advance to next label or screen.",
      "  Print     Print label(s) or select printer (default is Lpt1).", "  Margin    Enter new left margin.",
      "  H         (Home) Reload; back to top of datafile.", "  NewFile   Change to different datafile.",
      "  Ruler     Toggle ruler on/off.", "  Esc       Quit."},
     {"F1", " \x19 ", "Esc"},
     "F1  \x19  Esc"},
    {2,
     "Datafile Special Commands",
     {"", " Must begin in column 1:", "              Label block separator (carriage return only; no text)",
      "  -           BLANK line within label (dash only; no other text)",
      "  .comment... COMMENT text - does not print on label",
      "  @Axxx...    Printer ATTRIBUTE command (see following screens)",
      "  @Mnnn       MARGIN (left) setting - 0.10\" increments, range 0..255",
      "  @Lnn        LABEL height in lines     - range 1..15, default 5",
      "  @Snn        SKIP lines between labels - range 0..99, default 1", "", " May begin anywhere:",
      "  !@cmd       Embedded command - DATE, TIME (see following screens)"},
     {"F1", " \x19 ", "Esc", " \x18 "},
     "F1  \x19  Esc  \x18"},
    {3,
     "Printer Attribute characters",
     {" Format: @Axxx... (must begin in column 1)", " * = Known limitation on certain printers (see documentation)",
      "", "  Cmd  Attr      CPI       Printer Setup", kRule, "   B   Bold      10      Pica + Emphasized",
      "   C   Compress  17.125  Compressed", "   D   Draft     10      Pica (power-on default)",
      "   E   Elite     12      Elite", "   H   Huge       5      Expanded + Emphasized",
      "   I   Italic    10      Italic + Emphasized", "   N * NLQ       10      Near Letter Quality",
      "   S * Small     20      Compressed + Elite", "   U   UnderLin  10      Underlined + Emphasized",
      "   W   Wide       8.5    Expanded + Compressed"},
     {"F1", " \x19 ", "Esc", " \x18 "},
     "F1  \x19  Esc  \x18"},
    {4,
     "Embedded commands",
     {" Format: !@cmd (may begin anywhere within a label).", "", "  !@DATE      System date stamp", "",
      "  !@TIME      System time stamp"},
     {"F1", " \x18 ", "Esc"},
     "F1  \x18  Esc"},
};

TEST_F(HelpTest, EveryPageAsDrawn) {
  for (const PageText& p : kPages) {
    // Names the page in each failure message, as all pages are checked in one test.
    SCOPED_TRACE("page " + std::to_string(p.page));
    // Something in the label area beforehand must not show through.
    screen::ClearArea(4);
    for (int i = 0; i < 17; ++i) screen::WriteLn(std::string(79, '#'));
    // The page is drawn directly, without the key loop, so no keys need to be scripted.
    dialogs::DrawHelpPage(p.page);
    Screen s = Screen::Capture();
    EXPECT_EQ(s.Text(1, 7, 80), Title79(p.title) + " ");
    // The whole title row, corners and lines included, is one reverse run that starts in column 1;
    // column 80 stays outside it.
    EXPECT_EQ(s.ReverseRuns(7), (std::vector<Screen::Run>{{1, Title79(p.title)}}));
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
      EXPECT_EQ(s.Trimmed(8 + static_cast<int>(i)), p.rows[i]) << "row " << 8 + i;
      EXPECT_TRUE(s.ReverseRuns(8 + static_cast<int>(i)).empty()) << "row " << 8 + i << " is plain text";
    }
    // The rows below the text must be blank down to row 24. Page 1 has 9 rows of text in rows 8 to
    // 16, so rows 17 to 24 are checked here.
    for (int row = 8 + static_cast<int>(p.rows.size()); row <= 24; ++row) EXPECT_EQ(s.Trimmed(row), "") << row;
    EXPECT_EQ(s.Trimmed(25), p.footer);
    EXPECT_EQ(s.Highlighted(25), p.footerHighlights);
  }
}

TEST_F(HelpTest, OpeningEmptiesTheCommentRowAndKeepsRowsFourAndFive) {
  // Areas 6, 3 and 2 put a marker each into rows 4, 5 and 6, so that the checks below can tell
  // which rows the help clears.
  screen::ClearArea(6);
  screen::Write("File: C:\\X.LBL");
  screen::ClearArea(3);
  screen::Write("Lbl# 1");
  screen::ClearArea(2);
  screen::Write(".a comment");
  Script({stikrtest::Esc});
  dialogs::ShowHelp();
  Screen s = Screen::Capture();
  EXPECT_EQ(s.Trimmed(4), "File: C:\\X.LBL");
  EXPECT_EQ(s.Trimmed(5), "Lbl# 1");
  EXPECT_EQ(s.Trimmed(6), "");
  // The help has already returned here, so closing it leaves the last page on the screen.
  EXPECT_EQ(PageTitle(s), "Menu selections");
}

// One run of the key loop. The titles pair up with the keys: entry i is the page on the screen
// before key i takes effect, so the result of a key is seen at the next wait.
struct PagingCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  std::vector<std::string> titlesAtWaits;  // the page shown at each key wait
  bool closed;                             // the help returned after the last key
};

class HelpPagingTest : public HelpTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(HelpPagingTest, PagesShownAndWhenItCloses) {
  const PagingCase& c = GetParam();
  std::vector<std::string> titles;
  // The hook runs when the help asks for a key and before it gets one, which makes each title the
  // page the user would be looking at while choosing.
  Host().OnKeyWait([&] { titles.push_back(PageTitle(Screen::Capture())); });
  Host().Script(c.keys);
  // Stays true only when ShowHelp returns by itself. A help that is still open asks for another
  // key, finds the script empty and leaves by the exception.
  bool closed = true;
  try {
    dialogs::ShowHelp();
  } catch (const stikrtest::ScriptExhausted&) {
    closed = false;
    titles.pop_back();  // the wait that found no more keys
  }
  EXPECT_EQ(closed, c.closed);
  EXPECT_EQ(titles, c.titlesAtWaits);
  // A help that closed too early would leave keys unread, which the titles alone might not make
  // plain.
  EXPECT_EQ(Host().ScriptLeft(), 0u);
  EXPECT_EQ(Host().bells, 0u) << "keys outside the help's set are dropped without a sound";
}

const std::string P1 = "Menu selections", P2 = "Datafile Special Commands", P3 = "Printer Attribute characters",
                  P4 = "Embedded commands";
using namespace stikrtest;

// F1 closes only when page 4 is already on the screen. In F1, F1, F1, Up, F1, F1 the pages go 1,
// 2, 3, 4, back to 3, to 4 again, and only the last F1 closes. The other forward keys stop at page
// 4, the backward keys at page 1. The keypad digits 3, 2, 8, 9 give pages 2, 3, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpPagingTest,
    ::testing::Values(
        // The F1 of the key loop opened page 1; three more turn to page 4 and the next one closes.
        PagingCase{"F1TurnsToPageFourAndTheNextF1Closes", {F1, F1, F1, F1}, {P1, P2, P3, P4}, true},
        PagingCase{"ThreeF1ReachPageFourWhichStaysOpen", {F1, F1, F1}, {P1, P2, P3}, false},
        PagingCase{"ForwardKeysOnPageFourDoNothing", {Space, PgDn, Down, Space, PgDn, Down, Esc},
                   {P1, P2, P3, P4, P4, P4, P4}, true},
        PagingCase{"EscClosesOnPageOne", {Esc}, {P1}, true},
        PagingCase{"EscClosesOnPageThree", {PgDn, Down, Esc}, {P1, P2, P3}, true},
        PagingCase{"PgUpOnPageOneDoesNothing", {PgUp, Up, Esc}, {P1, P1, P1}, true},
        PagingCase{"PgUpOnPageThreeBringsPageTwo", {Space, Space, PgUp, Esc}, {P1, P2, P3, P2}, true},
        PagingCase{"F1TurningToPageFourAgainDoesNotClose", {F1, F1, F1, Up, F1, F1}, {P1, P2, P3, P4, P3, P4}, true},
        PagingCase{"KeypadDigitsActAsTheirCursorKeys", {Keypad3, Keypad2, Keypad8, Keypad9, Esc},
                   {P1, P2, P3, P2, P1}, true},
        PagingCase{"OtherKeysAreDropped", {Key('x'), Enter, F2, Key('h'), CtrlBreak, Esc}, {P1, P1, P1, P1, P1, P1}, true},
        PagingCase{"EscAfterAnF1OnPageFourIsNotNeeded", {Down, Down, Down, F1}, {P1, P2, P3, P4}, true}),
    [](const ::testing::TestParamInfo<PagingCase>& info) { return std::string(info.param.name); });

}  // namespace
