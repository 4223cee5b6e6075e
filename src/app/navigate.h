// Moving about the label file on the screen beyond the next label: back one label, to the
// last, to a label by its number, and to the next label that holds a text.
#pragma once

#include <cstdint>

namespace app {

void StepBack();        // Up, PgUp: the label before the one shown; on label 1 an error beep
void GoToLastLabel();   // End
void GoToLabel();       // G: asks "Go to label: " on the command row
void FindText();        // /: asks "Find: " and shows the next label holding the text
void FindNextMatch();   // F3: the next label holding the last text searched for

// Whether the command row holds a notice ("Not found: ...") that stays until the next key.
bool NoticeShown();
// The next key has come: the command bar takes the row again.
void ClearNotice();

}  // namespace app
