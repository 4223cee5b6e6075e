// Printing without the screen: the chosen labels of a label file, each copy exactly what the
// print run sends with that label in hand after stepping to it, all in one job.
//
//   app::BatchJob job;
//   job.fileName = "C:\\LABELS\\ADDRESS.LBL";   // as the DOS drive names it
//   job.copies = 2;
//   app::LabelSelection::Parse("3-9", job.labels, error);
//   app::BatchResult result = app::RunBatch(job, printer, &observer);
//
// A pc::Host must be set (the drive reads the file, the clock gives the stamps). Nothing is
// drawn: the reader shows no label, and the fatal reports (a bad command, an unreadable file)
// end the program through pc::Halt before any byte has been sent.
#pragma once

#include <cstdint>

#include "app/labelselection.h"
#include "pc/dos.h"
#include "pc/shortstring.h"

namespace app {

struct BatchJob {
  pc::String fileName;
  LabelSelection labels;
  std::uint16_t copies = 1;  // of each label, 1..999
  int port = 0;              // whose table setting follows each reset (pc/codepage.h); 0 for none
};

struct BatchProgress {
  std::uint32_t labelsInFile = 0;  // counted by the first reading
  std::uint32_t labelsChosen = 0;
  std::uint64_t copiesChosen = 0;
  std::uint32_t labelsDone = 0;    // labels whose copies have all been sent
  std::uint64_t copiesDone = 0;
  std::uint32_t label = 0;         // the label being printed
  std::uint16_t copiesOfLabel = 0; // copies of it sent so far
  std::uint64_t bytesSent = 0;     // of the run so far, where the next copy begins
};

// Told how the run goes; may stop it between two copies.
class BatchObserver {
 public:
  // The file has been read through, the labels exist and the printer is ready; the first
  // byte comes next.
  virtual void Starting(const BatchProgress& progress) = 0;
  // Before each copy (progress.label is the label it is of): false stops the run there, so
  // that only whole copies are sent.
  virtual bool Continue(const BatchProgress& progress) = 0;

 protected:
  ~BatchObserver() = default;
};

enum class BatchOutcome {
  Printed,     // every copy of every chosen label
  Stopped,     // the observer stopped it
  PastTheEnd,  // the list names a label the file does not have; nothing was sent
  NotReady,    // the printer is not ready; nothing was sent
  Changed,     // the second reading found fewer labels or a changed file; what it sent stays
};

struct BatchResult {
  BatchOutcome outcome = BatchOutcome::Printed;
  BatchProgress progress;
  std::uint32_t nextLabel = 0;  // after a stop: the label whose copies were not all sent
};

// Runs the job on `printer`: its status is asked once, before the first byte; it is written
// in large pieces and flushed once at the end, so a spooler gets one job. A write that
// fails ends the program with the run-time's report (101 file, 160 device).
BatchResult RunBatch(const BatchJob& job, pc::PrinterDevice& printer, BatchObserver* observer);

// Reads the next label (shown only when the reader has a read hook); true when there was
// one before the end of the file.
bool StepToNextLabel();

}  // namespace app
