// The cells of the shown page by column and row, and the fixture of the tests of the screen
// areas and what is drawn in them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "pc/machine.h"
#include "screen/console.h"
#include "support/scripted_host.h"

namespace areatest {

// Columns and rows count from 1, and a cell takes two bytes, character first. Column 2 of row 5 is
// at (4 * 80 + 1) * 2 = 642. This holds for 80 columns and a page at the start of the colour
// segment.
inline std::uint8_t CharAt(int column, int row) {
  return pc::ReadByte(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2));
}
inline std::uint8_t AttrAt(int column, int row) {
  return pc::ReadByte(0xB800, static_cast<std::uint16_t>(((row - 1) * 80 + column - 1) * 2 + 1));
}
inline std::string RowText(int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}
// Leading blanks stay. In a blank row the search gives `npos`, and adding 1 wraps to 0, so the
// whole string is erased.
inline std::string Trimmed(int row) {
  std::string s = RowText(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
inline void FillScreen(std::uint8_t ch, std::uint8_t attr) {
  for (int i = 0; i < 80 * 25; ++i) {
    pc::WriteByte(0xB800, static_cast<std::uint16_t>(2 * i), ch);
    pc::WriteByte(0xB800, static_cast<std::uint16_t>(2 * i + 1), attr);
  }
}
inline std::pair<int, int> ShownCursor() {
  pc::DisplaySnapshot d = pc::Display();
  // The location counts cells, not bytes, and includes the start of the shown page. With 80
  // columns, cell 480 of the page gives column 1, row 7.
  int cell = d.cursorLocation - d.startAddress;
  return {cell % d.columns + 1, cell / d.columns + 1};
}

class AreasTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    stikrtest::PcTest::SetUp();
    screen::ConsoleStart();
    // Set after `ConsoleStart`, so the tests begin with this attribute whatever the start left
    // there.
    screen::consoleState.textAttribute = 0x07;
  }
  void TypeText(const std::string& text) {
    for (char c : text) pc::PushKey(stikrtest::Key(c));
  }
  void TypeLine(const std::string& text) {
    TypeText(text);
    pc::PushKey(stikrtest::Enter);
  }
};

}  // namespace areatest
