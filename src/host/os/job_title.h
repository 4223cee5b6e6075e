// The title of a spooler's print job: the name of the label file that was read last.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Called by the drive for every file it opens for reading (the program reads only label
// files).
void NoteFileRead(std::string_view hostPath);
// The last part of that file's name; "stikr" before any file was read.
std::string JobTitle();

}  // namespace host
