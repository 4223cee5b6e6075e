// The drawing's geometry read back from the PDF with pdftotext: every attribute at several
// margins, from the bytes the real print run sends, lands where the printer puts it, within
// half a character: D 7.2 pt a character, E 6.0, C 4.2, S 3.6, H 14.4, W 8.47; margin 5 in
// draft 36 pt from the label's left edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/drawing.h"
#include "preview/preview_fixture.h"

namespace {

using previewtest::PdfWord;

struct GeometryCase {
  char letter;
  double advance;  // points per character
};

// The pitch of each attribute letter on paper.
const std::vector<GeometryCase> kAttributes = {{'H', 14.4}, {'W', 72 / 8.5}, {'D', 7.2}, {'N', 7.2}, {'B', 7.2},
                                               {'E', 6.0},  {'C', 72 / 17.125}, {'S', 3.6}, {'I', 7.2}, {'U', 7.2}};
const std::vector<int> kMargins = {0, 5, 12};

std::string Word(char letter, int margin) { return std::string(1, letter) + std::to_string(margin) + "Wxyz"; }

// One label of one line and one skipped for each attribute and margin, in the table's order.
std::string GeometryFile() {
  std::string file = "@L 1\r\n@S 1\r\n\r\n";
  for (const GeometryCase& c : kAttributes) {
    for (int margin : kMargins) {
      file += "@M " + std::to_string(margin) + "\r\n@A " + c.letter + "\r\n" + Word(c.letter, margin) + "\r\n\r\n";
    }
  }
  return file;
}

void ExpectGeometry(const previewtest::PdfText& pdf) {
  ASSERT_EQ(pdf.pageWidths.size(), 1u);
  double labelLeft = (pdf.pageWidths[0] - 3.5 * 72) / 2;
  EXPECT_DOUBLE_EQ(labelLeft, preview::kGutterPoints);
  int line = 0;
  for (const GeometryCase& c : kAttributes) {
    for (int margin : kMargins) {
      std::string word = Word(c.letter, margin);
      const PdfWord* w = pdf.Find(word);
      ASSERT_NE(w, nullptr) << word;
      double half = c.advance / 2;
      EXPECT_NEAR(w->xMin - labelLeft, margin * 7.2, half) << word << ": where it starts";
      EXPECT_NEAR(w->xMax - w->xMin, c.advance * word.size(), half) << word << ": its width";
      double top = preview::kGutterPoints + line * 12.0;
      EXPECT_GE(w->yMin, top - 1) << word;
      EXPECT_LE(w->yMax, top + 12 + 1) << word;
      line += 2;
    }
  }
}

// The label file previewed, and the bytes its interactive print run sent drawn with --render.
TEST(PreviewGeometry, AttributesAndMarginsReadBackFromThePdf) {
  stikrtest::TempDir dir("p");
  int labels = static_cast<int>(kAttributes.size() * kMargins.size());
  previewtest::WriteAll(dir / "cases.lbl", GeometryFile());
  previewtest::WriteAll(dir / "cases.prn", previewtest::PrintedInteractively(GeometryFile(), labels));
  struct Way {
    std::vector<std::string> args;
    std::string pdf;
  };
  for (const Way& way : {Way{{"--preview", "--output", "preview.pdf", "cases.lbl"}, "preview.pdf"},
                         Way{{"--render", "cases.prn"}, "cases.pdf"}}) {
    SCOPED_TRACE(way.args[0]);
    previewtest::Ran ran = previewtest::RunStikr(way.args, dir.Path());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "Drew 30 label(s) in " + way.pdf + "\n");
    EXPECT_EQ(ran.err, "");
    ExpectGeometry(previewtest::ReadPdfWords(dir / way.pdf));
  }
}

}  // namespace
