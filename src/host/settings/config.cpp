#include "host/settings/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/os/printable_text.h"
#include "host/settings/background.h"
#include "host/settings/charset.h"
#include "host/settings/codepage_setting.h"
#include "pc/ascii.h"

namespace host {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NamesCharset(std::string_view value) {
  pc::TextCharset charset;
  return ParseCharset(value, charset);
}

// Every setting the file may hold. A new one is a row here (and a line in the manual's
// FILES section).
const std::vector<SettingKey> kKeys = {
    {"LPT1", "STIKR_LPT1", "the target of printer port LPT1"},
    {"LPT2", "STIKR_LPT2", "the target of printer port LPT2"},
    {"LPT3", "STIKR_LPT3", "the target of printer port LPT3"},
    {"CHARSET", "STIKR_CHARSET", "how label files are read", "auto, cp437 or utf-8", NamesCharset},
    {"BACKGROUND", "STIKR_BACKGROUND", "the screen's background", "black or terminal", IsBackgroundName},
    {"CODEPAGE", "STIKR_CODEPAGE", "the PC's code page", "437, 850, 852, 858, 860, 863, 865 or 866", NamesCodePage},
    {"LPT1_TABLE", "STIKR_LPT1_TABLE", "whether LPT1's printer is sent the code page's table", "send or off", NamesTableSetting},
    {"LPT2_TABLE", "STIKR_LPT2_TABLE", "whether LPT2's printer is sent the code page's table", "send or off", NamesTableSetting},
    {"LPT3_TABLE", "STIKR_LPT3_TABLE", "whether LPT3's printer is sent the code page's table", "send or off", NamesTableSetting},
    {"CSV_ENCODING", "STIKR_CSV_ENCODING", "the encoding of mailing lists", "an encoding iconv knows", IconvKnows},
    {"CSV_LAYOUT", "STIKR_CSV_LAYOUT", "the layout of mailing lists (a label file)"},
    {"LPT1_OFFSET", "STIKR_LPT1_OFFSET", "the shift of everything LPT1 prints on label sheets"},
    {"LPT2_OFFSET", "STIKR_LPT2_OFFSET", "the shift of everything LPT2 prints on label sheets"},
    {"LPT3_OFFSET", "STIKR_LPT3_OFFSET", "the shift of everything LPT3 prints on label sheets"},
};

// A label sheet of the user's: SHEET_NAME=fields (the name as written, in any letters).
constexpr std::string_view kTemplatePrefix = "SHEET_";

struct Loaded {
  bool done = false;
  bool ok = true;
  std::string message;
  ConfigContents contents;
};
Loaded loaded;

std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

const SettingKey* FindKey(std::string_view key) {
  for (const SettingKey& known : kKeys) {
    if (pc::SameAsciiLetters(key, known.key)) return &known;
  }
  return nullptr;
}

// Empty when the line is a good setting (or nothing); else what is wrong with it.
std::string ReadLine(std::string_view line, ConfigContents& contents) {
  line = Trim(line);
  if (line.empty() || line[0] == '#') return {};
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "not KEY=value";
  std::string_view key = Trim(line.substr(0, equals));
  std::string_view value = Trim(line.substr(equals + 1));
  if (key.empty()) return "no key before '='";
  if (key.size() > kTemplatePrefix.size() && pc::SameAsciiLetters(key.substr(0, kTemplatePrefix.size()), kTemplatePrefix)) {
    std::string name(key.substr(kTemplatePrefix.size()));
    if (value.empty()) return "the template " + name + " has no fields";
    if (!contents.templates.emplace(name, std::string(value)).second) return "the template " + name + " is set twice";
    return {};
  }
  const SettingKey* known = FindKey(key);
  if (known == nullptr) return "unknown setting '" + std::string(key) + "'";
  if (value.empty()) return std::string(known->key) + " has no value";
  if (known->takes != nullptr && !known->takes(value))
    return std::string(known->key) + " is '" + std::string(value) + "'; it must be " + known->choices;
  if (!contents.values.emplace(known->key, std::string(value)).second)
    return std::string(known->key) + " is set twice";
  return {};
}

// Empty with the whole file in text (nothing for a file that is not there), or what makes it
// unusable. A file that cannot even be looked at (a home that is closed to this user) counts
// as not there; one that is there but cannot be read, a loop of symbolic links, and anything
// that is not a regular file (a FIFO would block the start, so it is opened without waiting)
// are errors. Since a target may be a command, a file that others may change is not used (as
// ssh treats its own).
std::string ReadConfigFile(const std::string& path, std::string& text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int error = errno;
    struct stat st {};
    if (error != ELOOP && (error == ENOENT || error == ENOTDIR || stat(path.c_str(), &st) != 0)) return {};
    return std::strerror(error);
  }
  struct stat st {};
  std::string problem;
  if (fstat(fd, &st) != 0)
    problem = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    problem = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode))
    problem = "not a regular file";
  else if ((st.st_mode & S_IWOTH) != 0 || (st.st_uid != geteuid() && st.st_uid != 0))
    problem = "others may change it (it must belong to you and not be writable by others)";
  char buffer[4096];
  while (problem.empty()) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) problem = std::strerror(errno);
  }
  close(fd);
  return problem;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

const std::vector<SettingKey>& KnownSettings() { return kKeys; }

const char* SettingSourceName(SettingSource source) {
  switch (source) {
    case SettingSource::Environment: return "environment";
    case SettingSource::ConfigFile: return "configuration file";
    case SettingSource::Default: break;
  }
  return "default";
}

ConfigContents ParseConfig(std::string_view text) {
  ConfigContents contents;
  // An editor's byte-order mark is no part of the first key.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // A NUL would cut the value short where it is handed on.
    std::string problem = line.find('\0') != std::string_view::npos ? "holds a NUL byte" : ReadLine(line, contents);
    if (!problem.empty()) {
      contents.badLine = number;
      contents.problem = problem;
      return contents;
    }
  }
  return contents;
}

std::string ConfigFilePath() {
  std::string base = EnvironmentValue("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base directory rules say.
  if (base.empty() || base[0] != '/') {
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/stikr/stikr.conf";
}

bool LoadConfig(std::string& message) {
  if (!loaded.done) {
    loaded.done = true;
    std::string path = ConfigFilePath();
    std::string text;
    std::string problem = path.empty() ? "" : ReadConfigFile(path, text);
    if (problem.empty()) loaded.contents = ParseConfig(text);
    // The file's bytes in the message are shown as escapes where they are not printable.
    if (!problem.empty()) {
      loaded.ok = false;
      loaded.message = PrintableText(path + ": " + problem);
    } else if (loaded.contents.badLine != 0) {
      loaded.ok = false;
      loaded.message = PrintableText(path + ":" + std::to_string(loaded.contents.badLine) + ": " +
                                     loaded.contents.problem);
      loaded.contents.values.clear();
      loaded.contents.templates.clear();
    }
  }
  message = loaded.message;
  return loaded.ok;
}

void ResetConfig() { loaded = Loaded{}; }

std::map<std::string, std::string> UserTemplates() {
  std::string ignored;
  LoadConfig(ignored);
  return loaded.contents.templates;
}

Setting LookupSetting(std::string_view key) {
  const SettingKey* known = FindKey(key);
  if (known == nullptr) return {};
  std::string fromEnvironment = EnvironmentValue(known->environment);
  if (!fromEnvironment.empty()) return {fromEnvironment, SettingSource::Environment};
  std::string ignored;
  LoadConfig(ignored);
  auto it = loaded.contents.values.find(known->key);
  if (it == loaded.contents.values.end()) return {};
  return {it->second, SettingSource::ConfigFile};
}

bool ReadCharsetSetting(pc::TextCharset& charset, std::string& error) {
  charset = pc::TextCharset::Auto;
  // The file's value was checked when the file was read; the environment's is checked here.
  Setting setting = LookupSetting("CHARSET");
  if (ParseCharset(setting.value, charset)) return true;
  error = "STIKR_CHARSET is '" + setting.value + "'; it must be auto, cp437 or utf-8";
  return false;
}

}  // namespace host
