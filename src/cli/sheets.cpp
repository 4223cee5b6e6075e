/*
 * Puts a print run on sheets of labels, both for ports that print on such sheets and for the
 * preview, test and list commands. One shared table of templates, filled by InstallSheets, serves
 * all of them, so that call must come before any lookup. The host reaches the table through the
 * SheetMaker interface, asking for the positions on a sheet and for a finished document. The
 * commands instead settle template, start and offset from the options or the port, then draw and
 * write the result themselves.
 */
#include "cli/sheets.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/caught_run.h"
#include "cli/run_reports.h"
#include "host/settings/config.h"
#include "host/os/exit_messages.h"
#include "host/printers/port_targets.h"
#include "host/printers/sheet_positions.h"
#include "host/printers/sheet_target.h"
#include "pc/exitcodes.h"
#include "preview/report.h"
#include "preview/sheet_drawing.h"
#include "preview/sheet_templates.h"

namespace cli {

namespace {

using pc::exitcode::kConfigUnusable;
using pc::exitcode::kRefused;

// In points, the unit the parsed offsets are compared in.
constexpr double kWidestOffset = 50 * preview::kPointsPerMm;

struct Offset {
  double x = 0, y = 0;
};

// "1.5mm,-0.5mm", or "1.5,-0.5mm" with the unit once; empty is none.
bool ParseOffset(const std::string& text, Offset& offset) {
  // Cleared first, so an empty text means no shift whatever the caller's offset held before. After
  // a failure the values may be half parsed and must not be used.
  offset = Offset{};
  if (text.empty()) return true;
  std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  std::string first = text.substr(0, comma), second = text.substr(comma + 1);
  // Lends the second length's unit to the first: in "1.5,-0.5mm" the last two characters "mm" make
  // the first "1.5mm". An m or i in the first means it has its own unit and is left alone.
  if (second.size() > 2 && first.find_first_of("mi") == std::string::npos) first += second.substr(second.size() - 2);
  return preview::ParseLength(first, offset.x) && preview::ParseLength(second, offset.y) &&
         std::abs(offset.x) <= kWidestOffset && std::abs(offset.y) <= kWidestOffset;
}

std::string OffsetProblem(const std::string& text) {
  return "the offset '" + text + "' is not X,Y in mm or in (such as 1.5mm,-0.5mm), each at most 50 mm";
}

// The templates: the configuration file's first, then the built-in table.
class ProgramSheets final : public host::SheetMaker {
 public:
  // The file's templates that can be used, the reasons for the others, and the table.
  void Load() {
    for (const auto& [name, fields] : host::UserTemplates()) {
      preview::SheetTemplate t;
      std::string error;
      // A template that cannot be used is set aside with its reason instead of stopping the load,
      // so the others still work and Find can say what is wrong when this one is asked for.
      if (preview::ParseTemplate(name, fields, t, error)) templates_.push_back(t);
      else refused_[name] = error;
    }
    for (const preview::SheetTemplate& t : preview::BuiltInTemplates()) templates_.push_back(t);
  }

  // The template, or nullptr with the reason.
  const preview::SheetTemplate* Find(const std::string& name, std::string& error) const {
    // Refused names are tried first, so a built-in template of the same name never quietly takes
    // the place of one the user got wrong. The list of one nameless-but-for-its-name template lets
    // FindTemplate match it by the same rule as the usable ones.
    for (const auto& [refusedName, why] : refused_) {
      preview::SheetTemplate named;
      named.name = refusedName;
      if (preview::FindTemplate({named}, name) != nullptr) {
        error = why;
        return nullptr;
      }
    }
    const preview::SheetTemplate* t = preview::FindTemplate(templates_, name);
    if (t == nullptr) error = "the template '" + name + "' is not known (see 'stikr --sheets')";
    return t;
  }

  const std::vector<preview::SheetTemplate>& All() const { return templates_; }
  const std::map<std::string, std::string>& Refused() const { return refused_; }

  // Zero means failure, with the reason in error. The offset is parsed only to check it, as it has
  // no bearing on the number of positions.
  int Positions(const std::string& name, const std::string& offset, std::string& error) override {
    const preview::SheetTemplate* t = Find(name, error);
    if (t == nullptr) return 0;
    Offset ignored;
    if (!ParseOffset(offset, ignored)) {
      error = OffsetProblem(offset);
      return 0;
    }
    return t->Positions();
  }

  bool Make(const host::SheetJob& job, std::string& document, int& nextPosition, std::string& error) override {
    const preview::SheetTemplate* t = Find(job.templateName, error);
    Offset offset;
    if (t == nullptr || !ParseOffset(job.offset, offset)) return false;
    preview::SheetRun run{t, job.bytes, {}, job.start, offset.x, offset.y, job.fit, false};
    for (std::size_t i = 0; i < job.copyStarts.size(); ++i)
      run.copies.push_back(preview::CopyStart{0, job.copyStarts[i], 0});  // a target knows no label numbers
    preview::SheetOutcome outcome;
    if (!preview::DrawSheets(run, document, outcome, error)) return false;
    // Kept among the exit messages rather than written here, so they come out when the command or
    // the exit procedure writes those.
    for (const std::string& cut : outcome.cuts) host::AddExitMessage(cut);
    nextPosition = outcome.nextPosition;
    return true;
  }

 private:
  std::vector<preview::SheetTemplate> templates_;
  std::map<std::string, std::string> refused_;  // by name: why
};

// Lives as long as the program, since InstallSheets gives the host a pointer to it.
ProgramSheets sheets;

// The message, with stikr: before it, on stderr; the exit code.
int Refuse(int code, const std::string& message) {
  std::fprintf(stderr, "stikr: %s\n", message.c_str());
  return code;
}

// The port's sheet, when its target is one; false (with the message) when it cannot work.
bool PortSheet(int port, bool& isSheet, host::SheetPort& sheet, std::string& error) {
  std::string target = host::PortTargetFor(port).target;
  // A port that is no sheet still counts as success, so callers must look at isSheet before they
  // use the sheet.
  isSheet = host::IsSheetTarget(target);
  return !isSheet || host::ReadSheetPort(port, target, sheet, error);
}

// The drawing's file name for page `page` of `pages`: PNG pages are NAME-1.png, NAME-2.png, ...
std::string PagePath(const std::string& path, int page, int pages) {
  // Pages count from 0 here and from 1 in the names: page 0 of 3 gets number 1, while a single
  // page keeps the path as given.
  return pages == 1 ? path : preview::PageFileName(path, page + 1);
}

int WriteFile(const std::string& path, const std::string& bytes) {
  if (host::SendSheetDocument(0, path, bytes) == 0) return 0;
  host::WriteExitMessages();
  return pc::exitcode::kDiskWriteError;
}

// Draws the run on the sheets and writes the drawing: a PDF, or a PNG per page.
int WriteSheetDrawing(const preview::SheetRun& run, const std::string& output) {
  preview::SheetOutcome outcome;
  std::string error;
  std::vector<std::string> files;
  bool png = preview::FormatOf(output) == preview::Format::Png;
  // The PDF is one document, so an empty string is added first for files.back() to refer to; the
  // PNG branch fills the list itself.
  bool drawn = png ? preview::DrawSheetImages(run, files, outcome, error)
                   : (files.emplace_back(), preview::DrawSheets(run, files.back(), outcome, error));
  if (!drawn) return Refuse(pc::exitcode::kDiskWriteError, error);
  for (const std::string& cut : outcome.cuts) std::fprintf(stderr, "stikr: %s\n", cut.c_str());
  for (std::size_t page = 0; page < files.size(); ++page) {
    int pages = static_cast<int>(files.size());
    // The first failed write ends the loop; pages written before it stay on the disk.
    if (int code = WriteFile(PagePath(output, static_cast<int>(page), pages), files[page]); code != 0) return code;
  }
  // With several PNG pages the first one's name is shown; the page count of 2 only has to differ
  // from 1 to get a numbered name.
  std::printf("Drew %zu label(s) on %d sheet(s) of %s in %s\n", run.copies.size(), outcome.pages,
              run.sheet->name.c_str(), png && files.size() > 1 ? PagePath(output, 0, 2).c_str() : output.c_str());
  // Flushed here so that a standard output that cannot be written shows in the exit code.
  return std::fflush(stdout) == 0 ? 0 : pc::exitcode::kDiskWriteError;
}

}  // namespace

// To be called once: Load appends, so a second call would list the templates twice.
void InstallSheets() {
  sheets.Load();
  host::SetSheetMaker(&sheets);
}

int CheckSheetPorts() {
  // Stops at the first port whose sheet cannot work; ports with other targets pass.
  for (int port = 1; port <= 3; ++port) {
    bool isSheet = false;
    host::SheetPort sheet;
    std::string error;
    if (!PortSheet(port, isSheet, sheet, error)) return Refuse(kConfigUnusable, error);
  }
  return 0;
}

int ListSheets() {
  for (const preview::SheetTemplate& t : sheets.All()) std::printf("%s\n", preview::DescribeTemplate(t).c_str());
  for (const auto& [name, why] : sheets.Refused()) std::printf("%s\n", why.c_str());
  return std::fflush(stdout) == 0 ? 0 : kRefused;
}

int ApplySheetStart(const Options& options, pc::PrinterDevice& printer) {
  if (options.sheetStart == 0) return 0;
  // With --output no port is used, so the count stays 0 and --start is refused just as for a port
  // without sheets.
  int positions = options.output.empty() ? printer.SheetPositions() : 0;
  if (positions == 0) return Refuse(kRefused, "--start goes with a port that prints on label sheets");
  if (options.sheetStart > positions)
    return Refuse(kRefused, "--start " + std::to_string(options.sheetStart) + " is past the sheet, which has " +
                              std::to_string(positions) + " positions");
  // Reached only with a start within the sheet; RunPrintCommand does this before the run sends its
  // first bytes.
  printer.StartAtPosition(options.sheetStart);
  return 0;
}

// A --start alone also leads to the sheet preview, which then refuses it with a message naming the
// options it needs.
bool IsSheetPreview(const Options& options) {
  return !options.sheetTemplate.empty() || options.portGiven || options.sheetStart != 0;
}

// Draws the preview of a run onto label sheets, from the named template or the port's sheet.
int DrawSheetPreview(const app::BatchJob& job, const Options& options) {
  std::string error;
  host::SheetPort port;
  const preview::SheetTemplate* t = nullptr;
  Offset offset;
  int start = options.sheetStart != 0 ? options.sheetStart : 1;
  if (!options.sheetTemplate.empty()) {
    // A named template wins over a given port: the port's settings are not read, so the offset
    // stays zero and the start is 1 unless --start names another.
    if ((t = sheets.Find(options.sheetTemplate, error)) == nullptr) return Refuse(kRefused, error);
  } else if (options.portGiven) {
    bool isSheet = false;
    if (!PortSheet(options.port, isSheet, port, error)) return Refuse(kConfigUnusable, error);
    if (!isSheet) return Refuse(kRefused, "LPT" + std::to_string(options.port) + " does not print on label sheets");
    t = sheets.Find(port.parts.templateName, error);
    ParseOffset(port.offset, offset);
    // Without --start the preview begins where the port's sheet was left, as remembered for it; an
    // explicit --start overrides that.
    if (options.sheetStart == 0) start = host::RememberedPosition(options.port, port.positions);
  } else {
    return Refuse(kRefused, "--start goes with --sheet TEMPLATE or the --port of a label sheet");
  }
  if (start > t->Positions())
    return Refuse(kRefused, "--start " + std::to_string(start) + " is past the sheet: " + t->name + " has " +
                              std::to_string(t->Positions()) + " positions");
  // The whole run is caught before anything is drawn, so a missing label or a changed file ends
  // the command with no drawing written.
  CaughtRun caught = CatchPrintRun(job);
  if (caught.result.outcome == app::BatchOutcome::PastTheEnd) return ReportNoSuchLabel(options, caught.result);
  if (caught.result.outcome == app::BatchOutcome::Changed) return ReportChangedFile(options, caught.result, "");
  preview::SheetRun run{t, caught.bytes, caught.copies, start, offset.x, offset.y, port.parts.fit, true};
  return WriteSheetDrawing(run, options.output.empty() ? preview::BesideAsPdf(options.files[0]) : options.output);
}

int RunSheetTest(const Options& options) {
  std::string error;
  const preview::SheetTemplate* t = sheets.Find(options.sheetTemplate, error);
  if (t == nullptr) return Refuse(kRefused, error);
  Offset offset;
  host::SheetPort port;
  // With --output the port is not consulted, so the page is drawn without an offset; otherwise it
  // carries the port's own, to show where its labels will land.
  if (options.output.empty()) {
    bool isSheet = false;
    if (!PortSheet(options.port, isSheet, port, error)) return Refuse(kConfigUnusable, error);
    if (!isSheet)
      return Refuse(kRefused, "LPT" + std::to_string(options.port) + " does not print on label sheets: name a file with --output");
    ParseOffset(port.offset, offset);
  }
  std::string document;
  if (!preview::DrawAlignmentPage(*t, offset.x, offset.y, document, error))
    return Refuse(pc::exitcode::kDiskWriteError, error);
  if (!options.output.empty()) return WriteFile(options.output, document);
  int code = host::SendSheetDocument(options.port, port.parts.destination, document);
  // Written whether or not the sending worked; the code returned is the sending's own.
  host::WriteExitMessages();
  return code;
}

}  // namespace cli
