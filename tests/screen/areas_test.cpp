// The seven fixed screen areas.
#include "screen/areas.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/area_fixture.h"

namespace {

using namespace screen;
using namespace areatest;

// Columns and rows count from 1, and all four edges belong to the area.
struct AreaCase {
  int area;
  int left, top, right, bottom;
};

// `AreasTest` takes no parameter, so the parameter interface is mixed in here instead of using
// `TestWithParam`.
class AreaTable : public AreasTest, public testing::WithParamInterface<AreaCase> {};

TEST_P(AreaTable, ClearAreaBlanksExactlyItsRectangle) {
  const AreaCase& c = GetParam();
  FillScreen('#', 0x1E);
  // Differs from the fill's attribute, so the check of column 1 shows whether a row was cleared in
  // the current attribute or left alone.
  screen::consoleState.textAttribute = 0x17;
  ClearArea(c.area);
  for (int row = 1; row <= 25; ++row) {
    bool inside = row >= c.top && row <= c.bottom;
    EXPECT_EQ(RowText(row), std::string(80, inside ? ' ' : '#')) << "area " << c.area << " row " << row;
    EXPECT_EQ(AttrAt(1, row), inside ? 0x17 : 0x1E);
  }
  EXPECT_EQ(ShownCursor(), std::make_pair(c.left, c.top));
}

TEST_P(AreaTable, SelectAreaMakesItTheWindowAndChangesNothingOnScreen) {
  const AreaCase& c = GetParam();
  FillScreen('#', 0x1E);
  SelectArea(c.area);
  // The console keeps its window counted from 0, the table counts from 1: area 4, rows 7 to 24,
  // must give 6 and 23.
  EXPECT_EQ(screen::consoleState.windowLeft, c.left - 1);
  EXPECT_EQ(screen::consoleState.windowTop, c.top - 1);
  EXPECT_EQ(screen::consoleState.windowRight, c.right - 1);
  EXPECT_EQ(screen::consoleState.windowBottom, c.bottom - 1);
  EXPECT_EQ(ShownCursor(), std::make_pair(c.left, c.top));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), std::string(80, '#'));
  EXPECT_EQ(screenAreas[c.area - 1].top, c.top);
  EXPECT_EQ(screenAreas[c.area - 1].bottom, c.bottom);
}

// The areas overlap, and area 1 covers the rows of all the others. Each case therefore fills the
// screen anew before it touches its area.
INSTANTIATE_TEST_SUITE_P(Areas, AreaTable,
                         testing::Values(AreaCase{1, 1, 4, 80, 25}, AreaCase{2, 1, 6, 80, 6}, AreaCase{3, 1, 5, 80, 5},
                                         AreaCase{4, 1, 7, 80, 24}, AreaCase{5, 1, 25, 80, 25},
                                         AreaCase{6, 1, 4, 80, 4}, AreaCase{7, 1, 5, 80, 25}));

TEST_F(AreasTest, AnAreaNumberOutsideTheTableChangesNothing) {
  // Selecting a valid area first gives the window known rows. The numbers 0 and 8 lie just outside
  // the table on either side, and neither may move that window.
  SelectArea(4);
  ClearArea(0);
  ClearArea(8);
  EXPECT_EQ(screen::consoleState.windowTop, 6);
  EXPECT_EQ(screen::consoleState.windowBottom, 23);
}

}  // namespace
