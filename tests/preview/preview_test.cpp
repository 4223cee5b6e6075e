// `stikr --preview`: the print run of a label file's chosen labels drawn; the same drawing as
// the bytes of the interactive print run drawn with --render; the label file's errors end it
// as they end --print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch.h"
#include "cli/options.h"
#include "cli/previewcommand.h"
#include "preview/preview_fixture.h"

namespace {

using previewtest::Png;
using previewtest::Ran;
using previewtest::RunStikr;

// The preview of C:\WORK\LABELS.LBL, every label, on the scripted PC of the harness (whose
// clock stands still, so the stamps are those of the print run beside it), drawn into the
// file that PREVIEW_OUTPUT names.
int PreviewEntry() {
  cli::Options options;
  options.command = cli::Command::Preview;
  options.files = {"LABELS.LBL"};
  // The entry point takes no arguments, so the path comes through the environment. PREVIEW_OUTPUT
  // must be set before this runs, as PreviewOnTheScriptedPc does, because a std::string cannot be
  // made from the null that getenv gives for an unset variable.
  options.output = std::getenv("PREVIEW_OUTPUT");
  app::BatchJob job;
  job.fileName = "C:\\WORK\\LABELS.LBL";
  return cli::DrawPrintRun(job, options);
}

// Runs PreviewEntry in the harness in place of the usual program, with the label file put where
// the entry's DOS path expects it. It returns void because gtest's ASSERT macros need that; a
// failed one leaves this function, and the test that called it goes on.
void PreviewOnTheScriptedPc(const std::string& labelFile, const std::string& output) {
  stikrtest::ProgramRun run;
  run.File("WORK/LABELS.LBL", labelFile).Cwd("WORK").Env("PREVIEW_OUTPUT", output).Entry(PreviewEntry);
  stikrtest::RunResult result = run.TimeoutSeconds(60).Run();
  ASSERT_EQ(result.endedBy, stikrtest::EndedBy::Returned) << result.Describe();
  ASSERT_EQ(result.exitCode, 0) << result.Describe();
}

// Compares word by word in reading order, so both PDFs must list their words in the same sequence.
// The sizes are asserted first because the loop indexes b with a's positions.
void ExpectSameWords(const previewtest::PdfText& a, const previewtest::PdfText& b) {
  EXPECT_EQ(a.pageWidths, b.pageWidths);
  ASSERT_EQ(a.words.size(), b.words.size());
  for (std::size_t i = 0; i < a.words.size(); ++i) {
    const previewtest::PdfWord &x = a.words[i], &y = b.words[i];
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.page, y.page) << x.text;
    // The first pair names its type so that the braces after it can be read as pairs too. The
    // boxes are numbers read back from pdftotext's text, hence a tolerance of a hundredth of a
    // point instead of equality.
    for (auto [p, q] : {std::pair{x.xMin, y.xMin}, {x.yMin, y.yMin}, {x.xMax, y.xMax}, {x.yMax, y.yMax}}) {
      EXPECT_NEAR(p, q, 0.01) << x.text;
    }
  }
}

// The bundled example: the bytes its interactive print run sends, label after label as
// `make run` prints them, drawn with --render; and the preview of the file itself.
TEST(Preview, TheSameDrawingAsTheRenderOfTheInteractivePrintRun) {
  stikrtest::TempDir dir;
  std::string example = previewtest::ReadAll(previewtest::SourceDir() + "/examples/Stikr.LBL");
  // Captured once, before the loop, so that both formats are rendered from the same bytes. The 5
  // covers the labels of the example, each printed once.
  previewtest::WriteAll(dir / "lpt1.prn", previewtest::PrintedInteractively(example, 5));
  for (const char* format : {"png", "pdf"}) {
    SCOPED_TRACE(format);
    std::string rendered = dir / (std::string("render.") + format);
    std::string previewed = dir / (std::string("preview.") + format);
    Ran ran = RunStikr({"--render", "--output", rendered, "lpt1.prn"}, dir.Path());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    PreviewOnTheScriptedPc(example, previewed);
    // A PDF is compared by its words and their boxes, and the two names looked up first show that
    // the drawing is not empty. The continue keeps the PDF away from ReadPng, which reads PNG
    // files and nothing else.
    if (std::string(format) == "pdf") {
      previewtest::PdfText words = previewtest::ReadPdfWords(previewed);
      EXPECT_NE(words.Find("PARCEL"), nullptr);
      EXPECT_NE(words.Find("Specimen"), nullptr);
      ExpectSameWords(previewtest::ReadPdfWords(rendered), words);
      continue;
    }
    Png a = previewtest::ReadPng(rendered), b = previewtest::ReadPng(previewed);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Two blank drawings would also be equal, so the height is checked as well: 5 labels of 8
    // lines, at 12 points a line and 2 pixels a point, are 960 pixels, and the gutters and the
    // taller label come on top.
    EXPECT_GT(a.height, 5 * 8 * 12 * 2) << "five labels of 8 lines and more";
    EXPECT_TRUE(a.pixels == b.pixels) << "the drawings differ";
  }
}

// Labels of 3 lines and 1 skipped; the second line of label 4 is too long for 3.5 inches.
const std::string kFour =
    "@L 3\r\n@S 1\r\n\r\nAnn\r\n\r\nBob\r\nBroad St\r\n\r\nCarl\r\n\r\n"
    "@A DC\r\nDora\r\nAn address line that is much too long for it, in compressed type\r\n";

// Labels keep their number in the file when only some are drawn: label 4 is second on the paper,
// yet the message and the gutter call it 4. Its second line has 64 characters in compressed type,
// 17.125 to the inch, so it is 64 / 17.125 = 3.74 inches long. A line too long is reported on
// stderr and leaves the exit code at 0.
TEST(Preview, ChosenLabelsBesideTheFileAndALineTooLongMarkedAndNamed) {
  stikrtest::TempDir dir("p");
  previewtest::WriteAll(dir / "four.lbl", kFour);
  Ran ran = RunStikr({"--preview", "--labels", "2,4", "four.lbl"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.out, "Drew 2 label(s) in four.pdf\n");
  EXPECT_EQ(ran.err, "stikr: label 4, line 2 runs past the label's right edge: 3.74 in of 3.50 in\n");
  previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "four.pdf");
  // Find matches whole words, and no label's text here is a bare number, so "2" and "4" can come
  // only from the numbers in the gutter. The second list shows that the labels left out leave
  // neither text nor number.
  for (const char* word : {"Bob", "Broad", "Dora", "2", "4"}) EXPECT_NE(pdf.Find(word), nullptr) << word;
  for (const char* word : {"Ann", "Carl", "1", "3"}) EXPECT_EQ(pdf.Find(word), nullptr) << word;
  const previewtest::PdfWord* dora = pdf.Find("Dora");
  ASSERT_NE(dora, nullptr);
  EXPECT_NEAR(dora->yMin, preview::kGutterPoints + 4 * preview::kLinePoints, preview::kLinePoints / 2)
      << "label 4 is the second drawn, one pitch of 4 lines down";

  ran = RunStikr({"--preview", "--labels", "4", "--width", "3", "--output", "four.png", "four.lbl"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.err, "stikr: label 4, line 2 runs past the label's right edge: 3.74 in of 3.00 in\n");
  Png png = previewtest::ReadPng(dir / "four.png");
  int edge = previewtest::EdgeX(3);
  // The two pixels on either side of the edge are left out of both counts, so the text is judged
  // apart from whatever is drawn on the edge itself.
  EXPECT_GT(previewtest::RedPixels(png, 1, edge + 2, png.width), 10) << "past the edge in red";
  EXPECT_EQ(previewtest::RedPixels(png, 1, 0, edge - 2), 0) << "on the label in ink";
  EXPECT_EQ(previewtest::RedPixels(png, 0, 0, png.width), 0) << "the line that fits";
}

// As --print ends for them, with the same messages, and nothing drawn.
TEST(Preview, TheLabelFilesErrorsEndItAsTheyEndPrint) {
  stikrtest::TempDir dir("p");
  previewtest::WriteAll(dir / "four.lbl", kFour);
  // The faulty command stands on the third line of these files, after a label that is good, so the
  // errors are met once reading is under way. The last file has no text line, and so no label.
  previewtest::WriteAll(dir / "range.lbl", "Ann\r\n\r\n@L 20\r\nBob\r\n");
  previewtest::WriteAll(dir / "letter.lbl", "Ann\r\n\r\n@AX\r\nBob\r\n");
  previewtest::WriteAll(dir / "missing.lbl", "Ann\r\n\r\n@L\r\nBob\r\n");
  previewtest::WriteAll(dir / "empty.lbl", ".nothing\r\n@M 3\r\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> messages;
  };
  // The exit code tells the kinds of failure apart: 2 for a file not found, 3 to 5 for faults in
  // the label file, 6 for a label that does not exist, 1 for a bad request and 101 for a drawing
  // that cannot be written. Messages are looked for as parts of stderr, which lets the first case
  // skip the directory in the middle of the path. FOUR.LBL checks that the input is recognised as
  // the output although its name is typed in other letters.
  for (const Case& c : std::vector<Case>{
           {{"--preview", "none.lbl"}, 2, {"stikr: none.lbl (C:\\", "\\NONE.LBL) not found in current drive/directory/path"}},
           {{"--preview", "range.lbl"}, 3, {"stikr: range.lbl:3: @L 20: Range is 1 through 15"}},
           {{"--preview", "letter.lbl"}, 4, {"Legal chars after \"@A\" are HWDNBECSIU"}},
           {{"--preview", "missing.lbl"}, 5, {"Missing parameters"}},
           {{"--preview", "--labels", "3-5", "four.lbl"}, 6, {"stikr: four.lbl has 4 labels; there is no label 5"}},
           {{"--preview", "empty.lbl"}, 6, {"stikr: empty.lbl holds no label"}},
           {{"--preview", "--labels", "3-x", "four.lbl"}, 1, {"stikr: bad label list '3-x'"}},
           {{"--preview", "--copies", "2", "four.lbl"}, 1, {"stikr: --copies goes with --print"}},
           {{"--preview", "--pitch", "4", "four.lbl"}, 1, {"stikr: --pitch goes with --render"}},
           {{"--preview", "--label", "2", "four.lbl"}, 1, {"with --preview use --labels"}},
           {{"--preview"}, 1, {"stikr: --preview needs one label file"}},
           {{"--preview", "--print", "four.lbl"}, 1, {"stikr: --preview and --print cannot be given together"}},
           {{"--preview", "--output", "four.lbl", "four.lbl"}, 1, {"the drawing would overwrite four.lbl"}},
           {{"--preview", "--output", "four.lbl", "FOUR.LBL"}, 1, {"stikr: the drawing would overwrite four.lbl: name another file with --output"}},
           {{"--preview", "--output", "no/dir/x.png", "four.lbl"}, 101, {"stikr: cannot write no/dir/x.png"}},
       }) {
    Ran ran = RunStikr(c.args, dir.Path());
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.err;
    for (const std::string& m : c.messages) EXPECT_NE(ran.err.find(m), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
  }
  // These are the names the drawings would get without --output; four.pdf stands for the refused
  // requests on the good file.
  for (const char* drawing : {"range.pdf", "letter.pdf", "missing.pdf", "empty.pdf", "four.pdf"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / drawing)) << drawing;
  }
  // Two of the cases name the label file itself as the output, so its bytes must still be the ones
  // written above.
  EXPECT_EQ(previewtest::ReadAll(dir / "four.lbl"), kFour);
}

// A drawing that cannot be finished leaves the drawing made before as it was: killed halfway
// by the file size limit, or, with that signal ignored, stopped by the failed write; and
// neither leaves a half file behind.
TEST(Preview, ADrawingCutShortLeavesTheEarlierOneWhole) {
  stikrtest::TempDir dir("p");
  previewtest::WriteAll(dir / "four.lbl", kFour);
  ASSERT_EQ(RunStikr({"--preview", "--labels", "1", "--output", "four.png", "four.lbl"}, dir.Path()).exitCode, 0);
  std::string before = previewtest::ReadAll(dir / "four.png");
  // The limit is the size of the one-label PNG plus 100 bytes. The drawing of four labels needs
  // more, so writing stops partway through, while the short messages caught in the .txt files
  // still fit.
  std::string limit = "prlimit --fsize=" + std::to_string(before.size() + 100) + " " + previewtest::StikrBinary() +
                      " --preview --output four.png four.lbl";
  for (bool ignored : {false, true}) {
    // An ignored signal stays ignored across exec, so with the trap the program sees a failed
    // write instead of being killed. The exec also replaces bash by the program, which makes its
    // end the one RunProcess sees.
    std::string command = (ignored ? "trap '' XFSZ; exec " : "exec ") + limit;
    Ran ran = previewtest::RunProcess({"bash", "-c", command}, dir.Path());
    EXPECT_NE(ran.exitCode, 0) << "the four labels take more room than one";
    EXPECT_EQ(previewtest::ReadAll(dir / "four.png"), before) << command;
    // A killed process cannot report anything, so the message is checked for the second run alone.
    // Both runs share the directory, so the listing after the second would show what either left;
    // the .txt files are RunProcess's own.
    if (!ignored) continue;
    EXPECT_NE(ran.err.find("stikr: cannot write four.png: "), std::string::npos) << ran.err;
    std::vector<std::string> halves;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      std::string name = entry.path().filename();
      if (name != "four.lbl" && name != "four.png" && name.find(".txt") == std::string::npos) halves.push_back(name);
    }
    EXPECT_TRUE(halves.empty()) << "not even the one of the killed run";
  }
}

// 240 labels an inch apart and the paper around them: a PDF page holds 11 of them, and so
// does each PNG of one page, NAME-1.png to NAME-22.png; --page chooses one.
TEST(Preview, ALongRunTakesPagesOfWholeLabelsAPngEach) {
  stikrtest::TempDir dir("p");
  std::string file;
  for (int n = 1; n <= 240; ++n) file += "L" + std::to_string(n) + "\r\n\r\n";
  previewtest::WriteAll(dir / "many.lbl", file);
  Ran ran = RunStikr({"--preview", "many.lbl"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::PdfText pdf = previewtest::ReadPdfWords(dir / "many.pdf");
  EXPECT_EQ(pdf.pageWidths.size(), 22u);
  for (int n = 1; n <= 240; ++n) {
    const previewtest::PdfWord* w = pdf.Find("L" + std::to_string(n));
    ASSERT_NE(w, nullptr) << n;
    // Labels and pages both count from 1: label 11 gives 10 / 11 + 1 = 1, label 12 gives page 2
    // and label 240 gives 239 / 11 + 1 = 22.
    EXPECT_EQ(w->page, (n - 1) / 11 + 1) << n;
  }

  ran = RunStikr({"--preview", "--output", "many.png", "many.lbl"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.out, "Drew 240 label(s) in many-1.png to many-22.png\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "many.png"));
  int labelHeight = static_cast<int>(6 * preview::kLinePoints * preview::kPngPixelsPerPoint);
  int gutters = static_cast<int>(2 * preview::kGutterPoints * preview::kPngPixelsPerPoint);
  for (int page = 1; page <= 22; ++page) {
    Png png = previewtest::ReadPng(dir / ("many-" + std::to_string(page) + ".png"));
    // 21 full pages hold 231 labels, which leaves 9 for page 22. A PNG is cut to the labels it
    // holds, at 6 lines a label, plus a gutter above and below.
    EXPECT_EQ(png.height, (page < 22 ? 11 : 9) * labelHeight + gutters) << page;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "many-23.png"));

  struct Case {
    std::string page, out, err;
    int exitCode;
  };
  // Page 0 fails as a value, whatever the file; page 23 is a valid number and fails against the 22
  // pages of this drawing. The successful case has to stay last, because one.png is read after the
  // loop.
  for (const Case& c : {Case{"23", "", "stikr: the drawing has 22 page(s); there is no page 23\n", 1},
                        Case{"0", "", "stikr: --page needs a page number from 1 to 999999999, not '0'\n", 1},
                        Case{"3", "Drew 11 label(s) in one.png\n", "", 0}}) {
    // Without this a drawing from an earlier case could pass for one made by this case.
    std::filesystem::remove(dir / "one.png");
    ran = RunStikr({"--preview", "--page", c.page, "--output", "one.png", "many.lbl"}, dir.Path());
    EXPECT_EQ(ran.exitCode, c.exitCode) << c.page;
    EXPECT_EQ(ran.out, c.out) << c.page;
    EXPECT_EQ(ran.err, c.err) << c.page;
    EXPECT_EQ(std::filesystem::exists(dir / "one.png"), c.exitCode == 0) << c.page;
  }
  Png third = previewtest::ReadPng(dir / "one.png"), alone = previewtest::ReadPng(dir / "many-3.png");
  EXPECT_TRUE(third.pixels == alone.pixels) << "page 3 alone is page 3 of the whole";
  ran = RunStikr({"--preview", "--page", "22", "--output", "last.pdf", "many.lbl"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  pdf = previewtest::ReadPdfWords(dir / "last.pdf");
  EXPECT_EQ(pdf.pageWidths.size(), 1u);
  EXPECT_NE(pdf.Find("L240"), nullptr);
  // Page 22 starts at label 232, so L230 belongs to the page before and must be missing.
  EXPECT_EQ(pdf.Find("L230"), nullptr);
}

}  // namespace
