// `stikr --render`: a captured print run drawn, lines past the edge and unknown codes
// marked on the drawing and named on stderr, the output beside the input, bad requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "preview/drawing.h"
#include "preview/report.h"
#include "preview/escp.h"
#include "preview/preview_fixture.h"
#include "preview/stock.h"

namespace {

using previewtest::EdgeX;
using previewtest::Png;
using previewtest::RedPixels;
using previewtest::Ran;
using previewtest::RunStikr;

const std::string kTooLong = "Ann Example of a quite long name, street";  // 40 characters: 4 in at D

TEST(Render, ALineTooLongIsMarkedAndReportedWithItsLabelAndLine) {
  stikrtest::TempDir dir;
  std::string file = "@L 4\r\n@S 1\r\n\r\nShort\r\nlabel\r\n\r\nOne\r\n-\r\n" + kTooLong + "\r\n\r\n@A DDE\r\nx\r\ny\r\n" +
                     kTooLong + "\r\n";
  previewtest::WriteAll(dir / "long.prn", previewtest::PrintedInteractively(file, 3));
  struct Case {
    double width;
    std::string err;
  };
  // At 3.5 inches only label 2 runs over, and at 2 inches label 3 does too. At 4 inches the text
  // ends exactly on the edge, which counts as fitting.
  for (const Case& c :
       {Case{3.5, "stikr: label 2, line 3 runs past the label's right edge: 4.00 in of 3.50 in\n"},
        Case{2.0, "stikr: label 2, line 3 runs past the label's right edge: 4.00 in of 2.00 in\n"
                  "stikr: label 3, line 3 runs past the label's right edge: 3.33 in of 2.00 in\n"},
        Case{4.0, ""}}) {
    std::string width = std::to_string(c.width);
    Ran ran = RunStikr({"--render", "--width", width, "--output", dir / "long.png", dir / "long.prn"}, dir.Path());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.err, c.err) << width;
    Png png = previewtest::ReadPng(dir / "long.png");
    int edge = EdgeX(c.width);
    // The label's width and a gutter on each side, at 2 pixels a point; the 0.5 rounds to the
    // nearest pixel.
    EXPECT_EQ(png.width, static_cast<int>((c.width * 72 + 2 * preview::kGutterPoints) * 2 + 0.5));
    int tooLongLine = 5 + 2;  // label 2, line 3
    if (c.err.empty()) {
      EXPECT_EQ(RedPixels(png, tooLongLine, 0, png.width), 0);
      continue;
    }
    EXPECT_GT(RedPixels(png, tooLongLine, edge - 2, edge + 2), 10) << "the bar at the edge";
    EXPECT_GT(RedPixels(png, tooLongLine, edge + 2, png.width), 10) << "the part past the edge in red";
    EXPECT_EQ(RedPixels(png, tooLongLine, 0, edge - 2), 0) << "the part on the label in ink";
    for (int line : {0, 1, 5, 6}) EXPECT_EQ(RedPixels(png, line, 0, png.width), 0) << line;
  }
}

TEST(Render, UnknownCodesAreDrawnAndReportedNotDropped) {
  stikrtest::TempDir dir;
  // The positions in the report count bytes from 0: the two codes and the margin command take 7
  // bytes and "Ann" 3, so the tab is byte 10, and the second unknown code starts at byte 20. The
  // margin of 1 set for the first line is undone by the reset that opens the second.
  std::string stream = "\x1B@\x1Bl\x01\x1BP" "Ann\tSmith\r\n" "\x1B@\x1B!0Bob\r\n\n\r";
  previewtest::WriteAll(dir / "odd.prn", stream);
  Ran ran = RunStikr({"--render", "--output", dir / "odd.png", dir / "odd.prn"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.err,
            "stikr: label 1, line 1: printer code not known, drawn as a mark: 09 (byte 10)\n"
            "stikr: label 1, line 2: printer code not known, drawn as a mark: 1B 21 (byte 20)\n");
  Png png = previewtest::ReadPng(dir / "odd.png");
  int px = static_cast<int>(preview::kPngPixelsPerPoint);
  auto xOf = [&](double points) { return static_cast<int>((preview::kGutterPoints + points) * px); };
  // Each mark takes the place of a character. On the first line that is the fourth cell after a
  // margin of 7.2 points, from 28.8 to 36 points; on the second it is the first cell, from 0 to
  // 7.2.
  EXPECT_GT(RedPixels(png, 0, xOf(7.2 + 3 * 7.2), xOf(7.2 + 4 * 7.2)), 20) << "after Ann";
  EXPECT_GT(RedPixels(png, 1, xOf(0), xOf(7.2)), 20) << "before Bob";
  EXPECT_EQ(RedPixels(png, 2, 0, png.width), 0);
}

// The bundled example as `make run` prints it, label after label: the labels are found in
// the stream with their pitch, "-" lines and a taller label included.
TEST(Render, TheExampleAsPrintedInteractively) {
  stikrtest::TempDir dir;
  std::string bytes = previewtest::PrintedInteractively(previewtest::ReadAll(previewtest::SourceDir() + "/examples/Stikr.LBL"), 5);
  // The stream is first interpreted inside the test, to look at the labels found and at the marks,
  // and then drawn by the built program from the same bytes.
  preview::PageModel model = preview::Interpret(bytes);
  std::vector<preview::LabelOutline> labels = preview::InferLabels(model);
  std::vector<int> pitches;
  for (const auto& l : labels) pitches.push_back(l.lines);
  // Lines from the top of one label to the top of the next, skipped ones included. The extra
  // parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(pitches, (std::vector<int>{8, 8, 8, 10, 8}));
  EXPECT_TRUE(model.marks.empty());
  previewtest::WriteAll(dir / "lpt1.prn", bytes);
  Ran ran = RunStikr({"--render", dir / "lpt1.prn"}, dir.Path());
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.out, "Drew 5 label(s) in " + (dir / "lpt1.pdf") + "\n");
  previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "lpt1.pdf");
  const previewtest::PdfWord* parcel = pdf.Find("PARCEL");
  ASSERT_NE(parcel, nullptr);
  // Taking off the gutter gives the distance from the label's left edge: 5 characters of 7.2
  // points are 36, and Eve's margin of 20 is 144. The tolerance is half a character, so it is 7.2
  // for the width of the six letters at 14.4.
  EXPECT_NEAR(parcel->xMin - preview::kGutterPoints, 36, 3.6) << "margin 5";
  EXPECT_NEAR(parcel->xMax - parcel->xMin, 6 * 14.4, 7.2) << "Huge";
  const previewtest::PdfWord* eve = pdf.Find("Eve");
  ASSERT_NE(eve, nullptr);
  EXPECT_NEAR(eve->xMin - preview::kGutterPoints, 144, 3.6) << "margin 20";
}

TEST(Render, RequestsThatCannotBeCarriedOut) {
  stikrtest::TempDir dir;
  previewtest::WriteAll(dir / "run.prn", "x\r\n");
  // This is the name a drawing of run.prn gets by default. The marker text would be replaced if a
  // request that should be refused were drawn after all.
  previewtest::WriteAll(dir / "run.pdf", "keep");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  // Here stderr must match as a whole, so a second message would fail the case as well. The upper
  // limit of --pitch is the longest stock, 15 lines and 99 skipped, which makes 115 the first
  // number refused. After "--" the words "--width" and "2" are file names, so that request has
  // three files instead of one.
  for (const Case& c : std::vector<Case>{
           {{"--render"}, 1, "stikr: --render needs one file, of a captured print run\n"},
           {{"--render", dir / "none.prn"}, 2, "stikr: cannot read " + (dir / "none.prn") + ": No such file or directory\n"},
           {{"--render", "--width"}, 1, "stikr: --width needs a value (see 'stikr --help')\n"},
           {{"--render", "--width", "0", dir / "run.prn"}, 1, "stikr: --width needs inches as a plain decimal above 0, at most 15, not '0'\n"},
           {{"--render", "--width", "3in", dir / "run.prn"}, 1, "stikr: --width needs inches as a plain decimal above 0, at most 15, not '3in'\n"},
           {{"--render", "--width=15.5", dir / "run.prn"}, 1, "stikr: --width needs inches as a plain decimal above 0, at most 15, not '15.5'\n"},
           {{"--render", "--pitch", "115", dir / "run.prn"}, 1, "stikr: --pitch needs a number of lines from 1 to 114, not '115'\n"},
           {{"--render", "--pitch", "0", dir / "run.prn"}, 1, "stikr: --pitch needs a number of lines from 1 to 114, not '0'\n"},
           {{"--render", "--copies", "2", dir / "run.prn"}, 1, "stikr: --copies goes with --print\n"},
           {{"--render", "--labels", "2", dir / "run.prn"}, 1, "stikr: --labels goes with --print or --preview\n"},
           {{"--print", "--pitch", "2", dir / "run.prn"}, 1, "stikr: --pitch goes with --render\n"},
           {{"--render", "--preview", dir / "run.prn"}, 1, "stikr: --render and --preview cannot be given together\n"},
           {{"--render", "--output", "-", dir / "run.prn"}, 1, "stikr: --render writes a file: name it with --output\n"},
           {{"--render", dir / "run.prn", dir / "run.prn"}, 1, "stikr: --render needs one file, of a captured print run\n"},
           {{"--render", dir / "run.prn", "--", "--width", "2"}, 1, "stikr: --render needs one file, of a captured print run\n"},
           {{"--render", "--output", dir / "run.prn", dir / "run.prn"}, 1,
            "stikr: the drawing would overwrite " + (dir / "run.prn") + ": name another file with --output\n"},
           {{"--render", "--output", dir / "no/dir/x.pdf", dir / "run.prn"}, 101,
            "stikr: cannot write " + (dir / "no/dir/x.pdf") + ": No such file or directory\n"},
       }) {
    Ran ran = RunStikr(c.args, dir.Path());
    EXPECT_EQ(ran.exitCode, c.exitCode) << c.err;
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.out, "");
  }
  EXPECT_EQ(previewtest::ReadAll(dir / "run.pdf"), "keep") << "nothing was drawn";
}

TEST(Render, OutputBesideTheInputWithItsExtensionChanged) {
  struct Case {
    std::string input, output;
  };
  // Only an extension of the last part of the path is replaced: the dot in "dir.x" belongs to a
  // directory, and a name that merely begins with a dot has no extension, so both get ".pdf"
  // added.
  for (const Case& c : {Case{"lpt1.prn", "lpt1.pdf"}, Case{"dir.x/run", "dir.x/run.pdf"}, Case{"a/b.c.prn", "a/b.c.pdf"},
                        Case{".hidden", ".hidden.pdf"}, Case{"x/.prn", "x/.prn.pdf"}}) {
    EXPECT_EQ(preview::BesideAsPdf(c.input), c.output);
  }
  stikrtest::TempDir dir;
  previewtest::WriteAll(dir / "cap.PRN", "\x1B@Hello\r\n\n\r");
  Ran ran = RunStikr({"--render", "--output", dir / "cap.PNG", dir / "cap.PRN"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  // A PNG file starts with one byte that is not a letter, followed by "PNG", hence the offset of
  // 1.
  EXPECT_EQ(previewtest::ReadAll(dir / "cap.PNG").substr(1, 3), "PNG") << "a PNG by its name, in any case";
  ran = RunStikr({"--render", dir / "cap.PRN"}, dir.Path());
  EXPECT_EQ(previewtest::ReadAll(dir / "cap.pdf").substr(0, 5), "%PDF-");
}

// The page sizes of a PDF, in points, as pdfinfo gives them.
std::vector<std::pair<double, double>> PageSizes(const std::string& pdf, const std::string& dir) {
  // Given a page range, pdfinfo prints a size for each page; the upper bound just has to exceed
  // any page count used here.
  Ran ran = previewtest::RunProcess({"pdfinfo", "-f", "1", "-l", "100000", pdf}, dir);
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  std::vector<std::pair<double, double>> sizes;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) {
    double w = 0, h = 0;
    int page = 0;
    // A space in the format matches any run of blanks, so pdfinfo's padding does not matter. Lines
    // such as the page count or the rotation fill fewer than three values and are passed over.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3) sizes.emplace_back(w, h);
  }
  return sizes;
}

// A stream with no blank lines between its printed ones, or with nothing but line feeds:
// no label is longer than the longest stock (15 lines and 99 skipped), no page taller than
// such a label or 11 inches.
TEST(Render, NoLabelOrPageIsLongerThanTheLongestStock) {
  stikrtest::TempDir dir;
  std::string feeds;
  for (int i = 0; i < 2000; ++i) feeds += "\x0C\r\n";
  previewtest::WriteAll(dir / "ff.prn", feeds);
  previewtest::WriteAll(dir / "lf.prn", std::string(10000, '\n'));
  struct Case {
    std::string input;
    int labels;
  };
  // Adding 113 before dividing by 114 rounds up: 2000 lines make 17 full labels and a rest, so 18,
  // and 10000 lines make 88. The names need a stem of two letters, since substr(0, 2) builds the
  // PDF's name from them.
  for (const Case& c : {Case{"ff.prn", (2000 + 113) / 114}, Case{"lf.prn", (10000 + 113) / 114}}) {
    Ran ran = RunStikr({"--render", c.input}, dir.Path());
    // The cut keeps a failure readable however much the run reported.
    ASSERT_EQ(ran.exitCode, 0) << ran.err.substr(0, 500);
    EXPECT_EQ(ran.out, "Drew " + std::to_string(c.labels) + " label(s) in " + c.input.substr(0, 2) + ".pdf\n");
    std::vector<std::pair<double, double>> sizes = PageSizes(c.input.substr(0, 2) + ".pdf", dir.Path());
    EXPECT_EQ(sizes.size(), static_cast<std::size_t>(c.labels)) << "a label of 114 lines is a page of its own";
    // 114 lines of 12 points are 1368 points, more than the 792 of an 11-inch page, so the tall
    // label sets the bound.
    for (const auto& [w, h] : sizes) EXPECT_LE(h, 114 * 12 + 2 * preview::kGutterPoints) << c.input;
  }
}

}  // namespace
