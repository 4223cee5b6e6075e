// Every exit code of the program, for the program and the host alike.
#pragma once

namespace pc::exitcode {

constexpr int kSuccess = 0;          // quit with Esc and y; --help and --version
constexpr int kRefused = 1;          // no usable terminal, an unknown option, no current directory
constexpr int kFileNotFound = 2;     // also a path too long to be a label file's name
constexpr int kCommandRange = 3;     // a label file command's number out of its range
constexpr int kCommandIllegal = 4;   // a wrong command letter or character
constexpr int kCommandMissing = 5;   // a command without its parameter
constexpr int kNoSuchLabel = 6;      // --label or --labels past the last label; a file to print without labels
constexpr int kTextNotFound = 7;     // no label has the text of --find
constexpr int kPrinterNotReady = 8;  // --print: the printer not ready, the output not writable
constexpr int kMailingListMalformed = 9;  // a mailing list that is not well-formed CSV, or a copies cell not 0..999
constexpr int kMailingListColumn = 10;    // a layout placeholder or --copies-column that names no column
constexpr int kLabelFileChanged = 11;  // --print, --preview: the label file changed between its two readings
constexpr int kNoFileSelected = 27;  // the picker left with Esc at start-up
constexpr int kConfigUnusable = 78;  // the configuration file: a bad line, unreadable, not safe
// Run-time errors: the code is the error's number.
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
constexpr int kFileNotOpen = 103;
constexpr int kDeviceWriteFault = 160;
constexpr int kCtrlC = 255;          // Ctrl-C while printing
constexpr int kSignalBase = 128;     // plus N: ended by signal N

}  // namespace pc::exitcode
