/*
 * Checks the mailing list options of the command line and hands them to the label file reader.
 * Each setter writes one value into a MailingListOptions, or leaves it alone and returns false
 * with a message. TakeMailingListOptions then copies the collected settings to
 * labelfile::csvSettings and fills the gaps from the configuration, so it has to run after the
 * setters.
 */
#include "cli/mailinglist.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "host/settings/charset.h"
#include "host/settings/config.h"
#include "host/drive/drive.h"
#include "host/os/write_all.h"

namespace cli {

bool SetCsv(MailingListOptions& o, std::string_view, std::string&) {
  o.settings.forced = true;
  return true;
}

bool SetSeparator(MailingListOptions& o, std::string_view value, std::string& error) {
  // The word tab and the two characters \t become one real tab before the length is checked.
  if (value == "tab" || value == "\\t") value = "\t";
  // Quotes and line ends already have a meaning of their own in CSV, so they cannot part the
  // fields.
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
  // Keeps TakeMailingListOptions from putting the configured encoding over this one.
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

namespace {

// --header and --no-header: one of them at most.
bool SetHeaderRule(MailingListOptions& o, labelfile::CsvSettings::Header rule, std::string& error) {
  using Header = labelfile::CsvSettings::Header;
  // Just the opposite rule is a conflict here; setting the same rule again passes.
  if (o.settings.header != Header::Default && o.settings.header != rule) {
    error = "--header and --no-header cannot be given together";
    return false;
  }
  o.settings.header = rule;
  return true;
}

}  // namespace

bool SetHeader(MailingListOptions& o, std::string_view, std::string& error) {
  return SetHeaderRule(o, labelfile::CsvSettings::Header::First, error);
}

bool SetNoHeader(MailingListOptions& o, std::string_view, std::string& error) {
  return SetHeaderRule(o, labelfile::CsvSettings::Header::None, error);
}

bool SetCopiesColumn(MailingListOptions& o, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--copies-column needs a column's name, or its number";
    return false;
  }
  o.settings.copiesColumn = value;
  return true;
}

bool MailingListEnvironmentUsable(std::string& error) {
  host::Setting setting = host::LookupSetting("CSV_ENCODING");
  if (setting.source != host::SettingSource::Environment || host::IconvKnows(setting.value)) return true;
  error = "STIKR_CSV_ENCODING is '" + setting.value + "'; it must be an encoding iconv knows (iconv -l)";
  return false;
}

void TakeMailingListOptions(const MailingListOptions& options, pc::DosDrive& drive) {
  labelfile::CsvSettings& settings = labelfile::csvSettings;
  // This replaces the whole structure, so it has to come before the encoding and the layout are
  // filled in.
  settings = options.settings;
  // The configuration file's values were checked when it was read.
  if (!options.encodingGiven) settings.encoding = host::LookupSetting("CSV_ENCODING").value;
  std::string layout = options.layout.empty() ? host::LookupSetting("CSV_LAYOUT").value : options.layout;
  // The name is first made the drive's own and then expanded; a full path of more than 79
  // characters ends the program in LabelFilePath.
  if (!layout.empty()) settings.layout = app::LabelFilePath(host::DosArgument(drive, layout));
}

}  // namespace cli
