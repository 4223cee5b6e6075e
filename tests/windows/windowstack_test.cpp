// The window stack: building, showing, hiding and disposing windows over the screen.
#include "windows/windowstack.h"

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

namespace {

using screen::consoleState;
using windows::ScreenWindow;

// The order is top left, bottom left, top right, bottom right, horizontal, vertical: the tests
// find C9h at a window's top left corner, BCh at its bottom right and CDh along the border.
const screen::FrameSet kDouble = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
const screen::FrameSet kSingle = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

// Everything a window must put back when it is hidden.
struct Snapshot {
  // 80 x 25 cells of two bytes each, the character first and then its attribute, 4000 bytes in
  // all.
  std::vector<std::uint8_t> cells;
  std::uint8_t windowLeft, windowTop, windowRight, windowBottom;
  std::uint8_t textAttribute;
  std::uint8_t cursorStart, cursorEnd, column, row;
  std::uint16_t crtcLocation;
  screen::FrameSet frame;
  // The comparison covers each member, so a field added here is checked by every test that
  // compares snapshots; the initializer list in Take must then supply it in declaration order.
  bool operator==(const Snapshot&) const = default;
};

// Each test starts from a patterned screen with an unusual text window, attribute and cursor
// position. Hiding that merely reset these to plain defaults, rather than restoring the saved
// values, would therefore fail the snapshot comparison.
class WindowStackTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    stikrtest::PcTest::SetUp();
    UseVideo({});
    screen::FrameChars = kDouble;
    windows::InitWindowStack();
    for (int row = 1; row <= 25; ++row) {
      std::string text;
      // Each row is the one above shifted by one letter, and its attribute is one higher: row 1
      // starts with 'b' in 11h, row 2 with 'c' in 12h. Cells put back one row or column off would
      // show up as a difference.
      for (int c = 0; c < 80; ++c) text += static_cast<char>('a' + (row + c) % 26);
      screen::WriteCells(pc::String(text), static_cast<std::uint8_t>(row), 1,
                         static_cast<std::uint8_t>(0x10 + row));
    }
    consoleState.textAttribute = 0x1E;
    screen::SetWindow(3, 4, 70, 20);
    screen::GotoXY(5, 6);
    screen::SetCursorShape(0x06, 0x07);
  }
  void UseVideo(pc::VideoConfig config) {
    pc::ConfigureVideo(config);
    screen::RefreshVideoState();
  }
  Snapshot Take() {
    const std::uint8_t* p = pc::Linear(screen::videoSegment, 0);
    return Snapshot{std::vector<std::uint8_t>(p, p + 4000),
                    consoleState.windowLeft, consoleState.windowTop, consoleState.windowRight,
                    consoleState.windowBottom, consoleState.textAttribute,
                    screen::CursorStartLine(), screen::CursorEndLine(), screen::AbsoluteColumn(),
                    screen::AbsoluteRow(), pc::Display().cursorLocation, screen::FrameChars};
  }
  std::uint8_t CharAt(int column, int row) {
    // Columns and rows count from 1. Column 10 of row 5 is at (4 * 80 + 9) * 2 = 658, and its
    // attribute is the byte after it, 659.
    return pc::ReadByte(screen::videoSegment, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2));
  }
  std::uint8_t AttrAt(int column, int row) {
    return pc::ReadByte(screen::videoSegment, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2 + 1));
  }
  // Both end columns are included, so 22 to 28 gives seven characters.
  std::string RowText(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(CharAt(c, row));
    return s;
  }
  // The four attributes differ from each other, so a part drawn in the wrong one is noticed. The
  // caller owns the window and must dispose of it, after hiding it if it was shown.
  ScreenWindow* Make(int left, int top, int right, int bottom, bool framed = true,
                     bool clearOnShow = true, bool keep = false, const char* title = "",
                     const char* footer = "") {
    ScreenWindow* w = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After
    // a failed build the test goes on with whatever w holds, hence the null checks in some
    // callers.
    EXPECT_TRUE(windows::CreateWindow(w, static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top),
                                      static_cast<std::uint8_t>(right), static_cast<std::uint8_t>(bottom),
                                      framed, clearOnShow, keep, 0x4F, 0x1F, 0x70, 0x2E, title, footer));
    return w;
  }
  // Changes everything a window may change while it is current.
  void Disturb() {
    consoleState.textAttribute = 0x5A;
    screen::FrameChars = kSingle;
    screen::SetWindow(1, 1, 80, 25);
    screen::SetCursorShape(0x20, 0x00);
    screen::GotoAbsolute(77, 23);
    // Covers columns 25 to 32 of row 10. Text outside the current window would not lie over the
    // background it saved, and would still be there after hiding.
    screen::WriteCells("scribble", 10, 25, 0x07);  // inside every window of these tests
  }
};

TEST_F(WindowStackTest, HidingPutsBackEverythingAsBeforeShowing) {
  Snapshot before = Take();
  ScreenWindow* w = Make(10, 5, 40, 15, true, true, false, " Title ", " Foot ");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Take(), before);  // building draws nothing
  ASSERT_TRUE(windows::ShowWindow(w));
  EXPECT_EQ(windows::CurrentWindow, w);
  // The window is drawn and current.
  EXPECT_EQ(CharAt(10, 5), 0xC9);
  EXPECT_EQ(CharAt(40, 15), 0xBC);
  EXPECT_EQ(AttrAt(10, 5), 0x1F);
  // The border has 29 columns between its corners, 11 to 39. The seven characters of the title
  // leave 11 on each side and so start at column 22; the six of the footer leave 11 on the left
  // and 12 on the right.
  EXPECT_EQ(RowText(5, 22, 28), " Title ");
  EXPECT_EQ(AttrAt(22, 5), 0x70);
  EXPECT_EQ(RowText(15, 22, 27), " Foot ");
  EXPECT_EQ(AttrAt(22, 15), 0x2E);
  EXPECT_EQ(RowText(6, 11, 39), std::string(29, ' '));
  EXPECT_EQ(AttrAt(11, 6), 0x4F);
  // Column 9 lies just outside the left edge and must keep its background character. The snapshot
  // index counts from 0, hence 5 and 8 for row 6 and column 9.
  EXPECT_EQ(CharAt(9, 6), before.cells[(5 * 80 + 8) * 2]);
  // The console window limits count from 0 and enclose the interior: columns 11 to 39 and rows 6
  // to 14 are stored as 10 to 38 and 5 to 13.
  EXPECT_EQ(consoleState.windowLeft, 10);
  EXPECT_EQ(consoleState.windowTop, 5);
  EXPECT_EQ(consoleState.windowRight, 38);
  EXPECT_EQ(consoleState.windowBottom, 13);
  EXPECT_EQ(consoleState.textAttribute, 0x4F);
  EXPECT_EQ(screen::AbsoluteColumn(), 11);
  EXPECT_EQ(screen::AbsoluteRow(), 6);
  Disturb();
  // Hiding takes the window off the stack but does not free it, so w can still be read here and is
  // disposed of separately.
  EXPECT_EQ(windows::HideWindow(), w);
  EXPECT_FALSE(w->shown);
  EXPECT_EQ(windows::CurrentWindow, nullptr);
  EXPECT_EQ(Take(), before);
  windows::DisposeWindow(w);
}

TEST_F(WindowStackTest, TwoWindowsHideInOrderAndAThirdHideReturnsNone) {
  Snapshot s0 = Take();
  ScreenWindow* a = Make(5, 3, 30, 12);
  ScreenWindow* b = Make(20, 8, 60, 20, true, true, false, "B");
  ASSERT_TRUE(windows::ShowWindow(a));
  screen::WriteCellsInWindow("in A", 1, 1, 0x07);
  // Taken after the write, so s1 holds the first window with its text and cursor. Hiding the
  // second must bring back this state, including columns 20 to 30 of rows 8 to 12, where the two
  // overlap.
  Snapshot s1 = Take();
  ASSERT_TRUE(windows::ShowWindow(b));
  EXPECT_EQ(windows::CurrentWindow, b);
  EXPECT_FALSE(windows::ShowWindow(b));  // already shown: nothing changes
  EXPECT_EQ(windows::CurrentWindow, b);
  Disturb();
  EXPECT_EQ(windows::HideWindow(), b);
  EXPECT_EQ(windows::CurrentWindow, a);
  EXPECT_EQ(Take(), s1);
  EXPECT_EQ(windows::HideWindow(), a);
  EXPECT_EQ(Take(), s0);
  EXPECT_EQ(windows::CurrentWindow, nullptr);
  Snapshot s2 = Take();
  // With nothing on the stack the result is null, and neither the screen nor the console state
  // changes.
  EXPECT_EQ(windows::HideWindow(), nullptr);
  EXPECT_EQ(Take(), s2);
  windows::DisposeWindow(b);
  windows::DisposeWindow(a);
  windows::DisposeWindow(nullptr);
}

// A frame needs at least three columns and three rows, so that one interior cell remains. Below
// that the request for a frame is dropped, and the text area is the whole rectangle.
TEST_F(WindowStackTest, TooSmallForAFrameIsBuiltUnframed) {
  struct Case {
    int left, top, right, bottom;
    bool framed;
    int il, it, ir, ib;
  };
  const Case cases[] = {
      {10, 5, 11, 15, false, 10, 5, 11, 15},  // 2 columns
      {10, 5, 30, 6, false, 10, 5, 30, 6},    // 2 rows
      {10, 5, 12, 7, true, 11, 6, 11, 6},     // 3 x 3: one interior cell
      {10, 5, 10, 5, false, 10, 5, 10, 5},
  };
  for (const Case& c : cases) {
    ScreenWindow* w = Make(c.left, c.top, c.right, c.bottom);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->framed, c.framed);
    EXPECT_EQ(w->left, c.il);
    EXPECT_EQ(w->top, c.it);
    EXPECT_EQ(w->right, c.ir);
    EXPECT_EQ(w->bottom, c.ib);
    // Without a frame the text attribute takes the place of the frame attribute.
    EXPECT_EQ(w->frameAttribute, c.framed ? 0x1F : 0x4F);
    if (!c.framed) {
      EXPECT_EQ(w->ownState.frameChars, (screen::FrameSet{' ', ' ', ' ', ' ', ' ', ' '}));
    }
    ASSERT_TRUE(windows::ShowWindow(w));
    EXPECT_EQ(CharAt(c.left, c.top), c.framed ? 0xC9 : ' ');
    EXPECT_EQ(AttrAt(c.left, c.top), c.framed ? 0x1F : 0x4F);
    // Showing a window makes its own frame characters the current ones, which are blanks for an
    // unframed window.
    EXPECT_EQ(screen::FrameChars, w->ownState.frameChars);
    windows::DisposeWindow(windows::HideWindow());
  }
}

TEST_F(WindowStackTest, BadRectanglesAreRefusedAndLeaveNoAllocation) {
  std::size_t freeBefore = pc::MemAvail();
  ScreenWindow* w = nullptr;
  // Right edge 19 is left of left edge 20; in the next call bottom row 9 is above top row 10.
  EXPECT_FALSE(windows::CreateWindow(w, 20, 5, 19, 10, false, true, false, 7, 7, 7, 7, "T", "F"));
  EXPECT_FALSE(windows::CreateWindow(w, 20, 10, 30, 9, true, true, true, 7, 7, 7, 7, "T", "F"));
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(pc::MemAvail(), freeBefore);
}

// The contents come back with either setting of clearOnShow. What differs is the cursor: it
// returns to where it was left, (20, 9), or goes to the first interior cell, (11, 6).
TEST_F(WindowStackTest, KeepContentsWindowComesBackAsItWasHidden) {
  for (bool clearOnShow : {false, true}) {
    SCOPED_TRACE(clearOnShow);
    ScreenWindow* w = Make(10, 5, 40, 15, true, clearOnShow, true, "Keep");
    ASSERT_TRUE(windows::ShowWindow(w));
    screen::Write("hello");
    screen::FrameChars = kSingle;
    // Changes the frame and title on the screen but not in the window record, so a second showing
    // that drew the frame anew with "Keep" would not match.
    screen::DrawBox(10, 5, 40, 15, 0x3F, 0x3F, 0x3F, "Redrawn", "");
    screen::GotoAbsolute(20, 9);
    std::vector<std::uint8_t> shown;
    for (int row = 5; row <= 15; ++row)
      for (int c = 10; c <= 40; ++c) shown.push_back(CharAt(c, row)), shown.push_back(AttrAt(c, row));
    windows::HideWindow();
    // Written while the window is hidden, in the area it will cover. The last hide must bring this
    // text back, which works if each showing saves the background afresh.
    screen::WriteCells("under changed", 7, 12, 0x07);
    ASSERT_TRUE(windows::ShowWindow(w));
    std::vector<std::uint8_t> again;
    for (int row = 5; row <= 15; ++row)
      for (int c = 10; c <= 40; ++c) again.push_back(CharAt(c, row)), again.push_back(AttrAt(c, row));
    EXPECT_EQ(again, shown);
    EXPECT_EQ(screen::AbsoluteColumn(), clearOnShow ? 11 : 20);
    EXPECT_EQ(screen::AbsoluteRow(), clearOnShow ? 6 : 9);
    windows::HideWindow();
    EXPECT_EQ(RowText(7, 12, 24), "under changed");
    windows::DisposeWindow(w);
  }
}

TEST_F(WindowStackTest, EmptyTitleAndFooterAllocateNothing) {
  std::size_t free0 = pc::MemAvail();
  ScreenWindow* plain = Make(10, 5, 40, 15);
  std::size_t plainCost = free0 - pc::MemAvail();
  EXPECT_EQ(plain->title, nullptr);
  EXPECT_EQ(plain->footer, nullptr);
  ScreenWindow* titled = Make(10, 5, 40, 15, true, true, false, "ABC", "DE");
  // The cost of the second window alone: what is gone from the heap, less the share of the first.
  std::size_t titledCost = free0 - plainCost - pc::MemAvail();
  EXPECT_GT(titledCost, plainCost);
  ASSERT_NE(titled->title, nullptr);
  EXPECT_EQ(windows::WindowText(titled->title).str(), "ABC");
  EXPECT_EQ(windows::WindowText(titled->footer).str(), "DE");
  ASSERT_TRUE(windows::ShowWindow(plain));
  EXPECT_EQ(RowText(5, 11, 39), std::string(29, '\xCD'));
  EXPECT_EQ(RowText(15, 11, 39), std::string(29, '\xCD'));
  windows::HideWindow();
  windows::DisposeWindow(titled);
  windows::DisposeWindow(plain);
  // Showing and hiding came in between, so this also proves that the stack node was released.
  EXPECT_EQ(pc::MemAvail(), free0);
}

TEST_F(WindowStackTest, FailedBuildLeavesTheHeapAsItWas) {
  // Find the heap that just holds the window, then try every smaller one: each step of the
  // build fails somewhere and must release what it took.
  std::size_t needed = 0;
  for (std::size_t size = 64; size < 8192; size += 8) {
    pc::ResetHeap(size);
    ScreenWindow* w = nullptr;
    // The largest free block is compared as well as the total, since a release that left the heap
    // in pieces could restore the sum alone.
    std::size_t freeBefore = pc::MemAvail(), largestBefore = pc::MaxAvail();
    bool built = windows::CreateWindow(w, 10, 5, 40, 15, true, true, true, 7, 7, 7, 7, "Title",
                                       "Footer");
    if (built) {
      needed = size;
      windows::DisposeWindow(w);
      break;
    }
    EXPECT_EQ(pc::MemAvail(), freeBefore) << size;
    EXPECT_EQ(pc::MaxAvail(), largestBefore) << size;
  }
  // A 31 x 11 rectangle takes 682 bytes of cells, and a window that keeps its contents has two
  // such buffers, 1364 bytes. The check also fails if no size in the loop was enough, as needed is
  // then still 0.
  ASSERT_GT(needed, 2 * 31 * 11 * 2u);  // both buffers at least
}

TEST_F(WindowStackTest, NoRoomForTheStackNodeDrawsNothing) {
  // Shrink the heap until the window is built but its stack node does not fit.
  for (std::size_t size = 64; size < 8192; size += 8) {
    pc::ResetHeap(size);
    ScreenWindow* w = nullptr;
    // Sizes grow by 8 bytes, so the first heap that can build the window has next to nothing left
    // for the stack node.
    if (!windows::CreateWindow(w, 10, 5, 40, 15, true, true, false, 7, 7, 7, 7, "", "")) continue;
    Snapshot before = Take();
    std::size_t freeBefore = pc::MemAvail();
    ASSERT_FALSE(windows::ShowWindow(w)) << "the first heap that builds it has no room left";
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(pc::MemAvail(), freeBefore);
    EXPECT_EQ(windows::CurrentWindow, nullptr);
    EXPECT_FALSE(w->shown);
    windows::DisposeWindow(w);
    return;
  }
  FAIL() << "no heap size built the window";
}

// The attributes are converted when the window is built, as they are read here without showing it.
// Backgrounds 4 and 2 turn into reverse video 70h, background 1 into bright 0Fh, and 70h stays.
TEST_F(WindowStackTest, AttributesAreAdaptedToAMonochromeDisplay) {
  UseVideo({.adapter = pc::Adapter::MDA, .mode = 7});
  ScreenWindow* w = Make(10, 5, 40, 15);  // text 4Fh, frame 1Fh, title 70h, footer 2Eh
  EXPECT_EQ(w->textAttribute, 0x70);
  EXPECT_EQ(w->frameAttribute, 0x0F);
  EXPECT_EQ(w->titleAttribute, 0x70);
  EXPECT_EQ(w->footerAttribute, 0x70);
  windows::DisposeWindow(w);
}

}  // namespace
