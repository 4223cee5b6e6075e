// The command line's options for mailing lists (CSV and TSV files read as labels) and the
// configuration's defaults for them: what each means is here, the options table only names them.
#pragma once

#include <string>
#include <string_view>

#include "labelfile/csvsource.h"
#include "pc/dos.h"

namespace cli {

struct MailingListOptions {
  labelfile::CsvSettings settings;  // all but the layout's DOS name
  std::string layout;               // --layout FILE as given; empty: CSV_LAYOUT, if set
  bool encodingGiven = false;
};

bool SetCsv(MailingListOptions& o, std::string_view value, std::string& error);
bool SetSeparator(MailingListOptions& o, std::string_view value, std::string& error);
bool SetEncoding(MailingListOptions& o, std::string_view value, std::string& error);
bool SetLayout(MailingListOptions& o, std::string_view value, std::string& error);
bool SetHeader(MailingListOptions& o, std::string_view value, std::string& error);
bool SetNoHeader(MailingListOptions& o, std::string_view value, std::string& error);
bool SetCopiesColumn(MailingListOptions& o, std::string_view value, std::string& error);

// Whether STIKR_CSV_ENCODING, when set, names an encoding iconv knows (the configuration
// file's value is checked when the file is read); false with a message.
bool MailingListEnvironmentUsable(std::string& error);

// Hands the options to the reader, with CSV_ENCODING and CSV_LAYOUT of the configuration where
// the command line names none; the layout's name is made the drive's own.
void TakeMailingListOptions(const MailingListOptions& options, pc::DosDrive& drive);

}  // namespace cli
