// Mailing lists: a CSV or TSV file read as labels, beside the label file. Each record is a
// label: its fields (or a layout filled from them) are the label's lines, always as text,
// never a command, comment, "-" line or stamp. The reader asks this source in place of the
// label file's lines when the file is one (by its name, or forced).
#pragma once

#include <cstdint>
#include <string>

#include "pc/shortstring.h"

namespace labelfile {

// How mailing lists are read, as the command line and the configuration file say.
struct CsvSettings {
  bool forced = false;      // every file is a mailing list (--csv)
  char separator = 0;       // 0: found from the first line
  std::string encoding;     // a name iconv knows; empty: found from the file
  pc::String layout;        // the layout's label file as the drive names it; empty: none
  enum class Header { Default, First, None } header = Header::Default;
  std::string copiesColumn;  // the column of each record's copies; empty: none
};
extern CsvSettings csvSettings;

// The names a mailing list has: .csv, .tsv or .tab, in any case.
bool IsMailingListName(const pc::String& name);

// ---- For the reader (reader.cpp).
// Whether the file about to be opened is read as a mailing list; false while a layout is read.
bool OpensAsMailingList(const pc::String& name);
// Before the list is opened: its layout is read, when there is one.
void PrepareMailingList();
// The list `name` has just been opened as the label file, with the settings reset: the
// layout's settings are taken, the header read and the placeholders checked.
void StartMailingList(const pc::String& name);
bool MailingListOpen();
// Reads the next record that is a label, into the label in hand when `keep`; false at the end.
bool ReadRecordLabel(bool keep);
bool MailingListAtEnd();
void StopMailingList();

// The copies of the label read last: its record's copies column, else `otherwise`.
std::uint16_t LabelCopies(std::uint16_t otherwise);
// Whether the open list takes its copies from a column.
bool CopiesFromColumn();

}  // namespace labelfile
