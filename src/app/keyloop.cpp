/*
 * Turns keystrokes into commands on the open label file until the user confirms leaving. HandleKey
 * reads a key and CarryOut passes it on to the reader, the navigation functions or the dialogs.
 * Leaving takes two flags: Esc, as a command or at the end-of-file prompt, sets quitRequested,
 * which ends the inner loop, and ConfirmQuit then sets quitConfirmed or withdraws the request.
 * Both entry points prepare the screen and share RunKeyLoop.
 */
#include "app/keyloop.h"

#include "app/navigate.h"
#include "app/printrun.h"
#include "app/session_flags.h"
#include "app/startup.h"
#include "app/view.h"
#include "dialogs/help.h"
#include "dialogs/printmenu.h"
#include "labelfile/reader.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/markup.h"
#include "windows/fileselect.h"

namespace app {

namespace {

using screen::scan::Down;
using screen::scan::End;
using screen::scan::Esc;
using screen::scan::F1;
using screen::scan::F3;
using screen::scan::G;
using screen::scan::H;
using screen::scan::Home;
using screen::scan::M;
using screen::scan::N;
using screen::scan::P;
using screen::scan::PgDn;
using screen::scan::PgUp;
using screen::scan::R;
using screen::scan::Slash;
using screen::scan::Space;
using screen::scan::Up;

// A key with its own case in CarryOut must be in this set too, or it never gets there; one added
// here without a case steps forward.
const screen::ScanCodeSet kLoopKeys = screen::MakeScanCodeSet(
    {Esc, R, P, H, N, M, Space, F1, Home, Down, PgDn, Slash, F3, Up, PgUp, End, G});

// Carries out the command of a key of the key table.
void CarryOut(std::uint8_t scanCode) {
  switch (scanCode) {
    case Esc:
      quitRequested = true;
      break;
    case R:
      rulerOn = !rulerOn;
      DrawLabelArea();
      screen::SelectArea(5);
      break;
    case P:
      PrintLabels(dialogs::PrintMenu());
      break;
    case H:
    case Home:
      labelfile::ReloadLabelFile();
      break;
    case N:
      if (windows::NewFileDialog()) labelfile::ReloadLabelFile();
      else RedrawView();
      break;
    case M:
      EnterMargin();
      break;
    case F1:
      dialogs::ShowHelp();
      RedrawView();
      break;
    case Slash: FindText(); break;
    case F3: FindNextMatch(); break;
    case Up:
    case PgUp: StepBack(); break;
    case End: GoToLastLabel(); break;
    case G: GoToLabel(); break;
    default:  // Space, Down, PgDn
      ForwardStep();
      break;
  }
}

}  // namespace

void HandleKey() {
  if (NoticeShown()) {
    // A notice on the command row stays until the next key, whichever it is.
    std::uint8_t character = 0, scanCode = 0;
    screen::ReadScanKey(character, scanCode);
    // Cleared before the command runs, since that may put up a notice of its own, as F3 does when
    // it finds nothing again.
    ClearNotice();
    // CarryOut's default steps forward, so a key outside the table must not reach it.
    if (kLoopKeys.test(scanCode)) CarryOut(scanCode);
    return;
  }
  CarryOut(screen::ReadAcceptedKey(kLoopKeys));
}

void ForwardStep() {
  if (labelfile::AtEndOfLabelFile()) {
    EndOfFilePrompt();
    // After Esc the file is not reloaded, so the label in hand is kept if the user then declines
    // to quit.
    if (!quitRequested) labelfile::ReloadLabelFile();
  } else {
    labelfile::ReadNextLabel();
  }
}

void EndOfFilePrompt() {
  screen::ClearArea(7);
  screen::ReverseVideoOn();
  screen::Write(" END OF LABEL FILE ");
  screen::ReverseVideoOff();
  screen::ClearArea(5);
  screen::WriteMarkup(1, 1, "\\!Esc\\! to exit  \\!Any\\! other key to start again at top");
  std::uint8_t character = 0, scanCode = 0;
  screen::ReadScanKey(character, scanCode);
  if (scanCode == Esc) quitRequested = true;
}

bool AskQuit() {
  screen::ReverseVideoOn();
  screen::Write(" Quit? ");
  screen::ReverseVideoOff();
  screen::Write(" (y/[n])");
  std::uint8_t answer = screen::ConsoleReadChar();
  // A key without a character comes in two parts; both are taken so nothing is left over.
  if (answer == 0) screen::ConsoleReadChar();
  // Only the first part counts, so a two-part key means no even if its second part equals 'Y'.
  return answer == 'Y' || answer == 'y';
}

void ConfirmQuit() {
  screen::ClearArea(5);
  if (AskQuit()) {
    quitConfirmed = true;
  } else {
    // Left set, it would keep RunKeyLoop from reading keys and bring the question back at once.
    quitRequested = false;
    RedrawView();
  }
}

namespace {

void ShutDown() {
  screen::ClearArea(7);
  labelfile::CloseLabelFile();
}

int RunKeyLoop() {
  while (!quitConfirmed) {
    while (!quitRequested) HandleKey();
    ConfirmQuit();
  }
  ShutDown();
  return 0;
}

}  // namespace

int Main() {
  StartUp();
  return RunKeyLoop();
}

int MainOnLabelInHand() {
  StartScreen();
  // Drawn before the loop, because HandleKey waits for a key before it shows anything.
  RedrawView();
  return RunKeyLoop();
}

}  // namespace app
