// The fixture of the label file tests: the scripted PC, a hook that records the labels the
// reader would have the application show, and small helpers for files, the screen and
// fatal ends.
#pragma once

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/state.h"
#include "support/scripted_host.h"

namespace labeltest {

class LabelTest : public stikrtest::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    RecordShownLabels();
  }
  // The program's state as at start again, within one test (the host stays).
  static void ResetProgram() {
    labelfile::CloseLabelFile();
    pc::ResetProgramState();
    RecordShownLabels();
  }
  static void RecordShownLabels() {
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
    PcTest::TearDown();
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
