// The cell diff: which cells of a page are drawn on a terminal that shows an older one.
#include "host/terminal/shown_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A page of character, attribute pairs, every cell 'a' on 07h at first.
struct Page {
  int rows;
  int columns;
  bool monochrome = false;
  std::vector<std::uint8_t> cells;

  Page(int r, int c, bool mono = false) : rows(r), columns(c), monochrome(mono) {
    for (int i = 0; i < r * c; ++i) cells.insert(cells.end(), {'a', 0x07});
  }
  void Set(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    std::size_t i = static_cast<std::size_t>(row * columns + column) * 2;
    cells[i] = character;
    cells[i + 1] = attribute;
  }
  pc::DisplaySnapshot Snapshot() const {
    return pc::DisplaySnapshot{cells.data(), columns, rows, monochrome, 0, 0, 0, 0};
  }
};

// The cells drawn by one update, as "row,column=character/attribute" in the order drawn.
std::vector<std::string> Drawn(host::ShownCells& shown, const Page& page, int rows, int columns,
                               bool force = false) {
  std::vector<std::string> drawn;
  shown.Update(page.Snapshot(), rows, columns, force,
               [&](int r, int c, std::uint8_t character, std::uint8_t attribute) {
                 drawn.push_back(std::to_string(r) + "," + std::to_string(c) + "=" +
                                 static_cast<char>(character) + "/" + std::to_string(attribute));
               });
  return drawn;
}

using Cells = std::vector<std::string>;

TEST(ShownCells, TheFirstPageIsDrawnWholeThenOnlyWhatChanged) {
  host::ShownCells shown;
  Page page(2, 3);
  EXPECT_EQ(Drawn(shown, page, 25, 80),
            (Cells{"0,0=a/7", "0,1=a/7", "0,2=a/7", "1,0=a/7", "1,1=a/7", "1,2=a/7"}));
  EXPECT_EQ(Drawn(shown, page, 25, 80), Cells{});
  page.Set(0, 2, 'b', 0x07);  // the character alone
  page.Set(1, 0, 'a', 0x70);  // the attribute alone
  EXPECT_EQ(Drawn(shown, page, 25, 80), (Cells{"0,2=b/7", "1,0=a/112"}));
  EXPECT_EQ(Drawn(shown, page, 25, 80), Cells{});
  page.Set(1, 0, 'a', 0x07);  // back as it was first: it changed from what is shown
  EXPECT_EQ(Drawn(shown, page, 25, 80), Cells{"1,0=a/7"});
}

TEST(ShownCells, EveryCellIsDrawnWhenForcedForgottenOrThePageChangesShape) {
  struct Case {
    const char* what;
    Page next;
    bool force;
    bool forget;
  };
  for (const Case& c : {Case{"forced", Page(1, 2), true, false},
                        Case{"forgotten", Page(1, 2), false, true},
                        Case{"more columns", Page(1, 3), false, false},
                        Case{"more rows", Page(2, 2), false, false},
                        Case{"monochrome", Page(1, 2, true), false, false}}) {
    host::ShownCells shown;
    Drawn(shown, Page(1, 2), 25, 80);
    if (c.forget) shown.Forget();
    EXPECT_EQ(Drawn(shown, c.next, 25, 80, c.force).size(),
              static_cast<std::size_t>(c.next.rows * c.next.columns)) << c.what;
    EXPECT_EQ(shown.Monochrome(), c.next.monochrome) << c.what;
    EXPECT_EQ(Drawn(shown, c.next, 25, 80), Cells{}) << c.what;
  }
}

TEST(ShownCells, OnlyCellsWithinTheTerminalAreDrawn) {
  host::ShownCells shown;
  Page page(3, 4);
  EXPECT_EQ(Drawn(shown, page, 2, 2), (Cells{"0,0=a/7", "0,1=a/7", "1,0=a/7", "1,1=a/7"}));
  page.Set(2, 0, 'x', 0x07);  // below the terminal
  page.Set(0, 3, 'y', 0x07);  // right of it
  page.Set(1, 1, 'z', 0x07);
  EXPECT_EQ(Drawn(shown, page, 2, 2), Cells{"1,1=z/7"});
  // The terminal grows: the cells now within it that were never drawn are drawn, and only
  // those.
  EXPECT_EQ(Drawn(shown, page, 3, 4),
            (Cells{"0,2=a/7", "0,3=y/7", "1,2=a/7", "1,3=a/7", "2,0=x/7", "2,1=a/7", "2,2=a/7",
                   "2,3=a/7"}));
}

}  // namespace
