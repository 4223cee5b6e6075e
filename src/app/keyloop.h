// The program: the key loop over the start-up (app/startup.h), and shutdown.
#pragma once

#include "pc/shortstring.h"

namespace app {

// Runs the program on the command line set with pc::SetCommandLine. Returns 0 when the user
// quits; every other end goes through pc::Halt.
int Main();
// Runs the program on the label file already open at labelFileName, with the label to
// start at in hand (app/startlabel.h): the screen starts showing it.
int MainOnLabelInHand();

// The parts of the key loop.
void HandleKey();        // waits for one key of the key table and carries out its command
void ForwardStep();      // the next label, or the end-of-file notice
void EndOfFilePrompt();  // sets quitRequested when answered with Esc
void ConfirmQuit();
bool AskQuit();

}  // namespace app
