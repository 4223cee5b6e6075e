// Runs of the pick list on the scripted PC: the window, the bar, the redrawing and the keys.
#include "windows/picklist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/fastwrite.h"
#include "support/scripted_host.h"
#include "windows/windowstack.h"

namespace {

using stikrtest::Screen;
using windows::KeyByteSet;

int itemCalls = 0;
std::uint16_t markedItem = 0;

pc::String Item(std::uint16_t i) {
  ++itemCalls;
  if (i == markedItem) windows::PickMarkNext = true;
  return pc::String("item" + std::to_string(i));
}

class PickListTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    stikrtest::PcTest::SetUp();
    screen::RefreshVideoState();
    windows::InitWindowStack();
    screen::FrameChars = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
    windows::PickColumns = 3;
    windows::PickMinRows = 0;
    windows::PickMaxRows = 9999;
    windows::PickWrapIfAllVisible = true;
    windows::PickHideCursor = true;
    windows::PickMarkNext = false;
    itemCalls = 0;
    markedItem = 0;
    exitKeys.set(0x0D);
    exitKeys.set(0x1B);
    for (int row = 1; row <= 25; ++row) {
      screen::WriteCells(pc::String(std::string(80, static_cast<char>('A' + row))),
                         static_cast<std::uint8_t>(row), 1, 0x1E);
    }
    screen::GotoAbsolute(7, 25);
    screen::SetCursorShape(0x06, 0x07);
    Host().OnKeyWait([this] {
      screens.push_back(Screen::Capture());
      calls.push_back(itemCalls);
    });
  }
  void TearDown() override {
    windows::PickColumns = 1;
    windows::PickMarkAttr = windows::PickMarkBarAttr = 0;
    stikrtest::PcTest::TearDown();
  }
  // A framed list at (10, 3)-(52, 23): a text area of 41 columns and 19 rows.
  bool Run(std::uint16_t n, std::uint16_t& cur, std::uint8_t& key, bool framed = true) {
    return windows::RunPickList(Item, n, 10, 3, 52, 23, framed, 0x07, 0x0F, 0x70, 0x0F, 0x70,
                                " Title ", "", exitKeys, cur, key);
  }
  KeyByteSet exitKeys;
  std::vector<Screen> screens;
  std::vector<int> calls;
};

TEST_F(PickListTest, ListOfTenInThreeColumnsShrinksTheWindowToFourRows) {
  Script({stikrtest::Enter});
  Screen before = Screen::Capture();
  std::uint16_t cur = 0;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(cur, 1);
  EXPECT_EQ(key, 0x0D);
  ASSERT_EQ(screens.size(), 1u);
  const Screen& s = screens[0];
  // Outer rectangle rows 3 to 8: four text rows between the frame lines.
  EXPECT_EQ(s.Char(10, 3), 0xC9);
  EXPECT_EQ(s.Char(10, 8), 0xC8);
  EXPECT_EQ(s.Char(52, 8), 0xBC);
  EXPECT_EQ(s.Char(10, 9), 'A' + 9);  // below the window: untouched
  EXPECT_EQ(s.Text(28, 3, 7), " Title ");
  // Column width 41 div 3 = 13: items fill the columns downwards.
  EXPECT_EQ(s.Text(11, 4, 13), "item1        ");
  EXPECT_EQ(s.Text(11, 7, 13), "item4        ");
  EXPECT_EQ(s.Text(24, 4, 13), "item5        ");
  EXPECT_EQ(s.Text(37, 5, 13), "item10       ");
  EXPECT_EQ(s.Text(37, 6, 13), std::string(13, ' '));  // past N: blank
  EXPECT_EQ(s.Attr(11, 4), 0x70);  // the bar
  EXPECT_EQ(s.Attr(23, 4), 0x70);
  EXPECT_EQ(s.Attr(24, 4), 0x07);
  EXPECT_TRUE(s.cursorHidden);
  EXPECT_EQ(s.cursorColumn, 11);
  EXPECT_EQ(s.cursorRow, 4);
  // Afterwards the screen and the cursor are as before.
  Screen after = Screen::Capture();
  EXPECT_EQ(after.cells, before.cells);
  EXPECT_EQ(after.cursorColumn, 7);
  EXPECT_EQ(after.cursorRow, 25);
  EXPECT_FALSE(after.cursorHidden);
  EXPECT_EQ(windows::CurrentWindow, nullptr);
}

TEST_F(PickListTest, KeysMoveTheBarAndTheExitKeyEndsTheRun) {
  Script({stikrtest::Right, stikrtest::Right, stikrtest::Down, stikrtest::F1, stikrtest::Esc});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(cur, 10);
  EXPECT_EQ(key, 0x1B);
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[1].Attr(24, 4), 0x70);  // item 5
  EXPECT_EQ(screens[1].Attr(11, 4), 0x07);
  EXPECT_EQ(screens[2].Attr(37, 4), 0x70);  // item 9
  EXPECT_EQ(screens[3].Attr(37, 5), 0x70);  // item 10
  EXPECT_EQ(screens[4].cells, screens[3].cells);  // F1 is no key of the list
}

TEST_F(PickListTest, ExitKeysAreTestedBeforeMovementKeys) {
  exitKeys.set(0xD0);  // Down
  Script({stikrtest::Down});
  std::uint16_t cur = 3;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(cur, 3);
  EXPECT_EQ(key, 0xD0);
}

TEST_F(PickListTest, CtrlBreakIsIgnoredUnlessItsKeyByteIsAnExitKey) {
  Script({stikrtest::CtrlBreak, stikrtest::Down, stikrtest::Enter});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(cur, 2);
  exitKeys.set(0x80);
  Script({stikrtest::CtrlBreak});
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(key, 0x80);
  EXPECT_EQ(cur, 2);
}

TEST_F(PickListTest, StartItemOutOfRangeStartsOnTheFirst) {
  for (std::uint16_t start : {0, 11, 500}) {
    Script({stikrtest::Enter});
    std::uint16_t cur = start;
    std::uint8_t key = 0;
    ASSERT_TRUE(Run(10, cur, key));
    EXPECT_EQ(cur, 1) << start;
  }
  Script({stikrtest::Enter});
  std::uint16_t cur = 7;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(cur, 7);
}

TEST_F(PickListTest, OnlyTheTwoChangedCellsAreRedrawnUnlessTheViewScrolls) {
  // 100 items, 19 rows: R = 34. Down moves the bar inside the view; End scrolls it.
  Script({stikrtest::Down, stikrtest::Down, stikrtest::End, stikrtest::Up, stikrtest::Enter});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(100, cur, key));
  EXPECT_EQ(cur, 99);
  ASSERT_EQ(calls.size(), 5u);
  const int page = 3 * 19;
  EXPECT_EQ(calls[0], page + 1);         // the page, then the bar cell
  EXPECT_EQ(calls[1] - calls[0], 2);     // old bar cell, new bar cell
  EXPECT_EQ(calls[2] - calls[1], 2);
  EXPECT_EQ(calls[3] - calls[2], page - 2 + 1);  // End scrolled: the page again (101, 102 past N)
  EXPECT_EQ(calls[4] - calls[3], 2);
  // End: item 100 at column row 32, rows 16 to 34 shown, the bar on window row 17.
  const Screen& s = screens[3];
  EXPECT_EQ(s.Text(37, 4 + 16, 13), "item100      ");
  EXPECT_EQ(s.Attr(37, 4 + 16), 0x70);
  EXPECT_EQ(s.Text(11, 4, 13), "item16       ");
  EXPECT_EQ(s.Text(11, 22, 13), "item34       ");
  EXPECT_EQ(s.Text(37, 22, 13), std::string(13, ' '));  // 102 is past N
}

TEST_F(PickListTest, PageDownFromTheFirstItemShowsTheLastRows) {
  Script({stikrtest::PgDn, stikrtest::Enter});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(100, cur, key));
  EXPECT_EQ(cur, 20);
  const Screen& s = screens[1];
  EXPECT_EQ(s.Text(11, 4, 6), "item16");
  EXPECT_EQ(s.Text(11, 8, 6), "item20");  // window row 5
  EXPECT_EQ(s.Attr(11, 8), 0x70);
  EXPECT_EQ(s.cursorRow, 8);
}

TEST_F(PickListTest, OneShotMarkUsesTheMarkAttributes) {
  windows::PickMarkAttr = 0x0F;
  windows::PickMarkBarAttr = 0x7F;
  markedItem = 2;
  Script({stikrtest::Down, stikrtest::Down, stikrtest::Enter});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key));
  EXPECT_EQ(screens[0].Attr(11, 5), 0x0F);  // item 2, marked
  EXPECT_EQ(screens[0].Attr(11, 6), 0x07);  // item 3: the mark was one-shot
  EXPECT_EQ(screens[0].Attr(11, 4), 0x70);
  EXPECT_EQ(screens[1].Attr(11, 5), 0x7F);  // marked under the bar
  EXPECT_EQ(screens[2].Attr(11, 5), 0x0F);
  EXPECT_EQ(screens[2].Attr(11, 6), 0x70);
}

TEST_F(PickListTest, LongTextsAreCutAndTheCursorCanStayVisible) {
  windows::PickColumns = 1;
  windows::PickHideCursor = false;
  Script({stikrtest::Enter});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(windows::RunPickList(Item, 3, 10, 3, 15, 23, true, 0x07, 0x07, 0x07, 0x07, 0x70, "",
                                   "", exitKeys, cur, key));
  const Screen& s = screens[0];
  EXPECT_EQ(s.Text(11, 4, 4), "item");  // a text area of 4 columns
  EXPECT_EQ(s.Char(15, 4), 0xBA);
  EXPECT_EQ(s.Char(10, 7), 0xC8);       // three rows
  EXPECT_FALSE(s.cursorHidden);
  EXPECT_EQ(s.cursorStart, 0x06);
}

TEST_F(PickListTest, UnframedWindowUsesTheWholeRectangle) {
  Script({stikrtest::Enter});
  std::uint16_t cur = 1;
  std::uint8_t key = 0;
  ASSERT_TRUE(Run(10, cur, key, false));
  const Screen& s = screens[0];
  EXPECT_EQ(s.Text(10, 3, 5), "item1");  // 43 columns, width 14 each
  EXPECT_EQ(s.Text(24, 3, 5), "item5");
  EXPECT_EQ(s.Char(10, 7), 'A' + 7);     // four rows only
}

TEST_F(PickListTest, NothingToShowIsFalseAndDrawsNothing) {
  Screen before = Screen::Capture();
  std::uint16_t cur = 5;
  std::uint8_t key = 0x42;
  EXPECT_FALSE(Run(0, cur, key));
  EXPECT_FALSE(windows::RunPickList(nullptr, 10, 10, 3, 52, 23, true, 7, 7, 7, 7, 0x70, "", "",
                                    exitKeys, cur, key));
  pc::ResetHeap(64);  // no room for the window
  EXPECT_FALSE(Run(10, cur, key));
  EXPECT_EQ(cur, 5);
  EXPECT_EQ(key, 0x42);
  EXPECT_EQ(Screen::Capture().cells, before.cells);
  EXPECT_EQ(itemCalls, 0);
}

TEST_F(PickListTest, NoRoomForTheStackNodeDisposesTheWindow) {
  // The heap that just holds the window record and its buffer: showing it fails.
  for (std::size_t size = 64; size < 8192; size += 8) {
    pc::ResetHeap(size);
    windows::ScreenWindow* w = nullptr;
    if (!windows::CreateWindow(w, 10, 3, 52, 8, true, true, false, 7, 7, 7, 7, " Title ", "")) continue;
    windows::DisposeWindow(w);
    Screen before = Screen::Capture();
    std::size_t freeBefore = pc::MemAvail();
    std::uint16_t cur = 1;
    std::uint8_t key = 0;
    EXPECT_FALSE(Run(10, cur, key));
    EXPECT_EQ(pc::MemAvail(), freeBefore);
    EXPECT_EQ(Screen::Capture().cells, before.cells);
    return;
  }
  FAIL();
}

}  // namespace
