/*
 * Holds the state the label readers share, and a close that serves plain label files, mailing
 * lists and fatal command errors alike.
 */
#include "labelfile/label_file.h"

#include "labelfile/csvsource.h"
#include "pc/state.h"
#include "reports/fatal.h"

namespace labelfile {

pc::ShortString<79> labelFileName;
pc::TextFile labelFile;
LabelBlock labelBlock;
std::uint16_t labelNumber = 0;

namespace {

pc::InitialState labelFileState(labelFileName, labelFile, labelBlock, labelNumber);

}  // namespace

void CloseLabelFile() {
  // Returns at once when no mailing list is open, as with a plain label file.
  StopMailingList();
  if (labelFile.open) pc::CloseTextFile(labelFile);
}

void ReportCommandError(int exitCode, const pc::String& message, const pc::String& commandLine) {
  CloseLabelFile();
  reports::ReportCommandError(exitCode, message, labelFileName, commandLine);
}

}  // namespace labelfile
