#include "app/batch.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/printrun.h"
#include "labelfile/csvsource.h"
#include "labelfile/reader.h"
#include "pc/codepage.h"
#include "pc/runtime.h"

namespace app {

namespace {

// Large writes: a run of many labels is one stream, not one write per line.
constexpr std::size_t kWriteBytes = 64 * 1024;

class BufferedPrinter final : public CopySink {
 public:
  explicit BufferedPrinter(pc::PrinterDevice& printer)
      : printer_(printer), buffer_(kWriteBytes), sheet_(printer.SheetPositions() > 0) {}

  // A label sheet is told where each copy begins, with the bytes before it in its hands.
  void CopyBegins() {
    if (!sheet_) return;
    Drain();
    printer_.CopyBegins();
  }

  bool Put(const std::uint8_t* bytes, std::size_t count) override {
    if (count > kWriteBytes - used_) Drain();
    if (count > kWriteBytes) {
      Write(bytes, count);
    } else {
      std::memcpy(buffer_.data() + used_, bytes, count);
      used_ += count;
    }
    sent_ += count;
    return true;
  }

  // The lines of a copy are built in the buffer itself.
  std::uint8_t* Room(std::size_t count) override {
    if (count > kWriteBytes) return nullptr;
    if (count > kWriteBytes - used_) Drain();
    return buffer_.data() + used_;
  }

  void Taken(std::size_t count) override {
    used_ += count;
    sent_ += count;
  }

  std::uint64_t Sent() const { return sent_; }

  void Drain() {
    if (used_ == 0) return;
    std::size_t count = std::exchange(used_, 0);
    Write(buffer_.data(), count);
  }

  void Finish() {
    Drain();
    int code = printer_.Flush();
    if (code != 0) pc::RunError(code);
  }

 private:
  void Write(const std::uint8_t* bytes, std::size_t count) {
    int code = printer_.Write(bytes, count);
    if (code != 0) pc::RunError(code);
  }

  pc::PrinterDevice& printer_;
  std::vector<std::uint8_t> buffer_;  // kWriteBytes, of which used_ hold bytes to write
  std::size_t used_ = 0;
  std::uint64_t sent_ = 0;
  bool sheet_;
};

bool Ready(pc::PrinterDevice& printer) {
  return pc::PrinterStatusReady(printer.Status());
}

// The open label file's version figure (0 for all where the drive cannot tell, so that only
// a count that falls short shows a change then).
std::uint64_t LabelFileVersion() { return pc::TextFileVersion(labelfile::labelFile); }

// The first reading: every command of the file is carried out once (a bad one ends the
// program here), the labels are counted and the copies of those chosen (a mailing list may
// give each label its own). `version` is the file's as the reading began.
struct FileCount {
  std::uint32_t labels = 0;
  std::uint64_t copiesChosen = 0;
};
FileCount CountLabels(const BatchJob& job, std::uint64_t& version) {
  labelfile::OpenLabelFile(job.fileName);
  version = LabelFileVersion();
  FileCount count;
  while (!labelfile::AtEndOfLabelFile()) {
    if (!labelfile::PassNextLabel()) continue;
    ++count.labels;
    if (job.labels.Contains(count.labels)) count.copiesChosen += labelfile::LabelCopies(job.copies);
  }
  labelfile::CloseLabelFile();
  return count;
}

// The second reading: the chosen labels, each with its copies, up to the last one chosen.
// The file must be the one counted, as it was: another file, one that changed since, or
// one that has lost labels ends the run as Changed.
BatchOutcome PrintChosen(const BatchJob& job, std::uint64_t counted, BufferedPrinter& out,
                         BatchProgress& progress, BatchObserver* observer) {
  std::uint32_t last = job.labels.LastOf(progress.labelsInFile);
  labelfile::OpenLabelFile(job.fileName);
  if (LabelFileVersion() != counted) return BatchOutcome::Changed;
  for (std::uint32_t number = 1; number <= last; ++number) {
    if (!job.labels.Contains(number)) {
      if (!labelfile::PassNextLabel()) return BatchOutcome::Changed;
      continue;
    }
    if (!StepToNextLabel()) return BatchOutcome::Changed;
    progress.label = number;
    progress.copiesOfLabel = 0;
    std::uint16_t copies = labelfile::LabelCopies(job.copies);
    for (std::uint16_t copy = 0; copy < copies; ++copy) {
      progress.bytesSent = out.Sent();
      if (observer != nullptr && !observer->Continue(progress)) return BatchOutcome::Stopped;
      out.CopyBegins();
      SendCopy(out, pc::PrinterTableAfterReset(job.port));
      ++progress.copiesOfLabel;
      ++progress.copiesDone;
    }
    ++progress.labelsDone;
  }
  return LabelFileVersion() == counted ? BatchOutcome::Printed : BatchOutcome::Changed;
}

}  // namespace

bool StepToNextLabel() {
  std::uint16_t before = labelfile::labelNumber;
  labelfile::ReadNextLabel();
  // A label found always moves the number on by one (also where it wraps past 65535).
  return labelfile::labelNumber != before;
}

BatchResult RunBatch(const BatchJob& job, pc::PrinterDevice& printer, BatchObserver* observer) {
  labelfile::SetLabelReadHook(nullptr);
  BatchResult result;
  BatchProgress& progress = result.progress;
  std::uint64_t counted = 0;
  FileCount count = CountLabels(job, counted);
  progress.labelsInFile = count.labels;
  if (job.labels.HighestNamed() > progress.labelsInFile || progress.labelsInFile == 0) {
    result.outcome = BatchOutcome::PastTheEnd;
    return result;
  }
  progress.labelsChosen = job.labels.CountOf(progress.labelsInFile);
  progress.copiesChosen = count.copiesChosen;
  if (!Ready(printer)) {
    result.outcome = BatchOutcome::NotReady;
    return result;
  }
  if (observer != nullptr) observer->Starting(progress);
  BufferedPrinter out(printer);
  result.outcome = PrintChosen(job, counted, out, progress, observer);
  out.Finish();
  labelfile::CloseLabelFile();
  // Stopped before a copy of this label: it is the one to go on with.
  if (result.outcome == BatchOutcome::Stopped) result.nextLabel = progress.label;
  return result;
}

}  // namespace app
