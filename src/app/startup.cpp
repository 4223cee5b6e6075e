#include "app/startup.h"

#include "app/session_flags.h"
#include "app/view.h"
#include "dialogs/printmenu.h"
#include "dialogs/titlebox.h"
#include "labelfile/reader.h"
#include "pc/dos.h"
#include "pc/exitcodes.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "reports/fatal.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/display.h"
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
  } else if (code == pc::exitcode::kNoFileSelected) {
    reports::ReportSelectionFailure(message);
  } else {
    reports::ReportFileNotFound(spec);
  }
}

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

pc::String LabelFilePath(const pc::String& name) {
  pc::String full = pc::FExpand(name);
  // A path cut to 79 characters could name some other file: such a name is refused
  // instead of being opened.
  if (full.size() > kMaxFileName) reports::ReportPathTooLong(full);
  return full;
}

}  // namespace app
