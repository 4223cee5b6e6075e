// The pick list: one of N items chosen in a framed window of one or more columns, with a
// bar moved by the cursor keys. The caller gives the item texts through a callback.
#pragma once

#include <bitset>
#include <cstdint>

#include "pc/shortstring.h"
#include "screen/keyboard.h"
#include "windows/windowstack.h"

namespace windows {

using ItemTextFunc = pc::String (*)(std::uint16_t index);  // 1-based
// Key bytes: the character, or the scan code + 80h for a key without one.
using KeyByteSet = std::bitset<256>;

extern std::uint8_t PickColumns;
extern std::uint16_t PickMinRows;
extern std::uint16_t PickMaxRows;
extern bool PickWrapIfAllVisible;
extern bool PickHideCursor;
extern bool PickMarkNext;
extern std::uint8_t PickMarkAttr;
extern std::uint8_t PickMarkBarAttr;

// The layout and cursor of the run in progress.
struct PickLayout {
  ItemTextFunc itemText = nullptr;
  std::uint16_t n = 0;
  int w = 0;            // text area width
  int h = 0;            // visible rows
  int columnWidth = 0;
  int r = 0;            // rows per column
  bool wrap = false;
  std::uint16_t cur = 1;
  int bar = 1;          // window row of the bar
  int top = 1;          // column row shown in window row 1
};
extern PickLayout pickLayout;

bool RunPickList(ItemTextFunc itemText, std::uint16_t n, std::uint8_t left, std::uint8_t top,
                 std::uint8_t right, std::uint8_t bottom, bool framed, std::uint8_t textAttr,
                 std::uint8_t frameAttr, std::uint8_t titleAttr, std::uint8_t footerAttr,
                 std::uint8_t barAttr, const pc::String& title, const pc::String& footer,
                 const KeyByteSet& exitKeys, std::uint16_t& cur, std::uint8_t& key);

// The steps of a run, on pickLayout (w and h set beforehand when no window is given).
bool LayOutPickList(ScreenWindow* window, std::uint16_t n, ItemTextFunc itemText);
void AlignPickView();
int PickRow(std::uint16_t index);  // Row(i), the column row of item i
void DrawPickCell(std::uint16_t index, int windowRow, int windowColumn, std::uint8_t attr,
                  bool underBar);
void DrawPickPage(int top, std::uint8_t attr);
// One movement key (full key code) applied to cur and bar; other keys change nothing.
void MovePickBar(screen::KeyCode key);
std::uint8_t KeyByte(screen::KeyCode key);

}  // namespace windows
