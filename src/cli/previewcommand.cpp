#include "cli/previewcommand.h"

#include "cli/printcommand.h"
#include "cli/session.h"
#include "cli/sheets.h"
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

preview::DrawingRequest RequestOf(const Options& options) {
  preview::DrawingRequest request;
  request.input = options.files[0];
  request.output = options.output;
  request.widthInches = options.widthInches;
  request.pitch = options.pitch;
  return request;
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
  return preview::DrawAndReport(model, preview::LabelsOfCopies(run.bytes, run.copies), RequestOf(options));
}

int RunPreviewCommand(const Options& options) {
  StartHeadless();
  OpenNamedLabelFile(options.files[0]);
  app::BatchJob job;
  job.fileName = labelfile::labelFileName;
  job.labels = options.labels;
  if (IsSheetPreview(options)) return DrawSheetPreview(job, options);
  return DrawPrintRun(job, options);
}

int RunRenderCommand(const Options& options) { return preview::RenderCapturedRun(RequestOf(options)); }

}  // namespace cli
