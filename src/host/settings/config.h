// Settings that last: the configuration file stikr.conf (KEY=value lines) and the
// environment variables that override it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.h"
#include "pc/exitcodes.h"

namespace host {

// One setting the program knows: its key in the file and the variable that overrides it.
struct SettingKey {
  const char* key;          // as written in the file, e.g. "LPT1"
  const char* environment;  // e.g. "STIKR_LPT1"
  const char* meaning;      // one line for the documentation
  // The values the key takes, for the file's message ("auto, cp437 or utf-8"), with the test
  // of a value; null for any value.
  const char* choices = nullptr;
  bool (*takes)(std::string_view value) = nullptr;
};
const std::vector<SettingKey>& KnownSettings();

enum class SettingSource { Default, ConfigFile, Environment };
const char* SettingSourceName(SettingSource source);  // "default", "configuration file", ...

struct Setting {
  std::string value;  // empty when neither the environment nor the file sets it
  SettingSource source = SettingSource::Default;
};

// What a file said: the values by key (as KnownSettings names them), or the first line that
// is not a setting.
struct ConfigContents {
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> templates;  // SHEET_NAME=fields, by NAME as written
  int badLine = 0;     // 1-based; 0 when every line was good
  std::string problem; // what is wrong with that line
};
// Lines are KEY=value (blanks around both are dropped), "# comment" or blank. A key is one
// of KnownSettings (letters in any case), set once, with a value, or SHEET_NAME.
ConfigContents ParseConfig(std::string_view text);

// $XDG_CONFIG_HOME/stikr/stikr.conf, else $HOME/.config/stikr/stikr.conf; empty when
// neither variable is set.
std::string ConfigFilePath();

// Reads the configuration file once (later calls return the first result). A missing file
// is no error. False with a message naming the file (and line) when it cannot be read or a
// line is malformed; its settings are then not used.
bool LoadConfig(std::string& message);
// Forgets what was read, so that the next LoadConfig reads the file again (for tests).
void ResetConfig();

// The setting for key: the environment variable when it is set and not empty, else the
// file's value (LoadConfig is called first if nobody has), else empty with Default.
Setting LookupSetting(std::string_view key);

// The label sheets of the file's SHEET_NAME lines: the fields by name.
std::map<std::string, std::string> UserTemplates();

// The chosen character set of the label files (CHARSET) from the environment or the
// configuration file; false with a message for a value that names none.
bool ReadCharsetSetting(pc::TextCharset& charset, std::string& error);

}  // namespace host
