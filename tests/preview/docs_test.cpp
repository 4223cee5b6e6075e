// The preview's options are documented in --help, in the manual page and in the README.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "preview/preview_fixture.h"

namespace {

TEST(PreviewDocs, EveryOptionInTheHelpTheManualAndTheReadme) {
  stikrtest::TempDir dir;
  previewtest::Ran help = previewtest::RunStikr({"--help"}, dir.Path());
  ASSERT_EQ(help.exitCode, 0);
  std::string manual = previewtest::ReadAll(previewtest::SourceDir() + "/docs/stikr.1");
  std::string readme = previewtest::ReadAll(previewtest::SourceDir() + "/README.md");
  for (std::string option : {"preview", "render", "labels", "output", "width", "pitch"}) {
    // A line of its own in the help's list, a tagged paragraph of its own in the manual (after
    // its short form, where it has one).
    EXPECT_TRUE(std::regex_search(help.out, std::regex("\n  (-[a-zA-Z], )?--" + option + "[ \n]"))) << option;
    EXPECT_TRUE(std::regex_search(
        manual, std::regex("\n\\.B[IR]? (\\\\-[a-zA-Z] \", \" )?\\\\-\\\\-" + option + "( \"|\n)")))
        << option;
    EXPECT_NE(readme.find("--" + option), std::string::npos) << option;
  }
}

// The README's picture is the bundled example as the program draws it now: a PNG of the same
// size as a fresh preview (the stamps in it differ, the geometry may not).
TEST(PreviewDocs, TheReadmeShowsThePreviewOfTheExample) {
  stikrtest::TempDir dir;
  std::string readme = previewtest::ReadAll(previewtest::SourceDir() + "/README.md");
  EXPECT_NE(readme.find("](docs/preview.png)"), std::string::npos);
  EXPECT_NE(readme.find("--preview --output docs/preview.png examples/Stikr.LBL"), std::string::npos);
  previewtest::Ran ran = previewtest::RunStikr(
      {"--preview", "--output", dir / "now.png", previewtest::SourceDir() + "/examples/Stikr.LBL"}, dir.Path());
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  previewtest::Png now = previewtest::ReadPng(dir / "now.png");
  previewtest::Png shown = previewtest::ReadPng(previewtest::SourceDir() + "/docs/preview.png");
  EXPECT_EQ(shown.width, now.width);
  EXPECT_EQ(shown.height, now.height);
  EXPECT_GT(now.height, 0);
}

}  // namespace
