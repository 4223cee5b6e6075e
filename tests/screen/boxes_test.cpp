// Saved rectangles, framed boxes and the hardware cursor.
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/fastwrite.h"
#include "support/scripted_host.h"
#include "video_fixture.h"

namespace {

class BoxesTest : public stikrtest::VideoFixture {
 protected:
  void SetUp() override {
    stikrtest::VideoFixture::SetUp();
    UseVideo({});
    // In order: upper left, lower left, upper right and lower right corner, then the horizontal
    // and the vertical line. The set is global and one test replaces it, so it is put back before
    // each test.
    screen::FrameChars = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
  }
  std::string RowText(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(CharAt(c, row));
    return s;
  }
  // Copies the 80 * 25 cells of two bytes each, so the result keeps its contents when the screen
  // changes later.
  std::vector<std::uint8_t> Page() {
    const std::uint8_t* p = pc::Linear(screen::videoSegment, 0);
    return std::vector<std::uint8_t>(p, p + 4000);
  }
  void FillScreen() {
    for (int row = 1; row <= 25; ++row) {
      std::string text;
      // Each row is shifted by 7 letters against the one above, so a row put back in the wrong
      // place shows. The attribute below reaches 25 * 9 = 225 at most and fits a byte.
      for (int c = 0; c < 80; ++c) text += static_cast<char>('A' + (row * 7 + c) % 26);
      screen::WriteCells(pc::String(text), static_cast<std::uint8_t>(row), 1,
                         static_cast<std::uint8_t>(row * 9));
    }
  }
};

TEST_F(BoxesTest, SaveThenRestoreLeavesTheScreenAsItWas) {
  FillScreen();
  std::vector<std::uint8_t> before = Page();
  std::size_t freeBefore = pc::MemAvail();
  std::uint8_t* buffer = nullptr;
  // With `true` the buffer is allocated by the save and released by the restore, which also sets
  // the pointer to null.
  ASSERT_TRUE(screen::SaveScreenRect(10, 5, 30, 12, true, buffer));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[0], CharAt(10, 5));
  EXPECT_EQ(buffer[1], AttrAt(10, 5));
  // The rectangle is 21 columns by 8 rows and is stored row by row without gaps, so its last cell
  // starts at (21 * 7 + 20) * 2 = 334 of 336 bytes.
  EXPECT_EQ(buffer[(21 * 7 + 20) * 2], CharAt(30, 12));  // the last cell of the last row
  for (int row = 5; row <= 12; ++row) screen::WriteCells("..........", static_cast<std::uint8_t>(row), 15, 0x70);
  screen::RestoreScreenRect(10, 5, 30, 12, true, buffer);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(Page(), before);
  EXPECT_EQ(pc::MemAvail(), freeBefore);
}

TEST_F(BoxesTest, OneCellRectangleUsesTwoBytes) {
  screen::WriteCells("Q", 4, 7, 0x1F);
  std::uint8_t* heap = static_cast<std::uint8_t*>(pc::HeapAllocate(2));
  std::uint8_t* buffer = heap;
  // With `false` the caller supplies the buffer. Save and restore both leave the pointer alone,
  // and the caller must free the memory with the size it was allocated with.
  ASSERT_TRUE(screen::SaveScreenRect(7, 4, 7, 4, false, buffer));
  EXPECT_EQ(buffer, heap);
  EXPECT_EQ(heap[0], 'Q');
  EXPECT_EQ(heap[1], 0x1F);
  screen::WriteCells("R", 4, 7, 0x07);
  screen::RestoreScreenRect(7, 4, 7, 4, false, buffer);
  EXPECT_EQ(CharAt(7, 4), 'Q');
  EXPECT_EQ(buffer, heap);
  pc::HeapFree(heap, 2);
}

TEST_F(BoxesTest, FullScreenNeedsFourThousandBytes) {
  // One heap just below the 80 * 25 * 2 = 4000 bytes needed, and one with ample room.
  for (std::size_t heapSize : {3992u, 8192u}) {
    pc::ResetHeap(heapSize);
    bool room = pc::MaxAvail() >= 4000;
    EXPECT_EQ(room, heapSize > 4000);
    // A pointer that is neither null nor from the heap shows that a failed save leaves the
    // caller's variable unchanged.
    std::uint8_t sentinel = 0;
    std::uint8_t* buffer = &sentinel;
    std::size_t freeBefore = pc::MemAvail();
    EXPECT_EQ(screen::SaveScreenRect(1, 1, 80, 25, true, buffer), room) << heapSize;
    if (room) {
      EXPECT_NE(buffer, &sentinel);
      EXPECT_EQ(freeBefore - pc::MemAvail(), 4000u);
      screen::RestoreScreenRect(1, 1, 80, 25, true, buffer);
      EXPECT_EQ(buffer, nullptr);
    } else {
      EXPECT_EQ(buffer, &sentinel);
    }
    EXPECT_EQ(pc::MemAvail(), freeBefore);
  }
}

struct HeaderCase {
  int left, right;
  std::string header;
  int start;          // expected first column
  std::string shown;  // expected text there
};

// Text is cut to the box width less the two corners, then starts at left + (width - length) / 2,
// rounded down. In columns 10 to 20 the width is 11: "ABCD" starts at 10 + 7 / 2 = 13, and sixteen
// characters are cut to nine and start at 11.
TEST_F(BoxesTest, HeaderAndFooterAreCentredAndCut) {
  const HeaderCase cases[] = {
      {1, 80, "1234567", 37, "1234567"},
      {1, 80, "12345678", 37, "12345678"},
      {10, 20, "ABC", 14, "ABC"},
      {10, 20, "ABCD", 13, "ABCD"},
      {10, 20, "0123456789ABCDEF", 11, "012345678"},
      {5, 7, "XYZ", 6, "X"},
  };
  for (const HeaderCase& c : cases) {
    UseVideo({});
    auto left = static_cast<std::uint8_t>(c.left), right = static_cast<std::uint8_t>(c.right);
    screen::DrawBox(left, 1, right, 25, 0x07, 0x70, 0x1F, pc::String(c.header), pc::String(c.header));
    SCOPED_TRACE(c.header);
    EXPECT_EQ(RowText(1, c.start, c.start + static_cast<int>(c.shown.size()) - 1), c.shown);
    EXPECT_EQ(RowText(25, c.start, c.start + static_cast<int>(c.shown.size()) - 1), c.shown);
    EXPECT_EQ(AttrAt(c.start, 1), 0x70);
    EXPECT_EQ(AttrAt(c.start, 25), 0x1F);
    EXPECT_EQ(CharAt(c.left, 1), 0xC9);
    EXPECT_EQ(CharAt(c.right, 1), 0xBB);
    EXPECT_EQ(CharAt(c.left, 25), 0xC8);
    EXPECT_EQ(CharAt(c.right, 25), 0xBC);
    int after = c.start + static_cast<int>(c.shown.size());
    // A text that fills the whole inside has the corners as its neighbours, so the frame line is
    // checked only where there is room for it.
    if (after < c.right) {
      EXPECT_EQ(CharAt(after, 1), 0xCD);
    }
    if (c.start - 1 > c.left) {
      EXPECT_EQ(CharAt(c.start - 1, 1), 0xCD);
    }
  }
}

TEST_F(BoxesTest, BoxDrawsFrameOnlyAndUsesTheCurrentSet) {
  // Written before the box, so that the test shows the inside keeping its text and attribute.
  screen::WriteCells("inside", 6, 12, 0x4E);
  screen::FrameChars = {'1', '2', '3', '4', '-', '|'};
  screen::DrawBox(10, 5, 20, 8, 0x1F, 0x70, 0x70, "", "");
  EXPECT_EQ(RowText(5, 10, 20), "1---------3");
  EXPECT_EQ(RowText(8, 10, 20), "2---------4");
  EXPECT_EQ(RowText(6, 10, 20), "| inside  |");
  EXPECT_EQ(AttrAt(12, 6), 0x4E);
  EXPECT_EQ(AttrAt(10, 6), 0x1F);
  EXPECT_EQ(AttrAt(20, 7), 0x1F);
  // The cells next to the box on the left, on the right and below must stay blank.
  EXPECT_EQ(CharAt(9, 6), ' ');
  EXPECT_EQ(CharAt(21, 6), ' ');
  EXPECT_EQ(CharAt(10, 9), ' ');
}

// At a width of two the corners touch and no horizontal line is drawn; at a height of two there
// are no side rows.
TEST_F(BoxesTest, NarrowAndFlatBoxes) {
  screen::DrawBox(30, 10, 31, 13, 0x07, 0x07, 0x07, "", "");
  EXPECT_EQ(RowText(10, 30, 31), "\xC9\xBB");
  EXPECT_EQ(RowText(11, 30, 31), "\xBA\xBA");
  EXPECT_EQ(RowText(13, 30, 31), "\xC8\xBC");
  EXPECT_EQ(CharAt(32, 10), ' ');
  screen::DrawBox(40, 10, 50, 11, 0x07, 0x07, 0x07, "", "");
  EXPECT_EQ(CharAt(40, 10), 0xC9);
  EXPECT_EQ(CharAt(40, 11), 0xC8);
  EXPECT_EQ(CharAt(40, 12), ' ');
}

struct CursorCase {
  pc::VideoConfig video;
  std::uint8_t start, end;
};

TEST_F(BoxesTest, NormalCursorFollowsTheDisplay) {
  const CursorCase cases[] = {
      {{.adapter = pc::Adapter::VGA, .mode = 3, .rows = 50}, 0x05, 0x07},
      {{.adapter = pc::Adapter::EGA, .mode = 3, .rows = 43}, 0x05, 0x07},
      {{.adapter = pc::Adapter::VGA, .mode = 3, .rows = 25}, 0x06, 0x07},
      {{.adapter = pc::Adapter::VGA, .mode = 3, .rows = 28}, 0x06, 0x07},
      {{.adapter = pc::Adapter::MDA, .mode = 7}, 0x0B, 0x0C},
      {{.adapter = pc::Adapter::CGA, .mode = 1}, 0x06, 0x07},
  };
  for (const CursorCase& c : cases) {
    UseVideo(c.video);
    // Hidden first, so a `ShowNormalCursor` that did nothing would fail every case.
    screen::HideCursor();
    screen::ShowNormalCursor();
    EXPECT_EQ(screen::CursorStartLine(), c.start) << int(c.video.rows) << " mode " << int(c.video.mode);
    EXPECT_EQ(screen::CursorEndLine(), c.end);
    // The mask keeps bit 5, which switches the cursor off in the CRT controller, so the comparison
    // also proves that the cursor is visible again.
    EXPECT_EQ(pc::Display().cursorStart & 0x3F, c.start);
    EXPECT_EQ(pc::Display().cursorEnd, c.end);
  }
}

TEST_F(BoxesTest, ReadCursorThenRestoreCursorPutsBackShapeAndPosition) {
  for (bool hidden : {false, true}) {
    if (hidden) {
      screen::HideCursor();
    } else {
      screen::SetCursorShape(0x02, 0x05);
    }
    screen::GotoAbsolute(33, 17);
    std::uint16_t position = 0, shape = 0;
    screen::ReadCursor(position, shape);
    // The row is in the high byte and the column in the low byte, both counted from 1. The shape
    // likewise has its start line high and its end line low; 0x2000 is the hidden cursor, with bit
    // 5 of the start set.
    EXPECT_EQ(position, (17 << 8) | 33);
    EXPECT_EQ(shape, hidden ? 0x2000 : 0x0205);
    // Shape and position are both changed in between, so a restore that did nothing would be
    // noticed.
    screen::SetCursorShape(0x06, 0x07);
    screen::GotoAbsolute(1, 1);
    screen::RestoreCursor(position, shape);
    EXPECT_EQ(screen::AbsoluteColumn(), 33);
    EXPECT_EQ(screen::AbsoluteRow(), 17);
    EXPECT_EQ(screen::CursorStartLine(), hidden ? 0x20 : 0x02);
    EXPECT_EQ(screen::CursorEndLine(), hidden ? 0x00 : 0x05);
    EXPECT_EQ(pc::Display().cursorStart & 0x20, hidden ? 0x20 : 0x00);
  }
}

// The location is counted in cells from the start of video memory: 0x0800 per page plus (row - 1)
// * 80 + column - 1. Column 2 of row 3 on page 1 gives 0x0800 + 161.
struct GotoCase {
  std::uint8_t page;
  std::uint8_t column, row;
  std::uint16_t location;
};

TEST_F(BoxesTest, GotoAbsoluteProgramsSlotAndCrtController) {
  const GotoCase cases[] = {
      {0, 1, 1, 0x0000}, {0, 80, 25, 1999}, {0, 11, 6, 5 * 80 + 10}, {1, 1, 1, 0x0800},
      {1, 2, 3, 0x0800 + 161},
  };
  for (const GotoCase& c : cases) {
    UseVideo({.page = c.page});
    screen::GotoAbsolute(c.column, c.row);
    // The controller takes the location as two registers, high byte first: 1999 is 0x07CF, so 0x07
    // and 0xCF.
    EXPECT_EQ(pc::CrtcRegister(0x0E), c.location >> 8) << int(c.column) << "," << int(c.row);
    EXPECT_EQ(pc::CrtcRegister(0x0F), c.location & 0xFF);
    EXPECT_EQ(pc::Display().cursorLocation, c.location);
    // The BIOS keeps one word per page, with row and column counted from 0 and relative to that
    // page, so unlike the controller's location it does not include the page start.
    std::uint16_t slot = pc::ReadWord(pc::kBiosDataSegment,
                                      static_cast<std::uint16_t>(pc::kBdaCursorSlots + 2 * c.page));
    EXPECT_EQ(slot, ((c.row - 1) << 8) | (c.column - 1));
    EXPECT_EQ(screen::AbsoluteColumn(), c.column);
    EXPECT_EQ(screen::AbsoluteRow(), c.row);
  }
}

TEST_F(BoxesTest, MonochromeCursorGoesThroughTheMonochromeController) {
  UseVideo({.adapter = pc::Adapter::MDA, .mode = 7});
  screen::GotoAbsolute(41, 13);
  // Row 13, column 41 is cell 12 * 80 + 40 = 1000. The monochrome adapter has its controller at
  // other ports than the colour ones, so a write to the colour ports would not move this cursor.
  EXPECT_EQ(pc::Display().cursorLocation, 12 * 80 + 40);
}

}  // namespace
