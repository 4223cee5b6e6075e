#include "labelfile/csvsource.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "labelfile/commands.h"
#include "labelfile/csvencoding.h"
#include "labelfile/csvlayout.h"
#include "labelfile/csvrecords.h"
#include "labelfile/reader.h"
#include "labelfile/text.h"
#include "pc/ascii.h"
#include "pc/exitcodes.h"
#include "pc/state.h"
#include "reports/fatal.h"

namespace labelfile {

CsvSettings csvSettings;

namespace {

constexpr std::uint16_t kMostCopies = 999;

// The open mailing list.
struct MailingList {
  bool open = false;
  bool readingLayout = false;
  Layout layout;
  std::vector<pc::String> names;  // the header's column names, in the code page
  std::size_t columns = 0;        // of the header, or of the first record without one
  std::size_t copiesColumn = 0;   // 1-based; 0: none
  std::uint16_t copies = 1;       // of the record read last
  pc::ShortString<79> name;       // the file as it was opened
  // The file last read through for faults, and its version then: going back to an earlier
  // record opens the file again, and an unchanged file need not be checked again.
  pc::ShortString<79> checkedName;
  std::uint64_t checkedVersion = 0;
  bool firstPending = false;      // `record` holds the first record, read to count its columns
  CsvRecord record;
};
MailingList list;

const pc::InitialState csvState(csvSettings);
const pc::StateReset listReset([] {
  list.open = false;
  list.checkedName.clear();
  list.checkedVersion = 0;
  list.readingLayout = false;
  list.layout = Layout{};
  list.firstPending = false;
});

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  std::string_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) { return pc::UpperAscii(a) == b; });
}

bool HasHeader() {
  using Header = CsvSettings::Header;
  if (csvSettings.header == Header::Default) return list.layout.given;
  return csvSettings.header == Header::First;
}

[[noreturn]] void Fail(int exitCode, const pc::String& file, const std::string& message, const std::string& detail) {
  CloseLabelFile();
  reports::ReportMailingListError(exitCode, file, pc::String(message), pc::String(detail));
}

[[noreturn]] void FailAtLine(std::uint32_t line, const std::string& what) {
  Fail(pc::exitcode::kMailingListMalformed, list.name, "line " + std::to_string(line) + ": " + what, "");
}

// The next record, or false at the end; a malformed file ends the program with its report.
bool NextRecord(CsvRecord& record) {
  if (list.firstPending) {
    list.firstPending = false;
    if (&record != &list.record) record = list.record;
    return true;
  }
  CsvFault fault;
  if (ReadCsvRecord(record, fault)) return true;
  if (fault.line != 0) FailAtLine(fault.line, fault.what);
  return false;
}

// "Name, Street, City" or "{1} to {4}": what a placeholder may name.
std::string ColumnsText() {
  if (list.names.empty()) {
    if (list.columns == 0) return "The file has no column.";
    return "The columns are {1} to {" + std::to_string(list.columns) + "} (no header).";
  }
  std::string text = "The columns are ";
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::string(list.names[i].view());
  }
  return text + ".";
}

// The header's names, or the first record kept back to count the columns.
void TakeHeader() {
  list.names.clear();
  list.columns = 0;
  if (!NextRecord(list.record)) return;
  list.columns = list.record.size();
  if (!HasHeader()) {
    list.firstPending = true;
    return;
  }
  for (std::size_t i = 0; i < list.record.size(); ++i) {
    std::string_view field = list.record.Field(i);
    pc::String name;
    AppendFieldText(name, reinterpret_cast<const std::uint8_t*>(field.data()), field.size(), MaxLineLength);
    list.names.push_back(name);
  }
}

// Finds the copies column by its header name, or by its number without a header.
void FindCopiesColumn() {
  list.copiesColumn = 0;
  if (csvSettings.copiesColumn.empty()) return;
  LayoutPart part{"", 0, "{" + csvSettings.copiesColumn + "}"};
  Layout one;
  one.lines.push_back(LayoutLine{{part}, true, {}});
  if (ResolveLayout(one, list.names, list.columns).empty()) {
    list.copiesColumn = one.lines[0].parts[0].column;
    return;
  }
  Fail(pc::exitcode::kMailingListColumn, list.name, "--copies-column " + csvSettings.copiesColumn + ": no such column",
       ColumnsText());
}

// The record's copies: an empty cell 1, else a number from 0 to 999.
std::uint16_t CopiesOf(const CsvRecord& record) {
  if (list.copiesColumn == 0 || list.copiesColumn > record.size()) return 1;
  std::string_view cell = record.Field(list.copiesColumn - 1);
  while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
  if (cell.empty()) return 1;
  std::uint32_t n = 0;
  bool number = cell.size() <= 3;
  for (char c : cell) {
    number = number && c >= '0' && c <= '9';
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (!number || n > kMostCopies) {
    FailAtLine(record.line, "the copies \"" + std::string(cell.substr(0, 20)) + "\" are not a number from 0 to 999");
  }
  return static_cast<std::uint16_t>(n);
}

// Whether the record has text in a field other than its copies.
bool HasText(const CsvRecord& record) {
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i + 1 != list.copiesColumn && !record.Field(i).empty()) return true;
  }
  return false;
}

void FillLabel(const CsvRecord& record) {
  for (auto& line : labelBlock.lines) line.clear();
  labelBlock.textLines = 0;
  LabelLinesMade made{labelBlock, labelSettings.labelHeight};
  if (list.layout.given) {
    for (const LayoutLine& line : list.layout.lines) AddLayoutLine(made, line, record);
  } else {
    for (std::size_t i = 0; i < record.size() && !made.Full(); ++i) {
      if (i + 1 != list.copiesColumn) AddFieldLines(made, record.Field(i));
    }
  }
  labelBlock.lineCount = made.count;
  labelBlock.comment = list.layout.comment;
}

// Begins the records of the list just opened: the header taken, placeholders and the copies
// column found.
void BeginRecords() {
  std::string_view name = list.name.view();
  StartCsvText(csvSettings.encoding);
  StartCsvRecords(csvSettings.separator, EndsWith(name, ".TSV") || EndsWith(name, ".TAB") ? '\t' : ',');
  list.open = true;
  list.firstPending = false;
  list.copies = 1;
  TakeHeader();
  std::string missing = ResolveLayout(list.layout, list.names, list.columns);
  if (!missing.empty()) {
    Fail(pc::exitcode::kMailingListColumn, csvSettings.layout, "the placeholder " + missing + " names no column of " +
         std::string(list.name.view()), ColumnsText());
  }
  FindCopiesColumn();
}

// Reads every record once, so that a fault anywhere in the file is the report at the
// start, then opens the file again for its labels.
void CheckWholeList() {
  std::uint64_t version = pc::TextFileVersion(labelFile);
  if (version != 0 && version == list.checkedVersion && list.name == list.checkedName) return;
  while (ReadRecordLabel(false)) {
  }
  StopMailingList();
  pc::CloseTextFile(labelFile);
  if (pc::OpenTextFile(labelFile, list.name) != pc::kDosOk) reports::ReportFileNotFound(list.name);
  list.checkedName = list.name;
  list.checkedVersion = version;
  BeginRecords();
}



}  // namespace

bool IsMailingListName(const pc::String& name) {
  std::string_view n = name.view();
  return EndsWith(n, ".CSV") || EndsWith(n, ".TSV") || EndsWith(n, ".TAB");
}

bool OpensAsMailingList(const pc::String& name) {
  return !list.readingLayout && (csvSettings.forced || IsMailingListName(name));
}

void StartMailingList(const pc::String& name) {
  list.name = name;
  if (list.layout.given) labelSettings = list.layout.settings;
  BeginRecords();
  // Work without the screen reads the whole file before it prints anyway.
  if (LabelsReadAreShown()) CheckWholeList();
}

void PrepareMailingList() {
  list.layout = Layout{};
  if (csvSettings.layout.empty()) return;
  list.readingLayout = true;
  ReadLayout(csvSettings.layout, list.layout);
  list.readingLayout = false;
}

bool MailingListOpen() { return list.open; }


bool ReadRecordLabel(bool keep) {
  CsvRecord& record = list.record;
  // Passed, a record needs no fields of its own unless its copies are in one.
  if (!keep && list.copiesColumn == 0 && !list.firstPending) {
    bool text = false;
    CsvFault fault;
    while (PassCsvRecord(record, text, fault)) {
      if (text) return true;
    }
    if (fault.line != 0) FailAtLine(fault.line, fault.what);
    return false;
  }
  while (NextRecord(record)) {
    list.copies = CopiesOf(record);
    if (!HasText(record)) continue;
    if (keep) FillLabel(record);
    return true;
  }
  return false;
}

bool MailingListAtEnd() { return !list.firstPending && CsvRecordsAtEnd(); }

void StopMailingList() {
  if (!list.open) return;
  list.open = false;
  list.firstPending = false;
  StopCsvRecords();
  StopCsvText();
}

std::uint16_t LabelCopies(std::uint16_t otherwise) { return list.copiesColumn != 0 ? list.copies : otherwise; }

bool CopiesFromColumn() { return list.open && list.copiesColumn != 0; }

}  // namespace labelfile
