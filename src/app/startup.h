// The program's start-up: the title screen, the label file settled (from the command line,
// the PATH or the picker) and opened with its first label read.
#pragma once

#include "pc/shortstring.h"

namespace app {

// Everything before a label file is settled: the console, the printer port, the screen
// layer, the window stack and the title screen, with the session's flags cleared.
void StartScreen();
// The screen started, the label file located and opened, and its first label read.
void StartUp();

// The full path of a label file as labelFileName holds it; a path too long for it ends the
// program with the too-long report.
pc::String LabelFilePath(const pc::String& name);

void ShowTitleScreen();  // clear screen, title box in rows 1 to 3, one empty line
void LocateLabelFile();  // sets labelFileName, or ends through a fatal report

}  // namespace app
