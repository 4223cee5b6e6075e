// The fatal reports.
#include "reports/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/runtime.h"
#include "screen/area_fixture.h"

namespace {

using namespace reports;
using namespace areatest;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ReportTest : public AreasTest {};

// The title box in rows 1 to 3 and something everywhere else.
void PrepareReportScreen() {
  // The fill must come first, since the loop then overwrites row 1. It writes only the even
  // offsets, which hold the characters, so the attributes stay 0x07.
  FillScreen('#', 0x07);
  for (int c = 1; c <= 80; ++c) {
    pc::WriteByte(0xB800, static_cast<std::uint16_t>((c - 1) * 2), 'T');
  }
}


// Checks all 25 rows: the top three must keep what `PrepareReportScreen` put there, and everything
// below must be blank except the report in rows 7 and 8. Pass an empty `row8` for a report of one
// line.
void ExpectReportScreen(const std::string& row7, const std::string& row8) {
  EXPECT_EQ(RowText(1), std::string(80, 'T'));
  EXPECT_EQ(RowText(2), std::string(80, '#'));
  EXPECT_EQ(RowText(3), std::string(80, '#'));
  for (int row : {4, 5, 6}) EXPECT_EQ(Trimmed(row), "") << "row " << row;
  EXPECT_EQ(Trimmed(7), row7);
  EXPECT_EQ(Trimmed(8), row8);
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(Trimmed(row), "") << "row " << row;
}

TEST_F(ReportTest, FileNotFoundReport) {
  PrepareReportScreen();
  // The bell count is a running total, so the tests compare it with the value taken just before
  // the report.
  std::uint64_t bells = pc::BellCount();
  int code = HaltCode([] { ReportFileNotFound("C:\\LABELS\\MISSING.LBL"); });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  ExpectReportScreen("C:\\LABELS\\MISSING.LBL not found in current drive/directory/path", "");
  EXPECT_EQ(ShownCursor(), std::make_pair(1, 8));  // the line end follows the report
}

TEST_F(ReportTest, FileNotFoundReportCutsTheNameTo79Characters) {
  PrepareReportScreen();
  // Static, so that the lambda below can use the name without a capture.
  static const std::string name(100, 'N');
  int code = HaltCode([] { ReportFileNotFound(pc::String(std::string_view(name))); });
  EXPECT_EQ(code, 2);
  // The cut name fills columns 1 to 79 and the space after it takes column 80, so the rest of the
  // message wraps and starts in column 1 of row 8.
  EXPECT_EQ(RowText(7, 1, 80), std::string(79, 'N') + " ");
  EXPECT_EQ(Trimmed(8), "not found in current drive/directory/path");
}

TEST_F(ReportTest, SelectionFailureReport) {
  PrepareReportScreen();
  std::uint64_t bells = pc::BellCount();
  int code = HaltCode([] { ReportSelectionFailure("No file selected"); });
  EXPECT_EQ(code, 27);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  ExpectReportScreen("No file selected", "");
}

TEST_F(ReportTest, CommandErrorReport) {
  PrepareReportScreen();
  std::uint64_t bells = pc::BellCount();
  // The first argument comes back as the exit code. The file and the quoted command share row 7,
  // and the message goes below them.
  int code = HaltCode([] { ReportCommandError(3, "Range is 1 through 15", "C:\\WORK\\STIKR.LBL", "@L20"); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(pc::BellCount(), bells + 1);
  ExpectReportScreen("C:\\WORK\\STIKR.LBL - ERROR in cmd \"@L20\"", "Range is 1 through 15");
}

TEST_F(ReportTest, CommandErrorReportShowsTheLineAsWritten) {
  PrepareReportScreen();
  // The command ends in a space. The closing quote stands after it, so `Trimmed` cannot hide its
  // loss.
  int code = HaltCode([] { ReportCommandError(5, "Missing parameters", "C:\\A.LBL", "@@ l "); });
  EXPECT_EQ(code, 5);
  ExpectReportScreen("C:\\A.LBL - ERROR in cmd \"@@ l \"", "Missing parameters");
}

TEST_F(ReportTest, CommandErrorReportWithALongLineWraps) {
  PrepareReportScreen();
  // The 25 characters before the command, its 160 and the closing quote make 186: two full rows of
  // 80 and 26 characters in row 9. The message therefore moves down to row 10.
  static const std::string line = "@A" + std::string(158, 'X');
  int code = HaltCode([] { ReportCommandError(4, "Legal @cmds are A, L, M, S", "C:\\A.LBL", pc::String(std::string_view(line))); });
  EXPECT_EQ(code, 4);
  std::string all = "C:\\A.LBL - ERROR in cmd \"" + line + "\"";
  EXPECT_EQ(RowText(7), all.substr(0, 80));
  EXPECT_EQ(RowText(8), all.substr(80, 80));
  EXPECT_EQ(Trimmed(9), all.substr(160));
  EXPECT_EQ(Trimmed(10), "Legal @cmds are A, L, M, S");
}

}  // namespace
