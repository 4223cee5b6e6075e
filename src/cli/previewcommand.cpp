#include "cli/previewcommand.h"

#include <cstdio>

#include "cli/output_guard.h"
#include "cli/printcommand.h"
#include "cli/session.h"
#include "cli/sheets.h"
#include "cli/standard_input.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/dos.h"
#include "preview/report.h"

namespace cli {

namespace {

// A printer that is always ready and keeps every byte.
class CatchingPrinter final : public pc::PrinterDevice {
 public:
  explicit CatchingPrinter(std::string& bytes) : bytes_(bytes) {}
  std::uint8_t Status() override { return pc::kPrinterReady; }
  int Write(const std::uint8_t* bytes, std::size_t count) override {
    bytes_.append(reinterpret_cast<const char*>(bytes), count);
    return 0;
  }
  void Tick(std::uint64_t) override {}
  void Close() override {}

 private:
  std::string& bytes_;
};

// Notes where each copy begins; the settings in force then are its label's.
class CopyNotes final : public app::BatchObserver {
 public:
  explicit CopyNotes(std::vector<preview::CopyStart>& copies) : copies_(copies) {}
  void Starting(const app::BatchProgress&) override {}
  bool Continue(const app::BatchProgress& progress) override {
    const labelfile::LabelSettings& s = labelfile::labelSettings;
    copies_.push_back(preview::CopyStart{static_cast<int>(progress.label), static_cast<std::size_t>(progress.bytesSent),
                                         s.labelHeight + s.skipLines});
    return true;
  }

 private:
  std::vector<preview::CopyStart>& copies_;
};

preview::DrawingRequest RequestOf(const Options& options, const std::string& input) {
  preview::DrawingRequest request;
  request.input = input;
  request.output = options.output;
  if (options.widthInches > 0) request.widthInches = options.widthInches;
  request.pitch = options.pitch;
  return request;
}

// As the drawing's own check words it, for a label file known under another name.
int RefuseOverwrite(const std::string& drawing) {
  std::fprintf(stderr, "stikr: the drawing would overwrite %s: name another file with --output\n", drawing.c_str());
  return pc::exitcode::kRefused;
}

}  // namespace

CaughtRun CatchPrintRun(const app::BatchJob& job) {
  CaughtRun run;
  CatchingPrinter printer(run.bytes);
  CopyNotes notes(run.copies);
  run.result = app::RunBatch(job, printer, &notes);
  return run;
}

int DrawPrintRun(const app::BatchJob& job, const Options& options) {
  CaughtRun run = CatchPrintRun(job);
  if (run.result.outcome == app::BatchOutcome::PastTheEnd) return ReportNoSuchLabel(options, run.result);
  if (run.result.outcome == app::BatchOutcome::Changed) return ReportChangedFile(options, run.result, "");
  preview::PageModel model = preview::Interpret(run.bytes);
  return preview::DrawAndReport(model, preview::LabelsOfCopies(run.bytes, run.copies),
                                RequestOf(options, options.files[0]));
}

int RunPreviewCommand(const Options& options) {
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
}

int RunRenderCommand(const Options& options) {
  std::string input, error;
  if (int code = InputPath(options.files[0], input, error); code != 0) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return code;
  }
  return preview::RenderCapturedRun(RequestOf(options, input));
}

}  // namespace cli
