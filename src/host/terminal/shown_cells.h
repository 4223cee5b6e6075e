// What the terminal shows of the PC's page, cell by cell, so that a redraw sends only the
// cells that changed. Nothing of curses: the drawing is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace host {

class ShownCells {
 public:
  // Calls draw(row, column, character, attribute) for each cell of `display` within the
  // terminal's `rows` x `columns` that differs from what is shown, and takes it as shown.
  // Every cell is drawn when `force`, after Forget, and when the page changed its size or
  // became monochrome or colour (its looks differ then).
  template <typename DrawCell>
  void Update(const pc::DisplaySnapshot& display, int rows, int columns, bool force, DrawCell draw);

  // Nothing is taken as shown any more (the terminal was cleared).
  void Forget() { shown_.clear(); }
  bool Monochrome() const { return monochrome_; }

 private:
  // True when the page is not the one shown (its size or kind), which is then taken on.
  bool TakeShape(const pc::DisplaySnapshot& display);

  std::vector<std::uint16_t> shown_;  // character and attribute of each cell on the terminal
  int rows_ = 0;
  int columns_ = 0;
  bool monochrome_ = false;
};

template <typename DrawCell>
void ShownCells::Update(const pc::DisplaySnapshot& d, int rows, int columns, bool force, DrawCell draw) {
  if (TakeShape(d)) force = true;
  rows = rows < d.rows ? rows : d.rows;
  columns = columns < d.columns ? columns : d.columns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      std::size_t i = static_cast<std::size_t>(r * d.columns + c);
      auto cell = static_cast<std::uint16_t>(d.cells[i * 2] | d.cells[i * 2 + 1] << 8);
      if (!force && shown_[i] == cell) continue;
      draw(r, c, d.cells[i * 2], d.cells[i * 2 + 1]);
      shown_[i] = cell;
    }
  }
}

}  // namespace host
