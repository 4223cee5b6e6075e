// The pick list's layout and its movement keys, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/picklist.h"

namespace {

using windows::pickLayout;
using screen::KeyCode;

// The high byte is the scan code and the low byte the character. The keypad digits share their
// scan codes with the arrows (50 for "2" and Down) and differ only in the low byte.
constexpr KeyCode kHome = 0x4700, kEnd = 0x4F00, kUp = 0x4800, kDown = 0x5000, kSpace = 0x3920,
                  kPgUp = 0x4900, kPgDn = 0x5100, kLeft = 0x4B00, kRight = 0x4D00,
                  kKeypad2 = 0x5032, kKeypad8 = 0x4838;

pc::String Item(std::uint16_t i) { return pc::String(std::to_string(i)); }

// A case names only the settings it changes. The defaults are one column, no effective row limits,
// and wrapping only when everything is visible.
struct Settings {
  std::uint8_t columns = 1;
  std::uint16_t minRows = 0;
  std::uint16_t maxRows = 9999;
  bool wrapIfAllVisible = true;
};

void Apply(const Settings& s) {
  windows::PickColumns = s.columns;
  windows::PickMinRows = s.minRows;
  windows::PickMaxRows = s.maxRows;
  windows::PickWrapIfAllVisible = s.wrapIfAllVisible;
}

class PickLayoutTest : public ::testing::Test {
 protected:
  // The settings are globals, so the defaults are put back for the tests that follow.
  void TearDown() override { Apply({}); }
  // Returns false when there is nothing to show. The width and height must be set before each
  // call, because the layout replaces h with the number of visible rows.
  bool LayOut(std::uint16_t n, int w, int h, const Settings& s) {
    Apply(s);
    pickLayout.w = w;
    pickLayout.h = h;
    return windows::LayOutPickList(nullptr, n, Item);
  }
};

struct LayoutCase {
  std::uint16_t n;
  int w, h;
  Settings settings;
  int columnWidth, r, visible;
  bool wrap;
};

TEST_F(PickLayoutTest, Layouts) {
  // The column width is w divided by the columns and rounded down (43 / 3 = 14), and r is N
  // divided by the columns and rounded up (100 / 3 gives 34). The visible rows are the smallest of
  // r, h and maxRows. Wrapping is on when all r rows are visible, and always when wrapIfAllVisible
  // is off, as in the fourth case, where only 3 of 4 rows show.
  const LayoutCase cases[] = {
      {1, 20, 10, {}, 20, 1, 1, true},
      {10, 43, 19, {.columns = 3}, 14, 4, 4, true},
      {10, 43, 3, {.columns = 3}, 14, 4, 3, false},
      {10, 43, 3, {.columns = 3, .wrapIfAllVisible = false}, 14, 4, 3, true},
      {100, 43, 19, {.columns = 3}, 14, 34, 19, false},
      {100, 43, 19, {.columns = 3, .maxRows = 5}, 14, 34, 5, false},
      {5, 30, 19, {.columns = 2, .minRows = 8}, 15, 5, 5, true},   // raised, then lowered to N
      {9, 30, 19, {.columns = 3, .minRows = 4}, 10, 4, 4, true},
      {3, 10, 19, {.columns = 4}, 2, 1, 1, true},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.n << " columns " << int(c.settings.columns));
    ASSERT_TRUE(LayOut(c.n, c.w, c.h, c.settings));
    EXPECT_EQ(pickLayout.columnWidth, c.columnWidth);
    EXPECT_EQ(pickLayout.r, c.r);
    EXPECT_EQ(pickLayout.h, c.visible);
    EXPECT_EQ(pickLayout.wrap, c.wrap);
  }
}

// No items, no rows or no function to supply the texts each make the layout fail.
TEST_F(PickLayoutTest, NothingToShowFails) {
  EXPECT_FALSE(LayOut(0, 20, 10, {}));
  EXPECT_FALSE(LayOut(5, 20, 0, {}));
  // LayOut always passes Item, so the case without a function is set up by hand.
  Apply({});
  pickLayout.w = 20;
  pickLayout.h = 10;
  EXPECT_FALSE(windows::LayOutPickList(nullptr, 5, nullptr));
}

struct MoveCase {
  const char* what;
  std::uint16_t n;
  int h;
  Settings settings;
  std::uint16_t start;
  std::vector<KeyCode> keys;
  std::uint16_t cur;
  // cur is the item, bar its row in the window and top the first visible row of the list. They
  // must agree: top + bar - 1 is the row of cur within its column. Item 100 with r = 34 is in row
  // 32, and 16 + 17 - 1 = 32.
  int bar, top;
};

TEST_F(PickLayoutTest, MovementKeys) {
  const Settings three{.columns = 3};
  // Up and Down follow a column, Left and Right a row. With 10 items the columns hold 4, 4 and 2,
  // so Right from 9 finds nothing beside it and goes to the start of the next row, item 2, while
  // Left from 2 goes to the end of the row above, item 9. In the list of 100, top cannot exceed 34
  // - 19 + 1 = 16, so PgDn from 1 reaches item 20 with the bar on row 5.
  const MoveCase cases[] = {
      // One item: every key leaves the bar on it.
      {"single home", 1, 10, {}, 1, {kHome}, 1, 1, 1},
      {"single end", 1, 10, {}, 1, {kEnd}, 1, 1, 1},
      {"single up", 1, 10, {}, 1, {kUp}, 1, 1, 1},
      {"single down", 1, 10, {}, 1, {kDown}, 1, 1, 1},
      {"single space", 1, 10, {}, 1, {kSpace}, 1, 1, 1},
      {"single pgup", 1, 10, {}, 1, {kPgUp}, 1, 1, 1},
      {"single pgdn", 1, 10, {}, 1, {kPgDn}, 1, 1, 1},
      {"single left", 1, 10, {}, 1, {kLeft}, 1, 1, 1},
      {"single right", 1, 10, {}, 1, {kRight}, 1, 1, 1},
      // 10 items in 3 columns, all visible: R = 4, wraps.
      {"right on 9", 10, 19, three, 9, {kRight}, 2, 2, 1},
      {"left on 1", 10, 19, three, 1, {kLeft}, 8, 4, 1},
      {"up on 1", 10, 19, three, 1, {kUp}, 10, 2, 1},
      {"down on 10", 10, 19, three, 10, {kDown}, 1, 1, 1},
      {"down at column end", 10, 19, three, 4, {kDown}, 5, 1, 1},
      {"space at column end", 10, 19, three, 4, {kSpace}, 5, 1, 1},
      {"right on 5", 10, 19, three, 5, {kRight}, 9, 1, 1},
      {"right on 10", 10, 19, three, 10, {kRight}, 3, 3, 1},
      {"right on 8 wraps", 10, 19, three, 8, {kRight}, 1, 1, 1},
      {"left on 5", 10, 19, three, 5, {kLeft}, 1, 1, 1},
      {"left on 2", 10, 19, three, 2, {kLeft}, 9, 1, 1},
      {"left on 4", 10, 19, three, 4, {kLeft}, 7, 3, 1},
      {"pgdn from 1", 10, 19, three, 1, {kPgDn}, 4, 4, 1},
      {"pgdn at column end", 10, 19, three, 4, {kPgDn}, 5, 1, 1},
      {"pgup from 4", 10, 19, three, 4, {kPgUp}, 1, 1, 1},
      {"pgup on 1", 10, 19, three, 1, {kPgUp}, 10, 2, 1},
      {"end", 10, 19, three, 3, {kEnd}, 10, 2, 1},
      {"home", 10, 19, three, 7, {kHome}, 1, 1, 1},
      // 100 items in 3 columns, 19 rows: R = 34, no wrap.
      {"end of 100", 100, 19, three, 1, {kEnd}, 100, 17, 16},
      {"down on 100", 100, 19, three, 1, {kEnd, kDown}, 100, 17, 16},
      {"up on 1", 100, 19, three, 1, {kUp}, 1, 1, 1},
      {"left on 1", 100, 19, three, 1, {kLeft}, 1, 1, 1},
      {"pgdn from 1", 100, 19, three, 1, {kPgDn}, 20, 5, 16},
      {"pgdn past N", 100, 19, three, 90, {kPgDn}, 100, 17, 16},
      {"down scrolls", 100, 19, three, 1, std::vector<KeyCode>(19, kDown), 20, 19, 2},
      {"down at column end", 100, 19, three, 34, {kDown}, 34, 19, 16},
      {"right on 1", 100, 19, three, 1, {kRight}, 35, 1, 1},
      {"right on 100", 100, 19, three, 1, {kEnd, kRight}, 33, 18, 16},
      {"home from 100", 100, 19, three, 1, {kEnd, kHome}, 1, 1, 1},
      {"pgup from 20", 100, 19, three, 1, {kPgDn, kPgUp}, 1, 1, 1},
      {"up wraps always", 100, 19, {.columns = 3, .wrapIfAllVisible = false}, 1, {kUp}, 100, 19, 14},
      // Keypad keys delivering digits do nothing.
      {"keypad 2", 10, 19, three, 1, {kKeypad2}, 1, 1, 1},
      {"keypad 8", 10, 19, three, 3, {kKeypad8}, 3, 3, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LayOut(c.n, 43, c.h, c.settings));
    pickLayout.cur = c.start;
    // The item number is only a first value for the bar and can exceed the window's rows, as 90
    // does with 19. AlignPickView has to bring bar and top into range before the first key.
    pickLayout.bar = c.start;
    windows::AlignPickView();
    for (KeyCode key : c.keys) {
      windows::MovePickBar(key);
      // Each move is followed by an alignment, so the next key starts from a consistent view.
      windows::AlignPickView();
    }
    EXPECT_EQ(pickLayout.cur, c.cur);
    EXPECT_EQ(pickLayout.bar, c.bar);
    EXPECT_EQ(pickLayout.top, c.top);
  }
}

TEST(PickKeyByte, ExtendedKeysAddHexEighty) {
  EXPECT_EQ(windows::KeyByte(0x1C0D), 0x0D);
  EXPECT_EQ(windows::KeyByte(0x011B), 0x1B);
  // A low byte of zero marks a key without a character. Its scan code plus 0x80 is returned
  // instead, here 3B + 80 = BB, which keeps such keys apart from plain ASCII characters.
  EXPECT_EQ(windows::KeyByte(0x3B00), 0xBB);
  EXPECT_EQ(windows::KeyByte(0x4800), 0xC8);
  // Even an all-zero code follows that rule and gives 0x80, not 0.
  EXPECT_EQ(windows::KeyByte(0x0000), 0x80);
  EXPECT_EQ(windows::KeyByte(0x1E61), 'a');
}

}  // namespace
