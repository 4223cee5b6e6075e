/*
 * Lets the user move a bar through n items laid out column by column, and gives back the item
 * under it when an exit key is pressed. RunPickList lays the list out once to size the window,
 * creates it, and lays it out again while showing it. RunKeyLoop then repeats one cycle:
 * AlignPickView settles the view, the draw functions paint it, and MovePickBar applies the key
 * just read. These steps share pickLayout, and a move may leave its bar out of range, so
 * AlignPickView has to run before the next drawing.
 */
#include "windows/picklist.h"

#include <algorithm>

#include "labelfile/text.h"
#include "pc/state.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/fastwrite.h"

namespace windows {

std::uint8_t PickColumns = 1;
std::uint16_t PickMinRows = 0;
std::uint16_t PickMaxRows = 9999;
// When true, the bar wraps only in a list whose rows are all visible; when false it wraps in every
// list.
bool PickWrapIfAllVisible = true;
bool PickHideCursor = true;
// Holds for a single cell: DrawPickCell reads it after calling itemText and then clears it, so a
// callback can mark its own item.
bool PickMarkNext = false;
std::uint8_t PickMarkAttr = 0;
std::uint8_t PickMarkBarAttr = 0;

PickLayout pickLayout;

namespace {

pc::InitialState pickListState(PickColumns, PickMinRows, PickMaxRows, PickWrapIfAllVisible, PickHideCursor,
                              PickMarkNext, PickMarkAttr, PickMarkBarAttr, pickLayout);

PickLayout& L = pickLayout;

// Key codes of the movement keys: scan code high, character low.
constexpr screen::KeyCode kHome = 0x4700, kEnd = 0x4F00, kUp = 0x4800, kDown = 0x5000,
                          kSpace = 0x3920, kPgUp = 0x4900, kPgDn = 0x5100, kLeft = 0x4B00,
                          kRight = 0x4D00;

// Items run down the columns: with r = 5 and columnWidth = 14, item 7 is in the second column,
// which starts at 14 * 1 + 1 = 15.
int BarColumn(std::uint16_t index) { return L.columnWidth * ((index - 1) / L.r) + 1; }

std::uint16_t Previous(std::uint16_t cur) { return cur == 1 ? L.n : static_cast<std::uint16_t>(cur - 1); }
std::uint16_t Next(std::uint16_t cur) { return cur == L.n ? 1 : static_cast<std::uint16_t>(cur + 1); }

void WrapUp() {
  L.cur = Previous(L.cur);
  L.bar = L.h;
}

void WrapDown() {
  L.cur = Next(L.cur);
  L.bar = 1;
}

// From window row 1 the bar drops to 0; AlignPickView puts it back to 1, which scrolls the view up
// one row.
void MoveUp(int row) {
  if (row > 1) {
    --L.cur;
    --L.bar;
  } else if (L.wrap) {
    WrapUp();
  }
}

// Down: the next row of the column; past its last row only when the list wraps.
void MoveDown(int row) {
  if (row < L.r && L.cur < L.n) {
    ++L.cur;
    ++L.bar;
  } else if (L.wrap) {
    WrapDown();
  } else if (L.cur == L.n) {
    --L.bar;  // the view moves down until the last rows of the other columns show
  }
}

void MovePageUp(int row) {
  int step = std::min(row - 1, L.h);
  if (step > 0) {
    // The bar keeps its window row, so the page scrolls under it; AlignPickView cuts it where the
    // new row is smaller.
    L.cur = static_cast<std::uint16_t>(L.cur - step);
  } else if (L.wrap) {
    WrapUp();
  }
}

// PgDn: a page of rows further down, no further than the last entry.
void MovePageDown(int row) {
  int step = std::min(L.r - row, L.h);
  if (step > 0 && L.cur < L.n) {
    int target = L.cur + step;
    if (target > L.n) {
      L.cur = L.n;
      L.bar = 1;
    } else {
      L.cur = static_cast<std::uint16_t>(target);
    }
  } else if (L.wrap) {
    WrapDown();
  }
}

// Left: the same row of the column before, or the last column's row above.
void MoveLeft() {
  int cur = L.cur;
  if (cur > L.r) {
    cur -= L.r;
  } else if (cur > 1) {
    // With n = 10 in 3 columns of r = 4, Left from item 4 gives 3 + 8 = 11, past the end, and the
    // loop below steps back a column to 7. As r never exceeds n, that loop cannot go below 1.
    cur = cur - 1 + (PickColumns - 1) * L.r;
    --L.bar;
  } else if (L.wrap) {
    cur = PickColumns * L.r;
  }
  while (cur > L.n) cur -= L.r;
  L.cur = static_cast<std::uint16_t>(cur);
}

// Right: the same row of the next column, or the next row's first column.
void MoveRight(int row) {
  if (L.cur + L.r <= L.n) {
    L.cur = static_cast<std::uint16_t>(L.cur + L.r);
  } else if (row < L.r) {
    L.cur = static_cast<std::uint16_t>(row + 1);
    ++L.bar;
  } else if (L.wrap) {
    L.cur = 1;
  }
}

// The pick list's keys until one of `exitKeys`, which is returned in `key`: the page and the
// bar drawn again only where they moved.
void RunKeyLoop(std::uint8_t textAttr, std::uint8_t barAttr, const KeyByteSet& exitKeys,
                std::uint8_t& key) {
  std::uint16_t position = 0, shape = 0;
  screen::ReadCursor(position, shape);
  if (PickHideCursor) {
    screen::HideCursor();
  } else {
    screen::ShowNormalCursor();
  }
  // AlignPickView yields a top of at least 1, so 0 forces the first page to be drawn.
  int drawnTop = 0;  // no page drawn yet
  std::uint16_t drawnCur = 0;
  int drawnBar = 0;
  for (;;) {
    AlignPickView();
    if (L.top != drawnTop) {
      DrawPickPage(L.top, textAttr);
    } else if (L.cur != drawnCur || L.bar != drawnBar) {
      DrawPickCell(drawnCur, drawnBar, BarColumn(drawnCur), textAttr, false);
    }
    drawnTop = L.top;
    drawnCur = L.cur;
    drawnBar = L.bar;
    int barColumn = BarColumn(L.cur);
    DrawPickCell(L.cur, L.bar, barColumn, barAttr, true);
    screen::GotoXY(static_cast<std::uint8_t>(barColumn), static_cast<std::uint8_t>(L.bar));
    screen::KeyCode code = screen::ReadKeyCode();
    key = KeyByte(code);
    if (exitKeys.test(key)) break;  // exit keys first: a movement key in the set ends the run
    MovePickBar(code);
  }
  screen::RestoreCursor(position, shape);
}

}  // namespace

std::uint8_t KeyByte(screen::KeyCode key) {
  std::uint8_t character = static_cast<std::uint8_t>(key & 0xFF);
  if (character != 0) return character;
  return static_cast<std::uint8_t>((key >> 8) + 0x80);
}

int PickRow(std::uint16_t index) { return ((index - 1) % L.r) + 1; }

bool LayOutPickList(ScreenWindow* window, std::uint16_t n, ItemTextFunc itemText) {
  L.n = n;
  L.itemText = itemText;
  if (window != nullptr) {
    if (!ShowWindow(window)) return false;
    L.w = window->right - window->left + 1;
    L.h = window->bottom - window->top + 1;
  }
  L.columnWidth = static_cast<std::uint8_t>(L.w / std::max<int>(PickColumns, 1));
  L.h = std::min<int>(L.h, n);
  L.h = std::min<int>(L.h, PickMaxRows);
  // Rounded up, so a short last column still counts: 10 items in 3 columns give (2 + 10) / 3 = 4
  // rows.
  L.r = (PickColumns - 1 + n) / std::max<int>(PickColumns, 1);
  if (L.r < PickMinRows) L.r = PickMinRows;
  L.r = std::min<int>(L.r, n);
  L.h = std::min(L.h, L.r);
  L.wrap = L.h == L.r || !PickWrapIfAllVisible;
  // An empty list ends with h = 0 and fails here. Success also means r is at least 1, which
  // PickRow and BarColumn need as divisor.
  return L.h > 0 && itemText != nullptr;
}

void AlignPickView() {
  int row = PickRow(L.cur);
  L.bar = std::min(L.bar, row);
  L.bar = std::min(L.bar, L.h);
  // The smallest bar row that leaves no blank rows under the columns: with r = 20, h = 5 and row =
  // 18 it is 3, so top becomes 16 and rows 16 to 20 show.
  int lowest = row + L.h - L.r;
  if (lowest > 0 && lowest > L.bar) L.bar = lowest;
  if (L.bar < 1) L.bar = 1;
  L.top = row - L.bar + 1;
}

void DrawPickCell(std::uint16_t index, int windowRow, int windowColumn, std::uint8_t attr,
                  bool underBar) {
  pc::String text;
  // An index past n leaves the text empty, and the padding then blanks the cell, as below a short
  // last column.
  if (index >= 1 && index <= L.n) text = L.itemText(index);
  text.truncate(static_cast<std::size_t>(L.columnWidth));
  text = labelfile::PadRight(text, ' ', static_cast<std::size_t>(L.columnWidth));
  if (PickMarkNext) {
    attr = underBar ? PickMarkBarAttr : PickMarkAttr;
    PickMarkNext = false;
  }
  screen::WriteCellsInWindow(text, static_cast<std::uint8_t>(windowRow),
                             static_cast<std::uint8_t>(windowColumn), attr);
}

void DrawPickPage(int top, std::uint8_t attr) {
  for (int c = 0; c < PickColumns; ++c) {
    for (int j = 1; j <= L.h; ++j) {
      // Capped at FFFFh below, since a larger index would wrap in 16 bits to a small one and show
      // a wrong item.
      int index = top + j - 1 + c * L.r;
      DrawPickCell(static_cast<std::uint16_t>(std::min(index, 0xFFFF)), j, c * L.columnWidth + 1,
                   attr, false);
    }
  }
}

void MovePickBar(screen::KeyCode key) {
  int row = PickRow(L.cur);
  switch (key) {
    case kHome: L.cur = 1; break;
    // Bar 1 asks for the lowest view; AlignPickView raises it until the last rows of the columns
    // fill the window.
    case kEnd: L.cur = L.n; L.bar = 1; break;
    case kUp: MoveUp(row); break;
    case kDown:
    case kSpace: MoveDown(row); break;
    case kPgUp: MovePageUp(row); break;
    case kPgDn: MovePageDown(row); break;
    case kLeft: MoveLeft(); break;
    case kRight: MoveRight(row); break;
    default: break;
  }
}

bool RunPickList(ItemTextFunc itemText, std::uint16_t n, std::uint8_t left, std::uint8_t top,
                 std::uint8_t right, std::uint8_t bottom, bool framed, std::uint8_t textAttr,
                 std::uint8_t frameAttr, std::uint8_t titleAttr, std::uint8_t footerAttr,
                 std::uint8_t barAttr, const pc::String& title, const pc::String& footer,
                 const KeyByteSet& exitKeys, std::uint16_t& cur, std::uint8_t& key) {
  // A frame takes one cell on each side: columns 10 to 30 leave 19 cells framed and 21 unframed.
  int d = framed ? -1 : 1;
  L.w = right - left + d;
  L.h = bottom - top + d;
  if (!LayOutPickList(nullptr, n, itemText)) return false;
  // Shrinks the window to the rows in use: framed, with top = 4 and h = 10, the bottom is 15,
  // unframed 13.
  int newBottom = top + std::max<int>(L.h, PickMinRows) - d;
  ScreenWindow* window = nullptr;
  if (!CreateWindow(window, left, top, right, static_cast<std::uint8_t>(newBottom), framed, true,
                    false, textAttr, frameAttr, titleAttr, footerAttr, title, footer)) {
    return false;
  }
  if (!LayOutPickList(window, n, itemText)) {
    // The layout may have failed before or after the window was shown, and only a shown one is on
    // the stack.
    if (window->shown) HideWindow();
    DisposeWindow(window);
    return false;
  }
  L.cur = (cur == 0 || cur > n) ? 1 : cur;
  // Deliberately too large for most items; AlignPickView cuts it to the item's row and to h, so a
  // far item starts on the bottom row.
  L.bar = L.cur;
  RunKeyLoop(window->textAttribute, barAttr, exitKeys, key);
  cur = L.cur;
  DisposeWindow(HideWindow());
  return true;
}

}  // namespace windows
