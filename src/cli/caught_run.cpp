/*
 * Runs a batch job against a printer that appends what it is sent to a string, while an observer
 * notes the copies, and returns both with the job's result.
 */
#include "cli/caught_run.h"

#include "labelfile/commands.h"
#include "pc/dos.h"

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

}  // namespace

bool CopyNotes::Continue(const app::BatchProgress& progress) {
  const labelfile::LabelSettings& s = labelfile::labelSettings;
  // The count of bytes sent so far is also the offset in the caught bytes at which this copy
  // begins.
  copies_.push_back(preview::CopyStart{static_cast<int>(progress.label), static_cast<std::size_t>(progress.bytesSent),
                                       s.labelHeight + s.skipLines});
  return true;
}

CaughtRun CatchPrintRun(const app::BatchJob& job) {
  CaughtRun run;
  // The printer and the notes hold references to run.bytes and copies, so both are filled when
  // RunBatch returns.
  CatchingPrinter printer(run.bytes);
  std::deque<preview::CopyStart> copies;
  CopyNotes notes(copies);
  run.result = app::RunBatch(job, printer, &notes);
  run.copies.assign(copies.begin(), copies.end());
  return run;
}

}  // namespace cli
