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
    // A line of its own in the help's list, a tagged paragraph of its own in the manual.
    EXPECT_TRUE(std::regex_search(help.out, std::regex("\n  --" + option + "[ \n]"))) << option;
    EXPECT_TRUE(std::regex_search(manual, std::regex("\n\\.BI? \\\\-\\\\-" + option + "( \"|\n)"))) << option;
    EXPECT_NE(readme.find("--" + option), std::string::npos) << option;
  }
}

}  // namespace
