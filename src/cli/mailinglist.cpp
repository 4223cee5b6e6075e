#include "cli/mailinglist.h"

#include "app/keyloop.h"
#include "host/charset.h"
#include "host/config.h"
#include "host/drive.h"

namespace cli {

bool SetCsv(MailingListOptions& o, std::string_view, std::string&) {
  o.settings.forced = true;
  return true;
}

bool SetSeparator(MailingListOptions& o, std::string_view value, std::string& error) {
  if (value == "tab" || value == "\\t") value = "\t";
  if (value.size() != 1 || value[0] == '"' || value[0] == '\r' || value[0] == '\n') {
    error = "--separator needs one character (or tab), not '" + std::string(value) + "'";
    return false;
  }
  o.settings.separator = value[0];
  return true;
}

bool SetEncoding(MailingListOptions& o, std::string_view value, std::string& error) {
  if (!host::IconvKnows(value)) {
    error = "--encoding needs an encoding iconv knows (iconv -l lists them), not '" + std::string(value) + "'";
    return false;
  }
  o.settings.encoding = value;
  o.encodingGiven = true;
  return true;
}

bool SetLayout(MailingListOptions& o, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--layout needs a label file";
    return false;
  }
  o.layout = value;
  return true;
}

bool SetHeader(MailingListOptions& o, std::string_view, std::string& error) {
  using Header = labelfile::CsvSettings::Header;
  if (o.settings.header == Header::None) {
    error = "--header and --no-header cannot be given together";
    return false;
  }
  o.settings.header = Header::First;
  return true;
}

bool SetNoHeader(MailingListOptions& o, std::string_view, std::string& error) {
  using Header = labelfile::CsvSettings::Header;
  if (o.settings.header == Header::First) {
    error = "--header and --no-header cannot be given together";
    return false;
  }
  o.settings.header = Header::None;
  return true;
}

bool SetCopiesColumn(MailingListOptions& o, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--copies-column needs a column's name, or its number";
    return false;
  }
  o.settings.copiesColumn = value;
  return true;
}

void TakeMailingListOptions(const MailingListOptions& options, pc::DosDrive& drive) {
  labelfile::CsvSettings& settings = labelfile::csvSettings;
  settings = options.settings;
  // The configuration file's values were checked when it was read.
  if (!options.encodingGiven) settings.encoding = host::LookupSetting("CSV_ENCODING").value;
  std::string layout = options.layout.empty() ? host::LookupSetting("CSV_LAYOUT").value : options.layout;
  if (!layout.empty()) settings.layout = app::LabelFilePath(host::DosArgument(drive, layout));
}

}  // namespace cli
