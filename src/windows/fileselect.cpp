/*
 * Lets the user replace the label file in use: a typed specification goes through the picker,
 * whose code becomes either a name or a message. The current file is closed only after a name was
 * chosen and its full path found short enough.
 */
#include "windows/fileselect.h"

#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/markup.h"
#include "windows/picker.h"

namespace windows {

namespace {

// Bounds both the typed line and the expanded path, since expanding a short name can make it
// longer than what was typed.
constexpr std::size_t kMaxFileName = 79;

}  // namespace

const char* SelectionMessage(int code) {
  switch (code) {
    case kPickPathNotFound: return "Path not found";
    case kPickNothingToList: return "No matching files";
    case kPickBadVideoMode: return "Unsupported video mode";
    case kPickNoMemory: return "Insufficient memory";
    case kPickFileMissing: return "File does not exist";
    case pc::exitcode::kNoFileSelected: return "No file selected";
    // Takes in the DOS error codes that the picker passes on unchanged.
    default: return "Dos critical error";
  }
}

int SelectFile(const pc::String& spec, pc::String& name, pc::String& message) {
  screen::ClearArea(5);
  int code = PromptAndPickFile(spec, name);
  if (code != kPickOk) {
    message = SelectionMessage(code);
    // The picker leaves the full path in name when a plain file is missing, so it is emptied here.
    name.clear();
  }
  return code;
}

bool NewFileDialog() {
  screen::ClearArea(1);
  screen::ClearArea(4);
  screen::WriteLn("Enter filespec (can contain drive, path, and * ? wildcard");
  screen::WriteLn("  chars), or \x11\xC4\xD9 for default drive and path.");
  screen::Write("New filespec: ");
  pc::String line = screen::ReadLine(kMaxFileName);
  pc::String fileName, message;
  if (SelectFile(line, fileName, message) != kPickOk) {
    screen::ErrorBeep();
    return false;
  }
  pc::String full = FullPath(fileName);
  // A longer path would be cut into the name of some other file: refuse it, and the file
  // in use stays open.
  if (full.size() > kMaxFileName) {
    screen::ErrorBeep();
    return false;
  }
  labelfile::labelFileName = full;
  labelfile::CloseLabelFile();
  labelfile::labelSettings.marginLocked = false;
  labelfile::OpenLabelFile(labelfile::labelFileName);
  return true;
}

}  // namespace windows
