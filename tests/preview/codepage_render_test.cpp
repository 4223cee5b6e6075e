// --render and --preview draw each byte as the chosen code page's character: the same bytes
// read back from the PDF as different words under 437, 850 and 852.
#include <gtest/gtest.h>

#include <string>

#include "preview/preview_fixture.h"

namespace {

using previewtest::Ran;

TEST(CodePageDrawing, EachByteIsDrawnAsTheCodePagesCharacter) {
  stikrtest::TempDir dir;
  // 9D, 86 and 98 in a printed line: Ø å ÿ... in each code page its own characters.
  previewtest::WriteAll(dir / "cp.prn", std::string("\x1B@\x1Bl\x00\x1BP\x9D" "deg\x86rd\r\n\n\r", 16));
  struct Case {
    const char* codePage;
    const char* word;
  } cases[] = {{"437", "\u00A5deg\u00E5rd"}, {"850", "\u00D8deg\u00E5rd"}, {"852", "\u0141deg\u0107rd"}};
  for (const Case& c : cases) {
    std::string pdf = dir / (std::string(c.codePage) + ".pdf");
    Ran ran = previewtest::RunProcess({"env", std::string("STIKR_CODEPAGE=") + c.codePage, previewtest::StikrBinary(),
                                       "--render", "--output", pdf, dir / "cp.prn"},
                                      dir.Path());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    previewtest::PdfText text = previewtest::ReadPdfWords(pdf);
    EXPECT_NE(text.Find(c.word), nullptr) << c.codePage << ": " << (text.words.empty() ? "" : text.words[0].text);
  }
}

// A run printed with LPTn_TABLE=send selects the code page's table after every reset: the
// selection is no mark and no line, also where its table number is a line feed (852: 0Ah).
TEST(CodePageDrawing, APrintedTableSelectionIsReadAsTheCodeItIs) {
  stikrtest::TempDir dir;
  previewtest::WriteAll(dir / "pl.lbl", "\u0141ukasz\r\nOstrowski\r\n\r\n");
  Ran printed = previewtest::RunProcess({"env", "STIKR_CODEPAGE=852", "STIKR_LPT1_TABLE=send", "STIKR_LPT1=" + (dir / "run.prn"),
                                         previewtest::StikrBinary(), "--print", "--quiet", dir / "pl.lbl"},
                                        dir.Path());
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  ASSERT_NE(previewtest::ReadAll(dir / "run.prn").find("\x1B(t\x03\x00\x01\x0A\x00\x1Bt\x01"), std::string::npos);
  std::string pdf = dir / "run.pdf";
  Ran ran = previewtest::RunProcess({"env", "STIKR_CODEPAGE=852", previewtest::StikrBinary(), "--render", "--output", pdf,
                                     dir / "run.prn"},
                                    dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.err.find("mark"), std::string::npos) << ran.err;
  previewtest::PdfText text = previewtest::ReadPdfWords(pdf);
  const previewtest::PdfWord* first = text.Find("\u0141ukasz");
  const previewtest::PdfWord* second = text.Find("Ostrowski");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // 1/6 inch apart, as two lines are: no line feed taken from the table number.
  EXPECT_NEAR(second->yMin - first->yMin, 12.0, 0.5);
}

TEST(CodePageDrawing, TheLabelFilesTextIsPreviewedInTheCodePage) {
  stikrtest::TempDir dir;
  previewtest::WriteAll(dir / "pl.lbl", "\u0141ukasz \u017Ar\u00F3d\u0142o\r\n\r\n");
  std::string pdf = dir / "pl.pdf";
  Ran ran = previewtest::RunProcess(
      {"env", "STIKR_CODEPAGE=852", previewtest::StikrBinary(), "--preview", "--output", pdf, dir / "pl.lbl"},
      dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::PdfText text = previewtest::ReadPdfWords(pdf);
  EXPECT_NE(text.Find("\u0141ukasz"), nullptr);
  EXPECT_NE(text.Find("\u017Ar\u00F3d\u0142o"), nullptr);
}

}  // namespace

namespace {

// A sheet port draws the labels itself, in the code page's glyphs: LPTn_TABLE=send sends it
// no table selection, whose bytes it would only misread (852's table number is 0Ah, a line
// feed).
TEST(CodePageDrawing, SheetsAreDrawnInTheCodePageAndTakeNoTableSelection) {
  stikrtest::TempDir dir;
  previewtest::WriteAll(dir / "pl.lbl", "\u0141ukasz Wi\u015Bniewski\r\nul. \u017Ar\u00F3d\u0142o\r\n\r\n");
  for (const char* table : {"off", "send"}) {
    std::string pdf = dir / (std::string(table) + ".pdf");
    Ran ran = previewtest::RunProcess({"env", "STIKR_CODEPAGE=852", std::string("STIKR_LPT1_TABLE=") + table,
                                       "STIKR_LPT1=sheet:a4-3x7:" + pdf, previewtest::StikrBinary(), "--print",
                                       dir / "pl.lbl"},
                                      dir.Path());
    ASSERT_EQ(ran.exitCode, 0) << table << ": " << ran.err;
    EXPECT_EQ(ran.err.find("not known"), std::string::npos) << table << ": " << ran.err;
    std::string text = previewtest::RunProcess({"pdftotext", pdf, "-"}, dir.Path()).out;
    EXPECT_NE(text.find("\u0141ukasz Wi\u015Bniewski\nul. \u017Ar\u00F3d\u0142o"), std::string::npos) << table << ": " << text;
  }
}

}  // namespace
