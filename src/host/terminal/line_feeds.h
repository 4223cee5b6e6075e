// The cursor's moves down in an update of the screen, made line feeds where that is shorter.
// curses never moves the cursor down with a line feed, whatever the terminal: to the next
// row it sends a carriage return and a row address (CR ESC [ 9 d, five bytes) where CR LF
// (two) does the same on a terminal whose cursor-down is LF and whose output does not turn
// LF into CR LF. Stepping through labels rewrites a few rows each time, so this is most of
// what an update sends beyond the changed text.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Follows the cursor through `update` (the bytes curses sends for one update, on a screen
// of `rows` x `columns`) from the first move that places it; each later move to a row below
// that keeps its column, or goes to the first column, is sent as line feeds (after a CR)
// when they are fewer bytes. Wherever the cursor cannot be followed (a sequence that moves
// it in a way not known here, a wrap at the end of a row), nothing is changed until the next
// move that places it. The cursor ends where `update` leaves it.
std::string MovesDownAsLineFeeds(std::string_view update, int rows, int columns);

}  // namespace host
