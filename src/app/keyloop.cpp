#include "app/keyloop.h"

#include "app/navigate.h"
#include "app/printrun.h"
#include "app/state.h"
#include "app/view.h"
#include "dialogs/help.h"
#include "dialogs/printmenu.h"
#include "dialogs/titlebox.h"
#include "labelfile/reader.h"
#include "pc/dos.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "reports/fatal.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/markup.h"
#include "windows/fileselect.h"
#include "windows/picker.h"
#include "windows/windowstack.h"

namespace app {

namespace {

constexpr char kDefaultLabelFile[] = "Stikr.LBL";
constexpr char kAllFiles[] = "*.*";
constexpr std::size_t kMaxFileName = 79;

// The two lines of command-line help under the title box; off in the standard build.
constexpr bool kShowSyntax = false;

// The name LocateLabelFile settled, before it is cut to the 79 characters of labelFileName,
// so that the full path is made from the whole name.
pc::String locatedName;
pc::InitialState keyLoopState(locatedName);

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

void ShowTitleScreen() {
  screen::ClrScr();
  dialogs::DrawTitleBox(dialogs::IdentityRecord);
  screen::WriteLn();
  if constexpr (kShowSyntax) {
    screen::Write("Syntax:  Stikr [filename.ext] ");
    screen::WriteLn("Example: Stikr  MyLabel.LBL   Loads label file MyLabel.LBL");
    screen::WriteLn();
  }
}

void LocateLabelFile() {
  pc::String spec;
  if (pc::ParamCount() >= 1) {
    // Cut to 79 characters, a longer name could be the name of some other file.
    if (pc::ParamStr(1).size() > kMaxFileName) reports::ReportPathTooLong(pc::ParamStr(1));
    spec = pc::ParamStr(1);
  } else {
    pc::String found = windows::SearchPath(kDefaultLabelFile, pc::GetEnv("PATH"));
    if (!found.empty()) {
      locatedName = found;
      labelfile::labelFileName = found;
      return;
    }
    screen::ErrorBeep();
    spec = kAllFiles;
  }
  pc::String name, message;
  int code = windows::SelectFile(spec, name, message);
  if (code == 0) {
    locatedName = name;
    labelfile::labelFileName = name;
  } else if (code == windows::kPickAborted) {
    reports::ReportSelectionFailure(message);
  } else {
    reports::ReportFileNotFound(spec);
  }
}

void HandleKey() {
  if (NoticeShown()) {
    // A notice on the command row stays until the next key, whichever it is.
    std::uint8_t character = 0, scanCode = 0;
    screen::ReadScanKey(character, scanCode);
    ClearNotice();
    if (kLoopKeys.test(scanCode)) CarryOut(scanCode);
    return;
  }
  CarryOut(screen::ReadAcceptedKey(kLoopKeys));
}

void ForwardStep() {
  if (labelfile::AtEndOfLabelFile()) {
    EndOfFilePrompt();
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
  return answer == 'Y' || answer == 'y';
}

void ConfirmQuit() {
  screen::ClearArea(5);
  if (AskQuit()) {
    quitConfirmed = true;
  } else {
    quitRequested = false;
    RedrawView();
  }
}

namespace {

// Everything before a label file is settled: the console, the printer port, the screen
// layer, the window stack and the title screen.
void StartScreen() {
  screen::ConsoleStart();
  screen::NoSound();
  ShowEachLabelRead();
  dialogs::printerNumber = 1;
  dialogs::OpenPrinterPort(1);
  screen::InitScreenLayer();
  windows::InitWindowStack();
  ShowTitleScreen();
  rulerOn = false;
  quitConfirmed = false;
  quitRequested = false;
}

void StartUp() {
  StartScreen();
  LocateLabelFile();
  labelfile::labelFileName = LabelFilePath(locatedName);
  labelfile::OpenLabelFile(labelfile::labelFileName);
  labelfile::ReadNextLabel();
}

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

pc::String LabelFilePath(const pc::String& name) {
  pc::String full = pc::FExpand(name);
  // A path cut to 79 characters could name some other file: such a name is refused
  // instead of being opened.
  if (full.size() > kMaxFileName) reports::ReportPathTooLong(full);
  return full;
}

int Main() {
  StartUp();
  return RunKeyLoop();
}

int MainOnLabelInHand() {
  StartScreen();
  RedrawView();
  return RunKeyLoop();
}

}  // namespace app
