/*
 * Adopts a page's size and kind, resetting the record to zeros; returning true then makes Update
 * draw regardless of them.
 */
#include "host/terminal/shown_cells.h"

namespace host {

bool ShownCells::TakeShape(const pc::DisplaySnapshot& d) {
  if (d.rows == rows_ && d.columns == columns_ && d.monochrome == monochrome_ && !shown_.empty())
    return false;
  shown_.assign(static_cast<std::size_t>(d.rows * d.columns), 0);
  rows_ = d.rows;
  columns_ = d.columns;
  monochrome_ = d.monochrome;
  return true;
}

}  // namespace host
