// The program: start-up, the key loop and shutdown.
#pragma once

#include "pc/shortstring.h"

namespace app {

// Runs the program on the command line set with pc::SetCommandLine. Returns 0 when the user
// quits; every other end goes through pc::Halt.
int Main();
// Runs the program on the label file already open at labelFileName, with the label to
// start at in hand (app/startlabel.h): the screen starts showing it.
int MainOnLabelInHand();

// The full path of a label file as labelFileName holds it; a path too long for it ends the
// program with the too-long report.
pc::String LabelFilePath(const pc::String& name);

// The parts of the start-up and the key loop.
void ShowTitleScreen();  // clear screen, title box in rows 1 to 3, one empty line
void LocateLabelFile();  // sets labelFileName, or ends through a fatal report
void HandleKey();        // waits for one key of the key table and carries out its command
void ForwardStep();      // the next label, or the end-of-file notice
void EndOfFilePrompt();  // sets quitRequested when answered with Esc
void ConfirmQuit();
bool AskQuit();

}  // namespace app
