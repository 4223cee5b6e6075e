// The program: start-up, the key loop and shutdown.
#pragma once

namespace app {

// Runs the program on the command line set with pc::SetCommandLine. Returns 0 when the user
// quits; every other end goes through pc::Halt.
int Main();

// The parts of the start-up and the key loop.
void ShowTitleScreen();  // clear screen, title box in rows 1 to 3, one empty line
void LocateLabelFile();  // sets labelFileName, or ends through a fatal report
void HandleKey();        // waits for one key of the key table and carries out its command
void ForwardStep();      // the next label, or the end-of-file notice
void EndOfFilePrompt();  // sets quitRequested when answered with Esc
void ConfirmQuit();
bool AskQuit();

}  // namespace app
