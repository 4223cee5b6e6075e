// Labels on sheets, read back from what the real program writes: the words' places in the
// PDF (pdftotext -bbox) against the makers' figures, the pages, a roll turned a quarter,
// the refusals, the lines that do not fit, and the alignment page's outlines in pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "preview/sheet_drawing.h"
#include "preview_fixture.h"
#include "support/temp_dir.h"

namespace {

using previewtest::Ran;

constexpr double kMm = 72.0 / 25.4;
constexpr double kIn = 72.0;

// A sheet as its datasheet gives it, in points.
struct Sheet {
  // Goes unchanged into the port's sheet: target, so the sheets below that use a product code also
  // test that lookup in the real program.
  const char* name;
  double pageWidth, pageHeight;
  int columns, rows;
  // Top and left place the first label's corner on the page; the pitches step from there to the
  // others.
  double labelWidth, labelHeight, top, left, columnPitch, rowPitch;
};
// Its rows touch, as the row pitch equals the label height, while its columns stand 2.54 mm apart.
// The alignment test depends on both when it counts outlines.
const Sheet kA4x21 = {"a4-3x7", 210 * kMm, 297 * kMm, 3, 7, 63.5 * kMm, 38.1 * kMm, 15.15 * kMm, 7.25 * kMm,
                      66.04 * kMm, 38.1 * kMm};
const Sheet kLetter30 = {"5160", 8.5 * kIn, 11 * kIn, 3, 10, 2.625 * kIn, 1 * kIn, 0.5 * kIn, 0.1875 * kIn,
                         2.75 * kIn, 1 * kIn};
const Sheet kA4x14 = {"L7163", 210 * kMm, 297 * kMm, 2, 7, 99.1 * kMm, 38.1 * kMm, 15.15 * kMm, 4.65 * kMm,
                      101.6 * kMm, 38.1 * kMm};

// Labels W01, W02, ... of three lines each, the margin set by @M (tenths of an inch).
std::string LabelFile(int labels, int margin) {
  // A margin of 0 writes no @M line at all, so those labels show where the text starts by default.
  std::string text = margin > 0 ? "@M" + std::to_string(margin) + "\n" : "";
  for (int i = 1; i <= labels; ++i) {
    char word[16];
    // Two digits give each label a word of its own that the PDF can be searched for; the largest
    // file here has 31 labels.
    std::snprintf(word, sizeof word, "W%02d", i);
    // The empty line at the end closes the label.
    text += std::string(word) + " Alpha\n12 Oak Road\nSpringfield\n\n";
  }
  return text;
}

// The program with the environment given, in dir.
Ran Stikr(const stikrtest::TempDir& dir, const std::vector<std::string>& environment,
          const std::vector<std::string>& args) {
  // State and configuration are kept inside the test's directory, so the user's own settings and
  // sheet positions play no part. Runs that share a directory share that state, which the preview
  // test needs. The slash binds tighter than the plus, so the path is built before it is joined to
  // the variable's name.
  std::vector<std::string> argv = {"env", "XDG_STATE_HOME=" + dir / "state", "XDG_CONFIG_HOME=" + dir / "config"};
  // The assignments have to come before the binary: env takes the first word without an equals
  // sign as the command and passes the rest to it as arguments.
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.push_back(previewtest::StikrBinary());
  argv.insert(argv.end(), args.begin(), args.end());
  // Runs in the test's directory, so tests can give plain names such as labels.lbl.
  return previewtest::RunProcess(argv, dir.Path());
}

// One run: the sheet, the position of its first label counted from 1, how many labels follow, and
// the margin in tenths of an inch as LabelFile takes it.
struct Placement {
  const Sheet* sheet;
  int start, labels, margin;
};

TEST(Sheets, EachLabelsFirstWordAtTheInsetOfItsPositionOnPagesOfTheTemplatesSize) {
  // Four of the runs go over to a second page: 5 labels from position 20 of 21, 31 labels on a
  // sheet of 30, 3 from position 29 of 30, and 2 from position 14 of 14.
  const Placement cases[] = {
      {&kA4x21, 1, 5, 0},  {&kA4x21, 20, 5, 5},  {&kLetter30, 1, 31, 0},
      {&kLetter30, 29, 3, 5}, {&kA4x14, 1, 3, 3}, {&kA4x14, 14, 2, 0},
  };
  for (const Placement& c : cases) {
    const Sheet& s = *c.sheet;
    SCOPED_TRACE(std::string(s.name) + " from position " + std::to_string(c.start));
    stikrtest::TempDir dir;
    dir.Write("labels.lbl", LabelFile(c.labels, c.margin));
    Ran ran = Stikr(dir, {"STIKR_LPT1=sheet:" + std::string(s.name) + ":" + dir / "out.pdf"},
                    {"--print", "--quiet", "--start", std::to_string(c.start), "labels.lbl"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "out.pdf");
    int positions = s.columns * s.rows;
    // Counts the positions skipped before the start as used and rounds up: from position 20 with 5
    // labels on 21 positions, (19 + 5 + 20) / 21 = 2 pages.
    int pages = (c.start - 1 + c.labels + positions - 1) / positions;
    // Stops here if the count is wrong, since the loop below indexes the sizes by page.
    ASSERT_EQ(static_cast<int>(pdf.pageWidths.size()), pages);
    for (int page = 0; page < pages; ++page) {
      EXPECT_NEAR(pdf.pageWidths[page], s.pageWidth, 0.01);
      EXPECT_NEAR(pdf.pageHeights[page], s.pageHeight, 0.01);
    }
    for (int i = 0; i < c.labels; ++i) {
      char word[16];
      std::snprintf(word, sizeof word, "W%02d", i + 1);
      const previewtest::PdfWord* w = pdf.Find(word);
      ASSERT_NE(w, nullptr) << word;
      // The slot counts from zero across all pages, the index within one. From position 20, the
      // third label has slot 19 + 2 = 21, so index 0 on page 2.
      int slot = c.start - 1 + i, index = slot % positions;
      double x = s.left + (index % s.columns) * s.columnPitch, y = s.top + (index / s.columns) * s.rowPitch;
      EXPECT_EQ(w->page, slot / positions + 1) << word;
      // The margin adds to the inset: @M5 moves the text half an inch, or 36 points, further
      // right.
      EXPECT_NEAR(w->xMin, x + preview::kSheetInset + c.margin * kIn / 10, 0.3) << word;
      // The glyphs' ascent reaches a little above the line's top.
      EXPECT_NEAR(w->yMin, y + preview::kSheetInset, 1.0) << word;
      // With the start checked above, these two show that the word also ends within its own label
      // and does not reach into a neighbour.
      EXPECT_LT(w->xMax, x + s.labelWidth) << word;
      EXPECT_LT(w->yMax, y + s.labelHeight) << word;
    }
  }
}

TEST(Sheets, ARollPrintsALabelToAPageOfItsSizeAndTurnedAQuarterTheTextRunsAlongTheLongSide) {
  struct Roll {
    const char* name;
    double pageWidth, pageHeight;
    bool turned;
  };
  for (const Roll& roll : {Roll{"roll-4x6in", 101.6 * kMm, 152.4 * kMm, false},
                           Roll{"roll-89x28mm", 28 * kMm, 89 * kMm, true}}) {
    SCOPED_TRACE(roll.name);
    stikrtest::TempDir dir;
    dir.Write("labels.lbl", LabelFile(3, 0));
    Ran ran = Stikr(dir, {"STIKR_LPT1=sheet:" + std::string(roll.name) + ":" + dir / "out.pdf"},
                    {"--print", "--quiet", "labels.lbl"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "out.pdf");
    // A roll has one position to a page, so three labels make three pages. The last one is
    // measured, which shows that the size holds beyond the first page.
    ASSERT_EQ(pdf.pageWidths.size(), 3u);
    EXPECT_NEAR(pdf.pageWidths[2], roll.pageWidth, 0.01);
    EXPECT_NEAR(pdf.pageHeights[2], roll.pageHeight, 0.01);
    // A long word, so the shape of its box tells which way the text runs.
    const previewtest::PdfWord* w = pdf.Find("Springfield");
    ASSERT_NE(w, nullptr);
    // Both are measured on the page, not along the text: across is the box's width and along its
    // height.
    double across = w->xMax - w->xMin, along = w->yMax - w->yMin;
    if (roll.turned) {
      EXPECT_GT(along, 3 * across) << "the word runs down the narrow page";
      // Its first line lies along the page's right edge, where the label's top edge is.
      const previewtest::PdfWord* first = pdf.Find("W01");
      ASSERT_NE(first, nullptr);
      EXPECT_NEAR(first->xMax, roll.pageWidth - preview::kSheetInset, 1.0);
      // The tolerances change sides with the turn. The text now starts at the top of the page, so
      // the exact 0.3 applies down the page, and the looser 1.0, which allows for the ascent,
      // applies across it.
      EXPECT_NEAR(first->yMin, preview::kSheetInset, 0.3);
    } else {
      EXPECT_GT(across, 3 * along);
    }
  }
}

TEST(Sheets, WhatCannotWorkIsRefusedWithItsMessageAndCodeAndNothingIsWritten) {
  struct Refusal {
    const char* what;
    std::string target;   // "OUT" is the PDF in the test's directory
    std::string config;   // the configuration file, or empty
    std::vector<std::string> environment;
    std::vector<std::string> args;
    // The cases expect 78 for a target, template or offset that cannot be used, 1 for a bad
    // --start, and 8 for a destination that cannot be written.
    int code;
    const char* message;
  };
  // Labels of 70 mm on a pitch of 66 overlap by 4 mm. They still end at 5 + 2 x 66 + 70 = 207 mm,
  // inside the 210 mm page, so overlapping is the only reason to refuse them.
  const std::string kOverlap = "SHEET_tight=page=a4 grid=3x7 label=70x38.1mm top=15mm left=5mm pitch=66x38.1mm\n";
  // The reverse: the labels do not overlap, but the third column ends at 15 + 2 x 66.04 + 63.5 =
  // 210.58 mm, just off the page.
  const std::string kWide = "SHEET_wide=page=a4 grid=3x7 label=63.5x38.1mm top=15mm left=15mm pitch=66.04x38.1mm\n";
  const Refusal cases[] = {
      {"no such template", "sheet:a4-9x9:OUT", "", {}, {}, 78, "the template 'a4-9x9' is not known"},
      {"not a sheet target", "sheet:a4-3x7", "", {}, {}, 78, "is not sheet:TEMPLATE:DESTINATION"},
      {"labels that overlap", "sheet:tight:OUT", kOverlap, {}, {}, 78, "template tight is refused: its labels overlap"},
      {"labels off the page", "sheet:wide:OUT", kWide, {}, {}, 78, "template wide is refused: its labels do not fit"},
      {"a field it does not have", "sheet:odd:OUT", "SHEET_odd=page=a4 colour=red\n", {}, {}, 78,
       "'colour=red' is not one of its fields"},
      {"an offset without units", "sheet:a4-3x7:OUT", "", {"STIKR_LPT1_OFFSET=1.5,2"}, {}, 78,
       "the offset '1.5,2' is not X,Y in mm or in"},
      {"an offset of one number", "sheet:a4-3x7:OUT", "LPT1_OFFSET=2mm\n", {}, {}, 78, "the offset '2mm'"},
      {"a start past the sheet", "sheet:a4-3x7:OUT", "", {}, {"--start", "22"}, 1,
       "--start 22 is past the sheet, which has 21 positions"},
      {"a file that cannot be written", "sheet:a4-3x7:/nonexistent/dir/out.pdf", "", {}, {}, 8,
       "LPT1: cannot write /nonexistent/dir/out.pdf"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    stikrtest::TempDir dir;
    dir.Write("labels.lbl", LabelFile(2, 0));
    if (!c.config.empty()) dir.Write("config/stikr/stikr.conf", c.config);
    std::string target = c.target;
    // Only the three letters OUT are replaced; the colon before them stays. The table cannot hold
    // the real path, because the directory is created anew for each case.
    if (target.ends_with(":OUT")) target = target.substr(0, target.size() - 3) + dir / "out.pdf";
    std::vector<std::string> environment = c.environment;
    environment.push_back("STIKR_LPT1=" + target);
    std::vector<std::string> args = {"--print"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("labels.lbl");
    Ran ran = Stikr(dir, environment, args);
    EXPECT_EQ(ran.exitCode, c.code) << ran.err;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    // A refused run must leave no PDF behind, not even an empty one.
    EXPECT_FALSE(dir.Exists("out.pdf"));
  }
}

TEST(Sheets, ALineTooLongIsNamedAndCutAtTheEdgeUnlessFitShrinksTheLabel) {
  std::string label = "Short\nA line far too long for a label of two and a half inches wide\n\n";
  // The same label is printed both ways: without fit the program reports the long line and still
  // exits with 0, and with fit it has nothing to report.
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit ? "fit" : "as printed");
    stikrtest::TempDir dir;
    dir.Write("labels.lbl", label);
    std::string target = std::string("sheet:5160") + (fit ? ",fit" : "") + ":" + dir / "out.pdf";
    Ran ran = Stikr(dir, {"STIKR_LPT1=" + target}, {"--print", "--quiet", "labels.lbl"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    bool named = ran.err.find("sheet 1, position 1, line 2 runs past the label's right edge by ") != std::string::npos;
    EXPECT_EQ(named, !fit) << ran.err;
    previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "out.pdf");
    const previewtest::PdfWord* last = pdf.Find("wide");
    const previewtest::PdfWord* first = pdf.Find("Short");
    ASSERT_NE(first, nullptr);
    // The right edge of the first label in points: 2.8125 inches, or 202.5.
    double right = 0.1875 * kIn + 2.625 * kIn;
    if (fit) {
      ASSERT_NE(last, nullptr);
      // The shrunk line has to keep the inset on the right as well, with half a point of slack,
      // and not merely stay inside the label.
      EXPECT_LE(last->xMax, right - preview::kSheetInset + 0.5);
      // The word measured is on the short line, which would fit at full size. That it is small too
      // shows that one scale applies to the whole label.
      EXPECT_LT(first->yMax - first->yMin, 10) << "the whole label is smaller";
    } else {
      // Cut at the label's edge: the words past it are not on the page as text drawn there.
      EXPECT_TRUE(last == nullptr || last->xMin > right) << last->xMin;
    }
  }
}

TEST(Sheets, TheAlignmentPagesOutlinesLieOnTheTemplatesGeometryWithinTwoTenthsOfAMillimetre) {
  stikrtest::TempDir dir;
  // No port is set up here: with --output the alignment page goes to the named file.
  Ran ran = Stikr(dir, {}, {"--sheet-test", "a4-3x7", "--output", dir / "align.pdf"});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::PdfText words = previewtest::ReadPdfWords(dir / "align.pdf");
  // The first and last position numbers must be on the page, along with the other words it prints.
  for (const char* text : {"1", "21", "10", "mm", "in", "offset"}) EXPECT_NE(words.Find(text), nullptr) << text;
  // Ten pixels a millimetre.
  Ran drawn = previewtest::RunProcess({"pdftoppm", "-r", "254", "-png", "-singlefile", "align.pdf", "align"},
                                      dir.Path());
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  previewtest::Png png = previewtest::ReadPng(dir / "align.png");
  // At ten pixels a millimetre, the page of 210 mm is 2100 pixels wide, give or take one for
  // rounding. The distances below rely on this scale.
  ASSERT_NEAR(png.width, 2100, 1);
  // Tests the lowest byte of the pixel alone; below 200 counts as dark, so the grey rim of a
  // smoothed line can belong to it.
  auto dark = [&](int x, int y) { return (png.At(x, y) & 0xFF) < 200; };
  // The middles of the dark runs along a line, in mm.
  auto edges = [&](bool across, int at) {
    std::vector<double> found;
    int length = across ? png.width : png.height;
    // The header has no step because both paths advance i: a light pixel moves it by one, a dark
    // one to the end of its run.
    for (int i = 0; i < length;) {
      if (!(across ? dark(i, at) : dark(at, i))) {
        ++i;
        continue;
      }
      int from = i;
      while (i < length && (across ? dark(i, at) : dark(at, i))) ++i;
      // From is the first dark pixel and i the first light one after it. A run over pixels 100 to
      // 102 gives (100 + 103) / 2 = 101.5, or 10.15 mm.
      found.push_back((from + i) / 2.0 / 10);
    }
    return found;
  };
  const Sheet& s = kA4x21;
  auto mm = [](double points) { return points / kMm; };
  // Scans across the page a quarter of the way down the first row of labels, at 24.675 mm, so
  // pixel row 246. Whatever is dark on this line counts as an edge, so a page that printed
  // anything else there would fail the count below.
  std::vector<double> across = edges(true, static_cast<int>(mm(s.top + s.labelHeight / 4) * 10));
  // The same down the page, a quarter of the way into the first column.
  std::vector<double> down = edges(false, static_cast<int>(mm(s.left + s.labelWidth / 4) * 10));
  // Every label's two edges; where labels touch, their edges are one line.
  auto expected = [&](int count, double first, double pitch, double side) {
    std::vector<double> lines;
    for (int i = 0; i < count; ++i) {
      for (double edge : {mm(first + i * pitch), mm(first + i * pitch + side)}) {
        // Edges within half a millimetre of the last one are merged. The seven touching rows thus
        // give 8 lines, not 14, while the three columns with gaps between them give all 6.
        if (lines.empty() || edge - lines.back() > 0.5) lines.push_back(edge);
      }
    }
    return lines;
  };
  std::vector<double> columns = expected(s.columns, s.left, s.columnPitch, s.labelWidth);
  std::vector<double> rows = expected(s.rows, s.top, s.rowPitch, s.labelHeight);
  // The counts must agree before the edges are compared in pairs; otherwise the loops could read
  // past the end of the measured list.
  ASSERT_EQ(across.size(), columns.size());
  ASSERT_EQ(down.size(), rows.size());
  // Both lists run from the top left and are in millimetres, so 0.2 is two pixels of the drawing.
  for (std::size_t i = 0; i < columns.size(); ++i) EXPECT_NEAR(across[i], columns[i], 0.2) << "edge " << i;
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(down[i], rows[i], 0.2) << "edge " << i;
}

TEST(Sheets, TheOffsetMovesEverythingThePortPrintsAndTheAlignmentPageSaysIt) {
  struct Shift {
    const char* offset;
    double x, y;  // points
  };
  // A unit may follow each number or stand once after both: 0.1,0.05in is 7.2 and 3.6 points.
  // Positive values move the print right and down, and negative ones are accepted.
  for (Shift shift : {Shift{"1.5mm,-0.5mm", 1.5 * kMm, -0.5 * kMm}, Shift{"0.1,0.05in", 7.2, 3.6}}) {
    SCOPED_TRACE(shift.offset);
    stikrtest::TempDir dir;
    dir.Write("labels.lbl", LabelFile(2, 0));
    // The offset comes from the configuration file while the port's target comes from the
    // environment, so the program has to bring the two together for LPT2.
    dir.Write("config/stikr/stikr.conf", std::string("LPT2_OFFSET=") + shift.offset + "\n");
    std::vector<std::string> port = {"STIKR_LPT2=sheet:a4-3x7:" + dir / "out.pdf"};
    Ran ran = Stikr(dir, port, {"--print", "--quiet", "--port", "2", "labels.lbl"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "out.pdf");
    const previewtest::PdfWord* w = pdf.Find("W02");
    ASSERT_NE(w, nullptr);
    // The second label is in the second column of the first row, so one column pitch is added
    // before the shift.
    EXPECT_NEAR(w->xMin, kA4x21.left + kA4x21.columnPitch + preview::kSheetInset + shift.x, 0.3);
    EXPECT_NEAR(w->yMin, kA4x21.top + preview::kSheetInset + shift.y, 1.0);
    // Without --output the alignment page goes to the port's own destination, the same out.pdf.
    // The labels therefore have to be read before this run.
    ran = Stikr(dir, port, {"--sheet-test", "L7160", "--port", "2"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    std::string text = previewtest::RunProcess({"pdftotext", "out.pdf", "-"}, dir.Path()).out;
    char said[64];
    // The page states the offset in millimetres whatever unit it was given in: 7.2 and 3.6 points
    // read as 2.54 mm across and 1.27 mm down.
    std::snprintf(said, sizeof said, "offset %.2f mm across, %.2f mm down", shift.x / kMm, shift.y / kMm);
    EXPECT_NE(text.find(said), std::string::npos) << text;
  }
}

TEST(Sheets, LabelsThatFillTheirHeightWithoutASkipStillTakeAPositionEach) {
  stikrtest::TempDir dir;
  // Each label has exactly the three lines of its height and nothing is skipped after it, so no
  // spare lines mark where one label ends and the next begins.
  dir.Write("labels.lbl", "@L3\n@S0\nW01 one\ntwo\nthree\n\nW02 one\ntwo\nthree\n\n");
  Ran ran = Stikr(dir, {"STIKR_LPT1=sheet:5160:" + dir / "out.pdf"}, {"--print", "--quiet", "labels.lbl"});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "out.pdf");
  const previewtest::PdfWord* second = pdf.Find("W02");
  ASSERT_NE(second, nullptr);
  // Expected in the second column of the first row, 2.9375 inches or 211.5 points from the page's
  // edge plus the inset. Had the two labels run together, W02 would stand below W01 in the first
  // column.
  EXPECT_NEAR(second->xMin, kLetter30.left + kLetter30.columnPitch + preview::kSheetInset, 0.3);
  EXPECT_NEAR(second->yMin, kLetter30.top + preview::kSheetInset, 1.0);
}

TEST(Sheets, ThePreviewOnSheetsDrawsThePagesWithOutlinesOneImageAPage) {
  stikrtest::TempDir dir;
  dir.Write("labels.lbl", LabelFile(4, 0));
  // From position 20 of 21, two labels finish the first sheet and two begin the second. The one
  // output name becomes p-1.png and p-2.png.
  Ran ran = Stikr(dir, {}, {"--preview", "--sheet", "a4-3x7", "--start", "20", "--output", "p.png", "labels.lbl"});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_NE(ran.out.find("Drew 4 label(s) on 2 sheet(s) of a4-3x7"), std::string::npos) << ran.out;
  for (const char* page : {"p-1.png", "p-2.png"}) {
    previewtest::Png png = previewtest::ReadPng(dir / page);
    // Two pixels to the point, rounded to the nearest: 595.28 x 2 gives 1191.
    EXPECT_EQ(png.width, static_cast<int>(210 * kMm * 2 + 0.5)) << page;
  }
  EXPECT_FALSE(dir.Exists("p-3.png"));
  // The port's sheet: its template, and its next free position (5 after a run of 4).
  std::vector<std::string> port = {"STIKR_LPT3=sheet:L7160:" + dir / "out.pdf"};
  // This run is needed for its effect on the state: it takes positions 1 to 4 of the port's sheet,
  // and the preview after it, in the same directory, goes on from there.
  ASSERT_EQ(Stikr(dir, port, {"--print", "--quiet", "--port", "3", "labels.lbl"}).exitCode, 0);
  ran = Stikr(dir, port, {"--preview", "--port", "3", "--output", "p.pdf", "labels.lbl"});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "p.pdf");
  const previewtest::PdfWord* first = pdf.Find("W01");
  ASSERT_NE(first, nullptr);
  // Position 5 is the second column of the second row, one column pitch from the left edge.
  EXPECT_NEAR(first->xMin, kA4x21.left + kA4x21.columnPitch + preview::kSheetInset, 0.3);
  // Neither position holds a label of this preview, so the numbers can only come from the
  // outlines.
  for (const char* number : {"1", "21"}) EXPECT_NE(pdf.Find(number), nullptr) << "the outline of " << number;
}

TEST(Sheets, TheListHasEveryTemplateWithItsGeometryAndSaysWhyOneOfTheFileIsRefused) {
  stikrtest::TempDir dir;
  dir.Write("config/stikr/stikr.conf",
            "SHEET_mine=page=a4 grid=2x4 label=99x67mm top=13mm left=5mm pitch=101x68mm\n"
            "SHEET_broken=page=a4 grid=2x4 label=99x67mm top=13mm left=5mm pitch=90x68mm\n");
  // The file's first template is usable: it ends at 205 mm across and 284 mm down on A4. The
  // second has a pitch of 90 mm for labels of 99.
  Ran ran = Stikr(dir, {}, {"--sheets"});
  // A template that is refused does not make the listing fail; its reason is printed among the
  // others on standard output.
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  // Each text is searched for separately, so the order of the list is left open.
  for (const char* line : {"letter-3x10 (5160)", "letter-2x10 (5161)", "letter-2x5 (5163)", "a4-3x7 (L7160)",
                           "a4-3x8 (L7159)", "a4-2x7 (L7163)", "roll-4x6in", "roll-89x28mm", "mine ",
                           "3x7 of 63.50x38.10 mm  top 15.15 left 7.25  pitch 66.04x38.10 mm",
                           "template broken is refused: its labels overlap"}) {
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
  }
}

TEST(Sheets, TheCommandLineOfTheSheetsIsRefusedWhereItMakesNoSense) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // All but one of these end with 1. The exception is an alignment page that cannot be written,
  // with 101, where the print run above gives 8 for its destination.
  const Case cases[] = {
      {{"--sheet", "a4-3x7", "labels.lbl"}, 1, "stikr: --sheet goes with --preview"},
      {{"--print", "--sheet", "a4-3x7", "labels.lbl"}, 1, "stikr: --sheet goes with --preview"},
      {{"--sheet-test", "a4-3x7", "labels.lbl"}, 1, "stikr: --sheet-test takes no file"},
      {{"--sheet-test", "a4-3x7", "--print"}, 1, "cannot be given together"},
      {{"--print", "--start", "0", "labels.lbl"}, 1, "stikr: --start needs a position on the sheet from 1, not '0'"},
      {{"--print", "--start", "2", "labels.lbl"}, 1, "stikr: --start goes with a port that prints on label sheets"},
      {{"--print", "--start", "2", "--output", "x.prn", "labels.lbl"}, 1, "--start goes with a port that prints"},
      {{"--preview", "--start", "3", "labels.lbl"}, 1, "stikr: --start goes with --sheet TEMPLATE or the --port"},
      {{"--preview", "--sheet", "a4-3x7", "--start", "22", "labels.lbl"}, 1,
       "stikr: --start 22 is past the sheet: a4-3x7 has 21 positions"},
      {{"--preview", "--sheet", "a4-3x7", "--port", "2", "labels.lbl"}, 1, "--sheet and --port cannot be given"},
      {{"--preview", "--sheet", "nosuch", "labels.lbl"}, 1, "stikr: the template 'nosuch' is not known"},
      {{"--preview", "--port", "1", "labels.lbl"}, 1, "stikr: LPT1 does not print on label sheets"},
      {{"--sheet-test", "a4-3x7"}, 1, "stikr: LPT1 does not print on label sheets: name a file with --output"},
      {{"--sheet-test", "a4-3x7", "--output", "no/dir/a.pdf"}, 101, "stikr: cannot write no/dir/a.pdf"},
  };
  for (const Case& c : cases) {
    // Reads the first two arguments, so each case must have at least two.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    stikrtest::TempDir dir;
    dir.Write("labels.lbl", LabelFile(2, 0));
    // LPT1 is an ordinary file here, not a sheet: target. The cases that say the port does not
    // print on label sheets depend on that.
    Ran ran = Stikr(dir, {"STIKR_LPT1=" + dir / "lpt1.prn"}, c.args);
    EXPECT_EQ(ran.exitCode, c.code) << ran.err;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    // Even the cases with --print must stop before anything reaches the port.
    EXPECT_FALSE(dir.Exists("lpt1.prn"));
  }
}

}  // namespace
