#include "app/batch.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "app/printrun.h"
#include "labelfile/csvsource.h"
#include "labelfile/reader.h"
#include "pc/codepage.h"
#include "pc/host.h"
#include "pc/runtime.h"

namespace app {

namespace {

// Large writes: a run of many labels is one stream, not one write per line. A target that
// is slow to take a write gets one copy per write, so that a stop hands it nothing beyond
// the copy in progress; writes grow again, doubling, while they are taken at once.
constexpr std::size_t kWriteBytes = 64 * 1024;
constexpr std::uint64_t kSlowWriteMs = 20;

// The copies of the run, gathered and written at the end of a copy.
class BufferedPrinter final : public CopySink {
 public:
  explicit BufferedPrinter(pc::PrinterDevice& printer)
      : printer_(printer), buffer_(kWriteBytes), sheet_(printer.SheetPositions() > 0) {}

  // A label sheet is told where each copy begins, with the bytes before it in its hands;
  // as EndOfCopy.
  int CopyBegins() {
    if (!sheet_) return 0;
    int code = Drain();
    printer_.CopyBegins();
    return code;
  }

  bool Put(const std::uint8_t* bytes, std::size_t count) override {
    std::memcpy(Room(count), bytes, count);
    Taken(count);
    return true;
  }

  // The lines of a copy are built in the buffer itself, which grows for a copy that needs it.
  std::uint8_t* Room(std::size_t count) override {
    if (count > buffer_.size() - used_) buffer_.resize(used_ + std::max(count, kWriteBytes));
    return buffer_.data() + used_;
  }

  void Taken(std::size_t count) override {
    used_ += count;
    sent_ += count;
  }

  std::uint64_t Sent() const { return sent_; }
  // What the printer took of the run: the bytes written less those it says it had not
  // taken when the run ended early.
  std::uint64_t Confirmed() const { return written_ - std::min(written_, printer_.Untaken()); }

  // A copy ends: writes what is gathered once it is a write's worth. 0, kPrinterStopped or
  // kPrinterClosed; any other failure ends the program with its run-time report.
  int EndOfCopy() { return used_ >= chunk_ ? Drain() : 0; }

  // Copies gathered and not written are not sent at all.
  void Discard() { used_ = 0; }

  // The end of the job; as EndOfCopy.
  int Flush() { return Checked(printer_.Flush()); }

  // Writes what is gathered; as EndOfCopy.
  int Drain() {
    if (used_ == 0) return 0;
    std::size_t count = std::exchange(used_, 0);
    written_ += count;
    std::uint64_t start = pc::CurrentHost().MonotonicMs();
    int code = Checked(printer_.Write(buffer_.data(), count));
    bool slow = pc::CurrentHost().MonotonicMs() - start >= kSlowWriteMs;
    chunk_ = slow ? 1 : std::min(chunk_ * 2, kWriteBytes);
    return code;
  }

  static int Checked(int code) {
    if (code != 0 && code != pc::kPrinterStopped && code != pc::kPrinterClosed) pc::RunError(code);
    return code;
  }

  pc::PrinterDevice& printer_;
  std::vector<std::uint8_t> buffer_;  // used_ bytes of it to write
  std::size_t used_ = 0;
  std::size_t chunk_ = 1;  // bytes gathered before they are written
  std::uint64_t sent_ = 0;
  std::uint64_t written_ = 0;  // handed to the printer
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
// Counts the file's labels and the copies the job chose, noting the file's version read.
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

// Where each copy of the run ends in its bytes, and the progress once it is done, for the
// copies the printer may not have taken yet: a kernel holds a few megabytes at most of what
// was written, so older ones are let go.
class CopyEnds {
 public:
  // What a copy's end tells of the run: the parts of the progress that change from copy to copy.
  struct CopyEnd {
    std::uint64_t end;
    std::uint64_t copiesDone;
    std::uint32_t labelsDone;
    std::uint32_t label;
    std::uint16_t copiesOfLabel;
    bool labelDone;  // the copy was its label's last
    void Into(BatchProgress& progress) const {
      progress.copiesDone = copiesDone;
      progress.labelsDone = labelsDone;
      progress.label = label;
      progress.copiesOfLabel = copiesOfLabel;
    }
  };
  void Add(std::uint64_t end, const BatchProgress& progress, bool labelDone) {
    ends_.push_back({end, progress.copiesDone, progress.labelsDone, progress.label, progress.copiesOfLabel, labelDone});
    while (ends_.size() > 1 && ends_[1].end + kHeldAtMostBytes <= end) ends_.pop_front();
  }
  // The last copy that ends within the first `bytes`; nullptr for none.
  const CopyEnd* Within(std::uint64_t bytes) const {
    const CopyEnd* found = nullptr;
    for (const CopyEnd& e : ends_) {
      if (e.end > bytes) break;
      found = &e;
    }
    return found;
  }

 private:
  // Ends are kept for the last bytes sent that a target can still hold untaken: a write of the
  // run's and the kernel's buffers behind it (a pipe holds at most 1 MB, a socket as much as
  // its send buffer, 4 MB at most by Linux's defaults). Older ones are dropped, so a long run
  // holds no more than this many bytes' copies.
  static constexpr std::uint64_t kHeldAtMostBytes = 8ull << 20;
  std::deque<CopyEnd> ends_;
};

// How the run went beyond the progress: where the copies end, and why it ended early.
struct RunState {
  CopyEnds ends;
  int code = 0;  // 0; kPrinterStopped or kPrinterClosed when the run ended early
};

// One copy of the label in hand, counted, and written once there is a write's worth.
bool PrintCopy(const BatchJob& job, std::uint16_t copies, BufferedPrinter& out, BatchProgress& progress,
               RunState& state) {
  state.code = out.CopyBegins();
  if (state.code != 0) return false;
  SendCopy(out, pc::PrinterTableAfterReset(job.port));
  ++progress.copiesOfLabel;
  ++progress.copiesDone;
  bool labelDone = progress.copiesOfLabel == copies;
  if (labelDone) ++progress.labelsDone;
  state.ends.Add(out.Sent(), progress, labelDone);
  state.code = out.EndOfCopy();
  return state.code == 0;
}

// The second reading: the chosen labels, each with its copies, up to the last one chosen.
// The file must be the one counted, as it was: another file, one that changed since, or
// one that has lost labels ends the run as Changed.
BatchOutcome PrintChosen(const BatchJob& job, std::uint64_t counted, BufferedPrinter& out,
                         BatchProgress& progress, BatchObserver* observer, RunState& state) {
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
      if (!PrintCopy(job, copies, out, progress, state)) return BatchOutcome::Stopped;
    }
    if (copies == 0) {
      ++progress.labelsDone;  // a record of no copies is done at once
      state.ends.Add(out.Sent(), progress, true);
    }
  }
  return LabelFileVersion() == counted ? BatchOutcome::Printed : BatchOutcome::Changed;
}

// The chosen label after `label`; 0 when there is none.
std::uint32_t NextChosen(const BatchJob& job, std::uint32_t label, std::uint32_t labelsInFile) {
  std::uint32_t last = job.labels.LastOf(labelsInFile);
  for (std::uint32_t n = label + 1; n <= last; ++n) {
    if (job.labels.Contains(n)) return n;
  }
  return 0;
}

// A run that ended early counts only what the printer took; the next label is the first
// whose copies it did not all take.
void EndEarly(const BatchJob& job, const BufferedPrinter& out, const RunState& state, BatchResult& result) {
  BatchProgress handed;
  bool labelDone = false;
  if (const CopyEnds::CopyEnd* within = state.ends.Within(out.Confirmed())) {
    within->Into(handed);
    labelDone = within->labelDone;
  }
  handed.labelsInFile = result.progress.labelsInFile;
  handed.labelsChosen = result.progress.labelsChosen;
  handed.copiesChosen = result.progress.copiesChosen;
  handed.bytesSent = result.progress.bytesSent;
  if (handed.label == 0) {
    handed.label = NextChosen(job, 0, handed.labelsInFile);  // nothing taken
  } else if (labelDone) {
    handed.label = NextChosen(job, handed.label, handed.labelsInFile);
    handed.copiesOfLabel = 0;
  }
  result.outcome = state.code == pc::kPrinterClosed ? BatchOutcome::Closed : BatchOutcome::Stopped;
  result.progress = handed;
  result.nextLabel = handed.label;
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
  RunState state;
  result.outcome = PrintChosen(job, counted, out, progress, observer, state);
  // Copies not yet written when the run was stopped are not sent; a changed file keeps
  // what it sent.
  bool stopped = result.outcome == BatchOutcome::Stopped;
  if (stopped) out.Discard();
  if (!stopped) state.code = out.Drain();
  if (state.code == 0) state.code = out.Flush();
  labelfile::CloseLabelFile();
  if (stopped || state.code != 0) EndEarly(job, out, state, result);
  return result;
}

}  // namespace app
