#include "cli/previewcommand.h"

#include <cstdio>
#include <deque>
#include <exception>

#include "cli/output_guard.h"
#include "cli/caught_run.h"
#include "cli/printcommand.h"
#include "cli/run_reports.h"
#include "cli/session.h"
#include "cli/sheets.h"
#include "cli/standard_input.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/dos.h"
#include "pc/exitcodes.h"
#include "preview/report.h"

namespace cli {

namespace {

// A printer that is always ready and reads what it is sent as it comes, each copy's label
// added to the drawing where its bytes begin.
class DrawingPrinter final : public pc::PrinterDevice {
 public:
  DrawingPrinter(preview::Interpreter& printer, preview::PageAssembler& pages, std::deque<preview::CopyStart>& copies)
      : printer_(printer), pages_(pages), copies_(copies) {}
  std::uint8_t Status() override { return pc::kPrinterReady; }
  int Write(const std::uint8_t* bytes, std::size_t count) override {
    std::string_view rest(reinterpret_cast<const char*>(bytes), count);
    for (;;) {
      AddLabelsUpTo(fed_);
      if (rest.empty()) return 0;
      std::size_t upTo = copies_.empty() ? rest.size() : std::min<std::size_t>(rest.size(), copies_.front().offset - fed_);
      printer_.Feed(rest.substr(0, upTo));
      fed_ += upTo;
      rest.remove_prefix(upTo);
    }
  }
  void Tick(std::uint64_t) override {}
  void Close() override {}
  // The copies whose bytes have not come (none in a whole run) begin at the end.
  void Finish() { AddLabelsUpTo(SIZE_MAX); }

 private:
  void AddLabelsUpTo(std::size_t offset) {
    while (!copies_.empty() && copies_.front().offset <= offset) {
      const preview::CopyStart& copy = copies_.front();
      pages_.AddLabel(copy.number, printer_.LinesEnded(), copy.lines);
      copies_.pop_front();
    }
  }

  preview::Interpreter& printer_;
  preview::PageAssembler& pages_;
  std::deque<preview::CopyStart>& copies_;
  std::size_t fed_ = 0;
};

preview::DrawingRequest RequestOf(const Options& options, const std::string& input) {
  preview::DrawingRequest request;
  request.input = input;
  request.output = options.output;
  if (options.widthInches > 0) request.widthInches = options.widthInches;
  request.pitch = options.pitch;
  request.page = options.page;
  return request;
}

// No exception ends the program unreported: memory running out while drawing is a
// drawing that cannot be made.
template <typename Command>
int Reported(Command command) {
  try {
    return command();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stikr: cannot draw: %s\n", e.what());
    return pc::exitcode::kDiskWriteError;
  }
}

// As the drawing's own check words it, for a label file known under another name.
int RefuseOverwrite(const std::string& drawing) {
  std::fprintf(stderr, "stikr: the drawing would overwrite %s: name another file with --output\n", drawing.c_str());
  return pc::exitcode::kRefused;
}

}  // namespace

int DrawPrintRun(const app::BatchJob& job, const Options& options) {
  preview::RunDrawing drawing(RequestOf(options, options.files[0]));
  if (int refused = drawing.Start(); refused != 0) return refused;
  preview::Interpreter printer(drawing.Pages());
  std::deque<preview::CopyStart> copies;
  CopyNotes notes(copies);
  DrawingPrinter device(printer, drawing.Pages(), copies);
  app::BatchResult result = app::RunBatch(job, device, &notes);
  if (result.outcome == app::BatchOutcome::PastTheEnd) return ReportNoSuchLabel(options, result);
  // The pages drawn so far are given up with the unnamed file.
  if (result.outcome == app::BatchOutcome::Changed) return ReportChangedFile(options, result, "");
  device.Finish();
  printer.Finish();
  return drawing.Finish(printer.LinesEnded());
}

int RunPreviewCommand(const Options& options) {
  return Reported([&] {
    StartHeadless();
    OpenNamedLabelFile(options.files[0], options.mailing);
    // Before the drawing is opened for writing: the label file is open, so known under any name.
    std::string drawing = options.output.empty() ? preview::BesideAsPdf(options.files[0]) : options.output;
    if (OutputIsBeingRead(drawing)) return RefuseOverwrite(drawing);
    app::BatchJob job;
    job.fileName = labelfile::labelFileName;
    job.labels = options.labels;
    if (IsSheetPreview(options)) return DrawSheetPreview(job, options);
    return DrawPrintRun(job, options);
  });
}

// Draws a caught print run read from its file; the input's fault is reported first.
int RunRenderCommand(const Options& options) {
  return Reported([&] {
    std::string input, error;
    if (int code = InputPath(options.files[0], input, error); code != 0) {
      std::fprintf(stderr, "stikr: %s\n", error.c_str());
      return code;
    }
    return preview::RenderCapturedRun(RequestOf(options, input));
  });
}

}  // namespace cli
