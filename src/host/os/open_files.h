// The regular files the DOS drive holds open for reading, known by device and inode, so that
// a printer target that is one of them (the label file itself, under any name) is refused.
#pragma once

#include <sys/stat.h>

namespace host {

void NoteOpenForReading(int fd);
void ForgetOpenForReading(int fd);
// True when the file behind fd is one of those held open for reading.
bool IsOpenForReading(int fd);

}  // namespace host
