// The file selection dialog: the picker with its key prompt and messages, and the N key's
// choice of another label file.
#pragma once

#include "pc/shortstring.h"

namespace windows {

// Runs the picker for spec with its key prompt on row 25. Returns the picker's code; name is
// the chosen name for code 0 and empty otherwise; message follows the code (left as it was
// for code 0).
int SelectFile(const pc::String& spec, pc::String& name, pc::String& message);
// The message of a picker code.
const char* SelectionMessage(int code);
// Asks for a file specification, selects a file and opens it as the label file. True when
// another file was chosen and opened; false when the one in use stays (after a beep).
bool NewFileDialog();

}  // namespace windows
