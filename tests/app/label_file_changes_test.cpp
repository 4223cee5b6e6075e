// A print run without the screen reads the label file twice: once to count the labels and
// carry out its commands, once to print. A file that is not the same on the second reading
// (fewer labels, another file under the name, a change in place) ends the run as Changed,
// with what was sent counted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/batch.h"
#include "support/harness.h"

namespace {

using namespace stikrtest;

std::string Labels(int count, const std::string& prefix = "Label ") {
  std::string file;
  for (int i = 1; i <= count; ++i) file += prefix + std::to_string(i) + "\r\nStreet\r\n\r\n";
  return file;
}

// A printer that is always ready and keeps nothing.
class NoPrinter final : public pc::PrinterDevice {
 public:
  std::uint8_t Status() override { return pc::kPrinterReady; }
  int Write(const std::uint8_t*, std::size_t) override { return 0; }
  void Tick(std::uint64_t) override {}
  void Close() override {}
};

// Does something to the file once the first reading is over, or before a given label.
class Meddler final : public app::BatchObserver {
 public:
  std::function<void()> atStart;
  std::uint32_t beforeLabel = 0;
  std::function<void()> atLabel;
  void Starting(const app::BatchProgress&) override {
    if (atStart) atStart();
  }
  bool Continue(const app::BatchProgress& p) override {
    if (atLabel && p.label == beforeLabel && p.copiesOfLabel == 0) std::exchange(atLabel, nullptr)();
    return true;
  }
};

class LabelFileChangesTest : public PcTest {
 public:
  std::string HostFile(const std::string& name) const { return DriveRoot() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(HostFile(name), std::ios::binary | std::ios::trunc) << bytes;
  }

 protected:
  app::BatchResult Run(Meddler& meddler) {
    app::BatchJob job;
    job.fileName = "C:\\T.LBL";
    NoPrinter printer;
    return app::RunBatch(job, printer, &meddler);
  }
};

// More labels than the reader holds in its buffers at once, so that a file cut short while
// it is printed is seen to end early.
constexpr int kLabels = 5000;

TEST_F(LabelFileChangesTest, ASecondReadingThatIsNotTheFirstEndsTheRunAsChanged) {
  struct Case {
    const char* what;
    std::function<void(LabelFileChangesTest&, Meddler&)> meddle;
    app::BatchOutcome outcome;
    std::uint32_t leastDone, mostDone;  // labels printed whole
  } cases[] = {
      {"the file as it was", [](LabelFileChangesTest&, Meddler&) {}, app::BatchOutcome::Printed, kLabels, kLabels},
      {"shrunk before the second reading",
       [](LabelFileChangesTest& t, Meddler& m) { m.atStart = [&t] { t.Write("T.LBL", Labels(5)); }; },
       app::BatchOutcome::Changed, 0, 0},
      {"shrunk while it is printed",
       [](LabelFileChangesTest& t, Meddler& m) {
         m.beforeLabel = 3;
         m.atLabel = [&t] { ASSERT_EQ(truncate(t.HostFile("T.LBL").c_str(), 0), 0); };
       },
       app::BatchOutcome::Changed, 2, kLabels - 1},
      {"another file of as many labels under its name",
       [](LabelFileChangesTest& t, Meddler& m) {
         m.atStart = [&t] {
           t.Write("NEW.LBL", Labels(kLabels, "Other "));
           std::filesystem::rename(t.HostFile("NEW.LBL"), t.HostFile("T.LBL"));
         };
       },
       app::BatchOutcome::Changed, 0, 0},
      {"changed in place, as many labels",
       [](LabelFileChangesTest& t, Meddler& m) {
         m.beforeLabel = kLabels - 1;
         m.atLabel = [&t] { t.Write("T.LBL", Labels(kLabels, "Other ")); };
       },
       app::BatchOutcome::Changed, kLabels, kLabels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("T.LBL", Labels(kLabels));
    Meddler meddler;
    c.meddle(*this, meddler);
    app::BatchResult result = Run(meddler);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.progress.labelsInFile, static_cast<std::uint32_t>(kLabels));
    EXPECT_GE(result.progress.labelsDone, c.leastDone);
    EXPECT_LE(result.progress.labelsDone, c.mostDone);
  }
}

}  // namespace
