// A print run caught instead of printed: its bytes, where each copy begins, and its result;
// the drawing commands and the label sheets' preview draw from it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/batch.h"
#include "preview/stock.h"

namespace cli {

// The bytes the print run sends for a job, with where each copy begins, its label's number
// and its stock (height plus skip, as it printed). The PC host is the caller's, as for
// app::RunBatch; the printer is always ready and keeps every byte (for a short run: the
// drawing itself reads the run as it is sent).
struct CaughtRun {
  app::BatchResult result;
  std::string bytes;
  std::vector<preview::CopyStart> copies;
};
CaughtRun CatchPrintRun(const app::BatchJob& job);

// Notes where each copy begins while a job runs; the settings in force then are its label's.
class CopyNotes final : public app::BatchObserver {
 public:
  explicit CopyNotes(std::deque<preview::CopyStart>& copies) : copies_(copies) {}
  void Starting(const app::BatchProgress&) override {}
  bool Continue(const app::BatchProgress& progress) override;

 private:
  std::deque<preview::CopyStart>& copies_;
};

}  // namespace cli
