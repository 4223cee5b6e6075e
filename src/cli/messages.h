// The messages of the work without the screen, all on standard error in one form: each line
// begins with "stikr: ", a file is named as the user typed it (with its DOS path in brackets
// where the two differ), and a bad command in a label file reads "FILE:LINE: text", so that
// an editor finds the line.
#pragma once

#include <string>

#include "pc/shortstring.h"

namespace cli {

// From now on the fatal reports (a file not found, a bad command) are written on stderr in
// this form, `typed` standing for the label file; until EndBatchMessages.
void StartBatchMessages(const std::string& typed);
void EndBatchMessages();

// "members.lbl (C:\WORK\MEMBERS.LBL)", or the typed name alone when the two are the same.
std::string NamedAsTyped(const std::string& typed, const pc::String& dosName);

}  // namespace cli
