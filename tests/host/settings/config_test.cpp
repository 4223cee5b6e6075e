// The configuration file: which lines are settings, where the file is, and the environment
// over the file.
#include <gtest/gtest.h>
#include <cstring>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/settings/background.h"
#include "host/settings/charset.h"
#include "host/settings/config.h"

namespace {

struct ParseCase {
  const char* text;
  int badLine;         // 0: all good
  const char* problem; // part of the message for a bad line
  const char* lpt1;    // the value of LPT1 when all is good ("" unset)
};

class ParseConfigTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseConfigTest, ReadsSettingsAndFindsTheFirstBadLine) {
  const ParseCase& c = GetParam();
  host::ConfigContents contents = host::ParseConfig(c.text);
  EXPECT_EQ(contents.badLine, c.badLine);
  EXPECT_NE(contents.problem.find(c.problem), std::string::npos) << contents.problem;
  if (c.badLine == 0) {
    auto it = contents.values.find("LPT1");
    EXPECT_EQ(it == contents.values.end() ? "" : it->second, c.lpt1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseConfigTest,
    ::testing::Values(
        ParseCase{"", 0, "", ""},
        ParseCase{"LPT1=cups:Labels\n", 0, "", "cups:Labels"},
        ParseCase{"LPT1=cups:Labels", 0, "", "cups:Labels"},  // no line end at the end
        ParseCase{"# my printers\n\n   \nLPT1=/dev/usb/lp0\r\n", 0, "", "/dev/usb/lp0"},
        ParseCase{"  lpt1  =  |lp -d LABELS -o raw  \n", 0, "", "|lp -d LABELS -o raw"},
        ParseCase{"LPT1=socket://[::1]:9100#x\n", 0, "", "socket://[::1]:9100#x"},
        ParseCase{"LPT2=a=b\n", 0, "", ""},
        ParseCase{"LPT1 cups:Labels\n", 1, "not KEY=value", ""},
        ParseCase{"# ok\nLPT2=/dev/lp1\n=cups:x\n", 3, "no key", ""},
        ParseCase{"LPT4=/dev/lp3\n", 1, "unknown setting 'LPT4'", ""},
        ParseCase{"LPT1=\n", 1, "LPT1 has no value", ""},
        ParseCase{"LPT1=/a\nlpt1=/b\n", 2, "LPT1 is set twice", ""},
        ParseCase{"LPT1=/a\nbad line\nLPT4=x\n", 2, "not KEY=value", ""},
        ParseCase{"lpt1_offset=1mm,2mm\nSHEET_mine=page=a4\nLPT1=sheet:mine:x.pdf\n", 0, "", "sheet:mine:x.pdf"},
        ParseCase{"SHEET_mine=\n", 1, "the template mine has no fields", ""},
        ParseCase{"SHEET_mine=page=a4\nsheet_mine=page=letter\n", 2, "the template mine is set twice", ""},
        ParseCase{"SHEET_=page=a4\n", 1, "unknown setting 'SHEET_'", ""}));

// The file's templates keep their names as written, with their fields.
TEST(ParseConfig, SheetLinesAreTemplatesByTheirNames) {
  host::ConfigContents contents = host::ParseConfig("SHEET_Office = page=a4 grid=2x8 \nsheet_roll=page=28x89mm\n");
  ASSERT_EQ(contents.badLine, 0) << contents.problem;
  EXPECT_EQ(contents.templates.at("Office"), "page=a4 grid=2x8");
  EXPECT_EQ(contents.templates.at("roll"), "page=28x89mm");
  EXPECT_TRUE(contents.values.empty());
}

// A home of its own with a configuration directory, and the variables as they were.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "stikr-config-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("HOME", dir_.c_str(), 1);
    host::ResetConfig();
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
      else unsetenv(kVariables[i]);
    }
    host::ResetConfig();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string HomeFile() const { return dir_ + "/.config/stikr/stikr.conf"; }

  static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "STIKR_LPT1",
                                               "STIKR_LPT2", "STIKR_LPT3"};
  std::string dir_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ConfigFileTest, LivesUnderXdgConfigHomeElseUnderHome) {
  EXPECT_EQ(host::ConfigFilePath(), HomeFile());
  setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
  EXPECT_EQ(host::ConfigFilePath(), dir_ + "/xdg/stikr/stikr.conf");
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: not used
  EXPECT_EQ(host::ConfigFilePath(), HomeFile());
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(host::ConfigFilePath(), "");
}

TEST_F(ConfigFileTest, EnvironmentOverFileOverDefault) {
  Write(HomeFile(), "LPT1=cups:Labels\nLPT2=socket://printer.example.net\n");
  setenv("STIKR_LPT2", "/tmp/lpt2.prn", 1);
  setenv("STIKR_LPT3", "", 1);  // empty counts as unset
  std::string message;
  ASSERT_TRUE(host::LoadConfig(message)) << message;

  host::Setting lpt1 = host::LookupSetting("LPT1");
  EXPECT_EQ(lpt1.value, "cups:Labels");
  EXPECT_EQ(lpt1.source, host::SettingSource::ConfigFile);
  host::Setting lpt2 = host::LookupSetting("lpt2");
  EXPECT_EQ(lpt2.value, "/tmp/lpt2.prn");
  EXPECT_EQ(lpt2.source, host::SettingSource::Environment);
  host::Setting lpt3 = host::LookupSetting("LPT3");
  EXPECT_EQ(lpt3.value, "");
  EXPECT_EQ(lpt3.source, host::SettingSource::Default);
  EXPECT_STREQ(host::SettingSourceName(lpt1.source), "configuration file");
  EXPECT_STREQ(host::SettingSourceName(lpt2.source), "environment");
  EXPECT_STREQ(host::SettingSourceName(lpt3.source), "default");
}

// The label files' character set and the background are settings of the file too; a value
// that names neither is a bad line, as the environment's would be refused.
TEST_F(ConfigFileTest, CharsetAndBackgroundComeFromTheFile) {
  Write(HomeFile(), "charset = cp437\nBackground=Terminal\n");
  unsetenv("STIKR_CHARSET");
  unsetenv("STIKR_BACKGROUND");
  std::string message;
  ASSERT_TRUE(host::LoadConfig(message)) << message;
  pc::TextCharset charset = pc::TextCharset::Auto;
  std::string error;
  EXPECT_TRUE(host::ReadCharsetSetting(charset, error));
  EXPECT_EQ(charset, pc::TextCharset::Cp437);
  EXPECT_EQ(host::BackgroundNamed(host::LookupSetting("BACKGROUND").value.c_str()), host::Background::Terminal);
  setenv("STIKR_CHARSET", "utf-8", 1);
  EXPECT_TRUE(host::ReadCharsetSetting(charset, error));
  EXPECT_EQ(charset, pc::TextCharset::Utf8);
  unsetenv("STIKR_CHARSET");

  struct Bad {
    const char* line;
    const char* problem;
  };
  for (const Bad& bad : {Bad{"CHARSET=ebcdic", "CHARSET is 'ebcdic'; it must be auto, cp437 or utf-8"},
                         Bad{"BACKGROUND=white", "BACKGROUND is 'white'; it must be black or terminal"}}) {
    Write(HomeFile(), std::string("LPT1=/tmp/x\n") + bad.line + "\n");
    host::ResetConfig();
    EXPECT_FALSE(host::LoadConfig(message));
    EXPECT_EQ(message, HomeFile() + ":2: " + bad.problem);
  }
}

TEST_F(ConfigFileTest, AMissingFileIsNoError) {
  std::string message;
  EXPECT_TRUE(host::LoadConfig(message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(host::LookupSetting("LPT1").source, host::SettingSource::Default);
}

TEST_F(ConfigFileTest, ABadLineIsNamedWithItsFileAndNothingOfTheFileIsUsed) {
  Write(HomeFile(), "LPT1=cups:Labels\n\nLPT2 socket://printer\n");
  std::string message;
  EXPECT_FALSE(host::LoadConfig(message));
  EXPECT_EQ(message, HomeFile() + ":3: not KEY=value");
  EXPECT_EQ(host::LookupSetting("LPT1").source, host::SettingSource::Default);
  // Asked again, the same answer without reading again.
  std::filesystem::remove(HomeFile());
  EXPECT_FALSE(host::LoadConfig(message));
  EXPECT_EQ(message, HomeFile() + ":3: not KEY=value");
}

TEST_F(ConfigFileTest, AFileThatCannotBeReadIsAnError) {
  std::filesystem::create_directories(HomeFile());  // a directory where the file should be
  std::string message;
  EXPECT_FALSE(host::LoadConfig(message));
  EXPECT_EQ(message, HomeFile() + ": Is a directory");
}

// The file's own faults (issue 22): a byte-order mark is no part of the first key; a NUL is
// refused on its line instead of cutting the value; bytes that are not printable come back
// as escapes, never raw to the terminal.
TEST_F(ConfigFileTest, TheFilesBytesAreReadWholeAndShownSafely) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;  // "" when the file is good
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFLPT1=/tmp/bom\nCODEPAGE=850\n", ""},
      {"NUL in a value", std::string("LPT2=/tmp/x\nLPT1=/tmp/a\0b\n", 25), ":2: holds a NUL byte"},
      {"NUL in a comment", std::string("# a\0b\nLPT1=/tmp/x\n", 19), ":1: holds a NUL byte"},
      {"escape and bell", "LPT1=/tmp/x\n\x1B]0;owned\x07=1\n", ":2: unknown setting '\\x1B]0;owned\\x07'"},
      {"malformed bytes", "CODE\xFF\xC3=1\n", ":1: unknown setting 'CODE\\xFF\\xC3'"},
      {"UTF-8 kept", "M\xC3\xBCller=1\n", ":1: unknown setting 'M\xC3\xBCller'"},
      {"a BOM later is a byte of its line", "LPT1=/tmp/x\n\xEF\xBB\xBFLPT2=/tmp/y\n", ":2: unknown setting '\xEF\xBB\xBFLPT2'"},
  };
  for (const Case& c : cases) {
    Write(HomeFile(), c.text);
    host::ResetConfig();
    std::string message;
    bool good = host::LoadConfig(message);
    EXPECT_EQ(good, std::string(c.problem).empty()) << c.what << ": " << message;
    EXPECT_EQ(message, good ? "" : HomeFile() + c.problem) << c.what;
  }
  Write(HomeFile(), "\xEF\xBB\xBFLPT1=/tmp/bom\n");
  host::ResetConfig();
  EXPECT_EQ(host::LookupSetting("LPT1").value, "/tmp/bom");
}

// Two more places that are no file to read: a loop of symbolic links is an error, not "no
// file"; a FIFO is refused at once instead of blocking the start until someone writes to it.
TEST_F(ConfigFileTest, ALinkLoopOrAFifoIsAnErrorAtOnce) {
  std::filesystem::create_directories(std::filesystem::path(HomeFile()).parent_path());
  std::filesystem::create_symlink(HomeFile(), HomeFile());
  std::string message;
  EXPECT_FALSE(host::LoadConfig(message));
  EXPECT_EQ(message, HomeFile() + ": " + std::strerror(ELOOP));
  std::filesystem::remove(HomeFile());
  ASSERT_EQ(mkfifo(HomeFile().c_str(), 0600), 0);
  host::ResetConfig();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(host::LoadConfig(message));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(message, HomeFile() + ": not a regular file");
}

// A target may be a command: a file that others may write is not used.
TEST_F(ConfigFileTest, AFileOthersMayWriteIsRefused) {
  Write(HomeFile(), "LPT1=|lp -d Labels -o raw\n");
  chmod(HomeFile().c_str(), 0666);
  std::string message;
  EXPECT_FALSE(host::LoadConfig(message));
  EXPECT_EQ(message.rfind(HomeFile() + ": others may change it", 0), 0u) << message;
  EXPECT_EQ(host::LookupSetting("LPT1").source, host::SettingSource::Default);
  chmod(HomeFile().c_str(), 0664);  // the group alone may (a group of one's own, usually)
  host::ResetConfig();
  EXPECT_TRUE(host::LoadConfig(message)) << message;
}

// What a user who is not root meets: "" when all is as it should be.
std::string UnreadableCases(const std::string& file, const std::string& dir) {
  chmod(file.c_str(), 0200);
  std::string message;
  host::ResetConfig();
  if (host::LoadConfig(message) || message != file + ": Permission denied")
    return "a file there but unreadable: [" + message + "]";
  chmod(file.c_str(), 0600);
  chmod(dir.c_str(), 0);
  host::ResetConfig();
  bool ok = host::LoadConfig(message);
  chmod(dir.c_str(), 0700);
  if (!ok) return "a directory closed to us: [" + message + "]";
  return {};
}

// Root reads every file, so as root the cases run in a child as nobody.
TEST_F(ConfigFileTest, AFileThereButUnreadableIsAnErrorAHomeClosedToUsIsNoFile) {
  Write(HomeFile(), "LPT1=/dev/null\n");
  std::string dir = dir_ + "/.config/stikr";
  if (geteuid() != 0) {
    EXPECT_EQ(UnreadableCases(HomeFile(), dir), "");
    return;
  }
  const uid_t nobody = 65534;
  for (const std::string& path : {dir_, dir_ + "/.config", dir, HomeFile()})
    ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0) << path;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    std::string failure = UnreadableCases(HomeFile(), dir);
    if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
    _exit(failure.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ConfigFileTest, EveryKnownSettingHasItsVariable) {
  for (const host::SettingKey& key : host::KnownSettings()) {
    EXPECT_EQ(std::string("STIKR_") + key.key, key.environment);
    // A value the key takes: any for a target, one of its choices for the others.
    std::string value = "from-file";
    for (const char* choice : {"cp437", "terminal", "850", "send"}) {
      if (key.takes != nullptr && !key.takes(value)) value = choice;
    }
    ASSERT_TRUE(key.takes == nullptr || key.takes(value)) << key.key;
    Write(HomeFile(), std::string(key.key) + "=" + value + "\n");
    host::ResetConfig();
    EXPECT_EQ(host::LookupSetting(key.key).value, value);
    setenv(key.environment, "from-env", 1);
    EXPECT_EQ(host::LookupSetting(key.key).value, "from-env");
    unsetenv(key.environment);
  }
}

}  // namespace
