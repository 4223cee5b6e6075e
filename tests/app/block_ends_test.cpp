// A label file read where the read buffer's loads end: every kind of line (a command, a
// comment, a separator, a printable line, a line skipped past the label's height) ends at
// every place around the end of a load, in each form of line end. The print run without the
// screen and the label view must read the labels exactly as from a file in which no load ends
// near them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch.h"
#include "support/harness.h"

namespace {

using namespace stikrtest;

// The bytes of the reader's loads: each holds 4096, and a refill puts the next bytes over the
// ones just read.
constexpr std::size_t kLoad = 4096;
constexpr std::size_t kLoadEnds[] = {kLoad, 2 * kLoad, 16 * kLoad};

// The lines after the first label; `at` is the line whose end falls at the place tried. The
// last block is one long line of `tail` characters: it fills the next load, so that a line
// looked at again after the refill shows up as a line of another kind.
struct Context {
  const char* kind;
  std::vector<std::string> lines;
  std::size_t at;
  char tail;
};

const Context kContexts[] = {
    {"a command", {"@S3", "", "second", "-", "", "third"}, 0, '.'},
    {"a comment", {".note", "second", "", "third"}, 0, 'x'},
    {"a separator", {"second", "", "", "third"}, 1, '.'},
    {"a printable line", {"second", "two", "", "third"}, 0, '.'},
    // Were the skipped command carried out, the run would end with its report.
    {"a line past the height", {"@L1", "second", "@Q", "", "third"}, 2, '.'},
};

const char* const kLineEnds[] = {"\r\n", "\r", "\n"};

// The file: a first label of `filler` characters, then the context. `filler` is chosen so
// that the end of the context's line `at` begins at `place`, or 0 where it cannot.
std::string FileOf(const Context& c, const std::string& end, std::size_t filler) {
  std::string file = std::string(filler, 'F') + end + end;
  for (const std::string& line : c.lines) file += line + end;
  return file + end + std::string(2 * kLoad, c.tail) + end;
}

std::size_t FillerFor(const Context& c, const std::string& end, std::size_t place) {
  std::size_t before = 2 * end.size();
  for (std::size_t i = 0; i < c.at; ++i) before += c.lines[i].size() + end.size();
  before += c.lines[c.at].size();
  return place > before + 160 ? place - before : 0;
}

// A printer that is always ready and keeps what it gets.
class KeptBytes final : public pc::PrinterDevice {
 public:
  std::string bytes;
  std::uint8_t Status() override { return pc::kPrinterReady; }
  int Write(const std::uint8_t* data, std::size_t count) override {
    bytes.append(reinterpret_cast<const char*>(data), count);
    return 0;
  }
  void Tick(std::uint64_t) override {}
  void Close() override {}
};

class BlockEndsTest : public PcTest {
 protected:
  // The print run of every label, without the screen.
  std::string Batch(const std::string& file) {
    File("T.LBL", file);
    app::BatchJob job;
    job.fileName = "C:\\T.LBL";
    KeptBytes printer;
    app::BatchResult result = app::RunBatch(job, printer, nullptr);
    EXPECT_EQ(result.outcome, app::BatchOutcome::Printed);
    return printer.bytes;
  }
};

// The label view at each step to the end of the file: the header, the comment, the lines.
std::vector<std::string> Views(const std::string& file, int labels) {
  ProgramRun run;
  run.File("T.LBL", file).Args({"T.LBL"});
  for (int i = 1; i < labels; ++i) run.Keys({Space});
  run.Keys({Esc, Key('y')});
  RunResult r = run.Run();
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  std::vector<std::string> rows;
  for (const Screen& s : r.screens) {
    for (int row = 5; row <= 22; ++row) rows.push_back(s.Trimmed(row));
  }
  return rows;
}

TEST_F(BlockEndsTest, EveryKindOfLineEndingAtEveryPlaceAroundALoadsEndReadsAlike) {
  for (const Context& c : kContexts) {
    for (const std::string end : kLineEnds) {
      // Far from any load's end: the first label's line is cut at 160 characters anyway.
      std::string reference = FileOf(c, end, 200);
      std::string printed = Batch(reference);
      std::vector<std::string> views = Views(reference, 3);
      ASSERT_EQ(views.size(), 4u * 18);  // the three labels and the quit question
      // The second view: row 6 the comment, row 8 the label's first line.
      ASSERT_EQ(views[18 + 1], c.lines[0] == ".note" ? ".note" : "") << c.kind;
      ASSERT_EQ(views[18 + 3], "second") << c.kind;
      for (std::size_t loadEnd : kLoadEnds) {
        for (std::size_t place = loadEnd - 8; place < loadEnd + 8; ++place) {
          std::size_t filler = FillerFor(c, end, place);
          if (filler == 0) continue;
          SCOPED_TRACE(std::string(c.kind) + ", line end " + std::to_string(end.size()) + " byte(s) " +
                       (end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF") + ", ending at " + std::to_string(place));
          std::string file = FileOf(c, end, filler);
          EXPECT_EQ(Batch(file), printed);
          EXPECT_EQ(Views(file, 3), views);
        }
      }
    }
  }
}

}  // namespace
