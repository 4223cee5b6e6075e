// The fixture of the label file tests: the scripted PC with the label file language's
// program-wide state reset, and small helpers for files, the screen and fatal ends.
#pragma once

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "support/screen_fixture.h"
#include "support/screen_fixture.h"

namespace labeltest {

inline void ResetLabelState() {
  labelfile::CloseLabelFile();
  labelfile::labelFile = pc::TextFile{};
  labelfile::labelSettings = labelfile::LabelSettings{};
  labelfile::labelBlock = labelfile::LabelBlock{};
  labelfile::labelNumber = 0;
  labelfile::labelFileName = "";
}

class LabelTest : public stikrtest::ScriptedPcFixture {
 protected:
  void SetUp() override {
    ScriptedPcFixture::SetUp();
    ResetLabelState();
    Shown().clear();
    labelfile::SetLabelReadHook([] { Shown().push_back(labelfile::labelNumber); });
  }
  // The label number at each call of the hook after a label read, in order: the labels the
  // application would have shown.
  static std::vector<std::uint16_t>& Shown() {
    static std::vector<std::uint16_t> shown = [] {
      std::vector<std::uint16_t> v;
      v.reserve(4096);  // the hook allocates nothing while a test counts allocations
      return v;
    }();
    return shown;
  }
  void TearDown() override {
    labelfile::CloseLabelFile();
    labelfile::SetLabelReadHook(nullptr);
    ScriptedPcFixture::TearDown();
  }

  // Writes a file in the root of drive C: and gives its DOS name.
  std::string PutFile(const std::string& name, std::string_view bytes) {
    File(name, bytes);
    std::string dosName = "C:\\" + name;
    for (char& c : dosName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return dosName;
  }
  void SetClock(const pc::DateTime& t) { Host().SetClock(t); }
  static int ExitCodeOf(const std::function<void()>& fn) { return HaltCode(fn); }
  // A screen row without its trailing blanks.
  static std::string Row(int row) { return stikrtest::Screen::Capture().Trimmed(row); }
};

}  // namespace labeltest
