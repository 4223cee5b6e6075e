// The four help pages shown over the label view on F1.
#pragma once

#include <cstdint>

namespace dialogs {

constexpr int HelpPageCount = 4;

// Runs the help until the user leaves it with Esc (or F1 on the last page). Changes no
// program state; the caller redraws the view.
void ShowHelp();
// Draws page 1..4 in rows 7 to 24 with its footer on row 25.
void DrawHelpPage(int page);

}  // namespace dialogs
