// The manual page against the program: the printer attribute table, the printer port
// variables and their defaults, the messages and exit codes that real runs end with.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/printers/port_targets.h"
#include "host/printers/printer.h"
#include "host/settings/config.h"
#include "labelfile/commands.h"
#include "pc/exitcodes.h"
#include "pc/runtime.h"
#include "support/harness.h"

namespace {

using namespace stikrtest;

std::string SourceDir() {
  if (const char* source = std::getenv("STIKR_SOURCE_DIR")) return source;
  std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/"));
}

std::vector<std::string> ManualLines() {
  std::ifstream in(SourceDir() + "/docs/stikr.1");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// The text a reader sees, near enough to search it: request names and argument quotes gone,
// the escapes the page uses turned into their characters, lines joined, blanks collapsed.
std::string Readable(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::string line : lines) {
    if (line.rfind(".\\\"", 0) == 0 || line.rfind("'\\\"", 0) == 0) continue;
    if (!line.empty() && line[0] == '.') {
      std::size_t space = line.find(' ');
      line = space == std::string::npos ? "" : line.substr(space + 1);
      std::erase(line, '"');
    }
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) ReplaceAll(line, font, "");
    ReplaceAll(line, "\\(lq", "\"");
    ReplaceAll(line, "\\(rq", "\"");
    ReplaceAll(line, "\\(dq", "\"");
    ReplaceAll(line, "\\(aq", "'");
    ReplaceAll(line, "\\-", "-");
    ReplaceAll(line, "\\&", "");
    ReplaceAll(line, "\\e", "\\");
    joined += line + ' ';
  }
  std::string text;
  for (char c : joined) {
    if (c == ' ' && !text.empty() && text.back() == ' ') continue;
    text += c;
  }
  return text;
}

const std::string& ManualText() {
  static const std::string text = Readable(ManualLines());
  return text;
}

// The lines of one section, from its .SH line up to the next one.
std::vector<std::string> Section(const std::string& heading) {
  std::vector<std::string> lines = ManualLines(), section;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind(".SH", 0) == 0) {
      std::string title = line.substr(3);
      std::erase(title, '"');
      inside = title == " " + heading;
      continue;
    }
    if (inside) section.push_back(line);
  }
  return section;
}

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::stringstream in(row);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

std::string Hex(const pc::ShortString<20>& codes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t b : codes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// The rows of the page's attribute table: the lines with a tab in them between its heading
// row and the .TE that ends it.
std::vector<std::vector<std::string>> AttributeRows() {
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  for (const std::string& line : ManualLines()) {
    if (line.rfind("Letter\t", 0) == 0) inTable = true;
    else if (line == ".TE") inTable = false;
    else if (inTable && line.find('\t') != std::string::npos) rows.push_back(Fields(line));
  }
  return rows;
}

TEST(Manual, AttributeTableHasEveryLetterWithItsCodes) {
  std::vector<std::vector<std::string>> rows = AttributeRows();
  ASSERT_EQ(rows.size(), labelfile::PrinterAttributeTable.size());
  for (const labelfile::PrinterAttribute& a : labelfile::PrinterAttributeTable) {
    std::string letter(1, static_cast<char>(a.letter));
    SCOPED_TRACE(letter);
    const std::vector<std::string>* row = nullptr;
    for (const std::vector<std::string>& r : rows) {
      if (!r.empty() && r[0] == letter) row = &r;
    }
    ASSERT_NE(row, nullptr) << "no row for the letter";
    ASSERT_EQ(row->size(), 5u);
    EXPECT_EQ((*row)[1], a.name);
    EXPECT_EQ((*row)[2], a.cpi);
    EXPECT_EQ((*row)[3], a.setup);
    EXPECT_EQ((*row)[4], Hex(a.codes));
  }
}

TEST(Manual, AttributeLettersInTheErrorMessageAreTheTables) {
  std::string letters;
  for (const labelfile::PrinterAttribute& a : labelfile::PrinterAttributeTable) letters += static_cast<char>(a.letter);
  EXPECT_NE(ManualText().find("Legal chars after \"@A\" are " + letters), std::string::npos);
}

// Each variable is the one the printer ports read, and its default device is documented.
TEST(Manual, PrinterPortVariablesAndTheirDefaults) {
  std::string environment = Readable(Section("ENVIRONMENT"));
  for (int port = 1; port <= 3; ++port) {
    std::string name = "STIKR_LPT" + std::to_string(port);
    SCOPED_TRACE(name);
    const char* saved = std::getenv(name.c_str());
    std::string savedValue = saved != nullptr ? saved : "";
    ::setenv(name.c_str(), "|cat >/dev/null", 1);
    EXPECT_EQ(host::PrinterTargetFor(port), "|cat >/dev/null") << "the ports read another variable";
    ::unsetenv(name.c_str());
    std::string fallback = host::PrinterTargetFor(port);
    if (saved != nullptr) ::setenv(name.c_str(), savedValue.c_str(), 1);
    EXPECT_NE(environment.find(name), std::string::npos);
    EXPECT_NE(environment.find(fallback), std::string::npos) << fallback;
    std::string device = std::to_string(port - 1);
    EXPECT_NE(environment.find("/dev/usb/lp" + device), std::string::npos);
    EXPECT_NE(environment.find("/dev/lp" + device), std::string::npos);
  }
  EXPECT_NE(environment.find("NO_COLOR"), std::string::npos);
  EXPECT_NE(environment.find("STIKR_BACKGROUND"), std::string::npos);
}

// Every key the configuration file knows is described under FILES, with its variable.
TEST(Manual, ConfigurationKeysAreDocumented) {
  std::string files = Readable(Section("FILES"));
  EXPECT_NE(files.find("stikr/stikr.conf"), std::string::npos);
  for (const host::SettingKey& key : host::KnownSettings()) {
    EXPECT_NE(files.find(key.key), std::string::npos) << key.key;
    EXPECT_NE(files.find(key.environment), std::string::npos) << key.environment;
  }
}

// The codes listed under EXIT STATUS: the .B line of each tagged paragraph.
std::set<int> DocumentedExitCodes() {
  std::set<int> codes;
  std::vector<std::string> lines = Section("EXIT STATUS");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind(".TP", 0) == 0 && lines[i + 1].rfind(".B ", 0) == 0) {
      codes.insert(std::atoi(lines[i + 1].c_str() + 3));
    }
  }
  return codes;
}

// ---- Real runs: the exit code and the message each end shows are the manual's.

struct EndCase {
  const char* name;
  const char* labels;      // Stikr.LBL in the current directory; nullptr for none
  const char* argument;    // nullptr for none
  const char* printer;     // LPT1's target; nullptr for a file of the run
  std::vector<ScriptKey> keys;
  int exitCode;
  const char* message;  // shown on the last screen and quoted in the manual; "" for none
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class ManualEnd : public ::testing::TestWithParam<EndCase> {};

RunResult RunEnd(const EndCase& c) {
  ProgramRun run;
  run.Dir("WORK").Cwd("WORK").File("WORK/OTHER.TXT", "x\r\n");
  if (c.labels != nullptr) run.File("WORK/STIKR.LBL", c.labels);
  if (c.argument != nullptr) run.Args({c.argument});
  if (c.printer != nullptr) run.Printer(1, c.printer);
  for (const ScriptKey& k : c.keys) run.Keys({k});
  return run.Run();
}

TEST_P(ManualEnd, ExitCodeAndMessageAreDocumented) {
  const EndCase& c = GetParam();
  RunResult r = RunEnd(c);
  ASSERT_TRUE(r.endedBy == EndedBy::Halt || r.endedBy == EndedBy::Returned) << r.Describe();
  EXPECT_EQ(r.exitCode, c.exitCode) << r.Describe();
  EXPECT_EQ(DocumentedExitCodes().count(r.exitCode), 1u) << "exit code " << r.exitCode;
  std::string message = c.message;
  if (message.empty()) return;
  EXPECT_TRUE(r.final.Contains(message)) << r.Describe();
  EXPECT_NE(ManualText().find(message), std::string::npos) << message;
}

const char kLabel[] = "Ann\r\n1 Road\r\n";

std::string WithCommand(const char* line) { return std::string(kLabel) + "\r\n" + line + "\r\nBob\r\n"; }

const std::string kRangeL = WithCommand("@L 20");
const std::string kRangeM = WithCommand("@M256");
const std::string kRangeS = WithCommand("@S100");
const std::string kIllegal = WithCommand("@L1O");
const std::string kLetter = WithCommand("@X1");
const std::string kAttribute = WithCommand("@AX");
const std::string kMissing = WithCommand("@L");

const std::vector<EndCase> kEnds = {
    {"Quit", kLabel, nullptr, nullptr, {Esc, Key('y')}, 0, ""},
    {"NotFound", nullptr, "NOFILE.LBL", nullptr, {}, 2, " not found in current drive/directory/path"},
    {"RangeOfHeight", kRangeL.c_str(), nullptr, nullptr, {Space}, 3, "Range is 1 through 15"},
    {"RangeOfMargin", kRangeM.c_str(), nullptr, nullptr, {Space}, 3, "Range is 0 through 255"},
    {"RangeOfSkip", kRangeS.c_str(), nullptr, nullptr, {Space}, 3, "Range is 0 through 99"},
    {"IllegalNumber", kIllegal.c_str(), nullptr, nullptr, {Space}, 4, "Illegal char(s) - use only digits 0..9"},
    {"CommandLetter", kLetter.c_str(), nullptr, nullptr, {Space}, 4, "Legal @cmds are A, L, M, S"},
    {"AttributeLetter", kAttribute.c_str(), nullptr, nullptr, {Space}, 4,
     "Legal chars after \"@A\" are HWDNBECSIU"},
    {"MissingParameter", kMissing.c_str(), nullptr, nullptr, {Space}, 5, "Missing parameters"},
    {"ReportShowsTheCommand", kRangeL.c_str(), nullptr, nullptr, {Space}, 3, " - ERROR in cmd \"@L 20\""},
    {"NoFileChosen", nullptr, nullptr, nullptr, {Esc}, 27, "No file selected"},
    {"DeviceWriteFault", kLabel, nullptr, "/dev/full", {Key('p'), Key('p')}, 160,
     "Runtime error 160: Device write fault"},
    {"CtrlCWhilePrinting", kLabel, nullptr, nullptr, {Key('p'), Key('p'), Ahead(Ctrl('c'))}, 255, ""},
};

INSTANTIATE_TEST_SUITE_P(Ends, ManualEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The ends that need the real terminal or a failing disk, by the codes the program gives them:
// no terminal or an unknown option, the two signals that end it, the read and write errors;
// a configuration file that cannot be used, before the screen; and those of the command
// line's own work, run for real in tests/cli: no such label, no label with the text, a
// printer not ready, a label file that changed while it was printed, a print run stopped by
// SIGINT; a mailing list that is malformed or lacks a column a placeholder names
// (tests/cli/mailing_list_test.cpp).
const std::set<int> kOutsideEnds = {1, 128 + SIGHUP, 128 + SIGTERM, 100, 101, pc::exitcode::kConfigUnusable,
                                    6, 7,            8,             11,  128 + SIGINT,
                                    pc::exitcode::kMailingListMalformed, pc::exitcode::kMailingListColumn};

TEST(Manual, EndsOutsideTheScriptedPcAreDocumented) {
  std::set<int> documented = DocumentedExitCodes();
  for (int code : kOutsideEnds) {
    EXPECT_EQ(documented.count(code), 1u) << "exit code " << code;
  }
  for (int code : {100, 101, 160}) {
    std::string report = "Runtime error " + std::to_string(code) + ": " + pc::RunErrorText(code);
    EXPECT_NE(ManualText().find(report), std::string::npos) << report;
  }
}

// Nothing is listed that no end of the program gives.
TEST(Manual, NoExitCodeIsListedThatTheProgramDoesNotGive) {
  std::set<int> known = kOutsideEnds;
  for (const EndCase& c : kEnds) known.insert(c.exitCode);
  EXPECT_EQ(DocumentedExitCodes(), known);
}

}  // namespace
