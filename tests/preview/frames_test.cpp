// The labels' outlines in a PDF: a row of like labels met often enough is placed as a form, and
// a page drawn that way renders, as poppler's pdftoppm reads it, pixel for pixel as the same
// page drawn with paths; a long run of like labels costs the file a small part of what a
// path a label took.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "preview/drawing.h"
#include "preview/frames.h"
#include "preview/preview_fixture.h"

namespace {

using previewtest::Png;
using previewtest::Ran;

constexpr int kDpi = 100;

// The labels' part of a page (the numbers in the gutter cut off), as pdftoppm renders it.
Png LabelsOfPage(const std::filesystem::path& pdf, int page, const std::string& name) {
  int left = static_cast<int>((preview::kGutterPoints - 2) * kDpi / 72);
  std::string p = std::to_string(page);
  std::filesystem::path out = pdf.parent_path() / name;
  Ran ran = previewtest::RunProcess({"pdftoppm", "-png", "-r", std::to_string(kDpi), "-f", p, "-l", p, "-x",
                                     std::to_string(left), "-y", "0", "-W", "100000", "-H", "100000", "-singlefile",
                                     pdf.string(), out.string()},
                                    pdf.parent_path());
  EXPECT_EQ(ran.exitCode, 0) << "pdftoppm (poppler-utils) must be installed: " << ran.err;
  return previewtest::ReadPng(out.string() + ".png");
}

// `cycles` times the same labels, each `Same`/`label`, of the heights given and `skip` lines.
std::string Labels(const std::vector<int>& heights, int skip, int cycles) {
  std::string file = "@S " + std::to_string(skip) + "\r\n";
  for (int i = 0; i < cycles; ++i) {
    for (int height : heights) file += "@L " + std::to_string(height) + "\r\nSame\r\nlabel\r\n\r\n";
  }
  return file;
}

// Each case's labels fill a page a cycle (66 lines, or one label of 114), so the last page is
// the first again, drawn once all its rows come as forms.
TEST(LabelFrames, APageOfFormsRendersAsThePageOfPaths) {
  struct Case {
    const char* what;
    std::vector<int> heights;
    int skip;
  };
  const int enough = preview::kLabelsBeforeForm + 2;
  for (const Case& c : {Case{"a row of like labels", {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 0},
                        Case{"rows of several heights", {4, 4, 4, 8, 8, 10, 10, 10, 8}, 0},
                        Case{"a label taller than a page", {15}, 99}}) {
    SCOPED_TRACE(c.what);
    stikrtest::TempDir dir("f");
    previewtest::WriteAll(dir / "run.lbl", Labels(c.heights, c.skip, enough));
    Ran ran = previewtest::RunStikr({"--preview", "--output", "run.pdf", "run.lbl"}, dir.Path());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "run.pdf");
    ASSERT_EQ(pdf.pageWidths.size(), static_cast<std::size_t>(enough));
    EXPECT_NE(previewtest::ReadAll(dir / "run.pdf").find("/Subtype /Form"), std::string::npos);
    Png first = LabelsOfPage(dir / "run.pdf", 1, "first");
    Png last = LabelsOfPage(dir / "run.pdf", enough, "last");
    ASSERT_EQ(first.width, last.width);
    ASSERT_EQ(first.height, last.height);
    EXPECT_GT(first.height, 0);
    EXPECT_TRUE(first.pixels == last.pixels);
  }
}

// A run of the bench's labels: 200 pages of eleven five-line labels. Drawn with a path a label
// they took 1,550 bytes a page; with the form, a page's text and cairo's objects take 985.
TEST(LabelFrames, ALongRunOfLikeLabelsHoldsTheirOutlinesOnce) {
  stikrtest::TempDir dir("f");
  std::string file;
  for (int n = 1; n <= 2200; ++n) {
    std::string k = std::to_string(n);
    file += "Name " + k + "\r\nStreet " + k + "\r\nTown " + k + "\r\nCounty " + k + "\r\nCountry " + k + "\r\n\r\n";
  }
  previewtest::WriteAll(dir / "run.lbl", file);
  Ran ran = previewtest::RunStikr({"--preview", "--output", "run.pdf", "run.lbl"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "run.pdf");
  ASSERT_EQ(pdf.pageWidths.size(), 200u);
  EXPECT_NE(pdf.Find("2200"), nullptr);
  double perPage = static_cast<double>(std::filesystem::file_size(dir / "run.pdf")) / 200;
  EXPECT_LT(perPage, 1100) << "bytes a page";
}

}  // namespace
