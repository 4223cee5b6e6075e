// libFuzzer target: arbitrary bytes read as a mailing list, record after record, on the
// scripted PC with the view behind the reader. The last bytes pick the header rule, the
// separator, the encoding, a layout and a copies column, so those paths are fuzzed too. A
// malformed file or a placeholder that names no column ends a run the way it ends the
// program: through Halt, with the file closed.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/view.h"
#include "labelfile/commands.h"
#include "labelfile/csvsource.h"
#include "labelfile/reader.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "fuzz_pc.h"
#include "support/scripted_host.h"

namespace {

using fuzzpc::Check;
using fuzzpc::Pc;

void CheckLabel() {
  const labelfile::LabelBlock& b = labelfile::labelBlock;
  Check(b.lineCount <= labelfile::labelSettings.labelHeight || b.lineCount == 0);
  Check(b.lineCount <= labelfile::MaxLabelLines);
  for (std::size_t i = 0; i < b.lineCount; ++i) Check(!b.lines[i].empty());
  Check(labelfile::LabelCopies(1) <= 999);
}

void ReadWholeFile(std::size_t size) {
  labelfile::OpenLabelFile(labelfile::labelFileName);
  // Every read consumes at least one byte or reaches the end.
  for (std::size_t steps = 0; !labelfile::AtEndOfLabelFile(); ++steps) {
    Check(steps <= size);
    labelfile::ReadNextLabel();
    CheckLabel();
  }
  labelfile::ReloadLabelFile();
  CheckLabel();
  labelfile::CloseLabelFile();
  // Passed, the labels are the same in number.
  labelfile::SetLabelReadHook(nullptr);
  labelfile::OpenLabelFile(labelfile::labelFileName);
  while (!labelfile::AtEndOfLabelFile()) labelfile::PassNextLabel();
  labelfile::CloseLabelFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stikrtest::ScriptedPc& pc = Pc();
  {
    std::ofstream out(pc.DriveRoot() + "/FUZZ.CSV", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream layout(pc.DriveRoot() + "/LAYOUT.LBL", std::ios::binary | std::ios::trunc);
    layout << "@L4\r\n.layout\r\n{1}\r\nTel: {2} {3}\r\n-\r\n{1}{2}\r\n";
  }
  pc::ResetProgramState();
  app::ShowEachLabelRead();
  labelfile::labelFileName = "C:\\FUZZ.CSV";
  std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  using Header = labelfile::CsvSettings::Header;
  labelfile::CsvSettings& s = labelfile::csvSettings;
  constexpr Header kHeaders[] = {Header::Default, Header::First, Header::None, Header::Default};
  constexpr char kSeparators[] = {0, ';', '\t', 0};
  const char* kEncodings[] = {"", "UTF-16LE", "", "WINDOWS-1252"};
  s.header = kHeaders[pick & 3];
  s.separator = kSeparators[(pick >> 2) & 3];
  s.encoding = kEncodings[(pick >> 4) & 3];
  s.layout = (pick & 0x40) != 0 ? "C:\\LAYOUT.LBL" : "";
  s.copiesColumn = (pick & 0x80) != 0 ? "2" : "";
  try {
    ReadWholeFile(size);
  } catch (const pc::HaltSignal& halt) {
    Check(halt.exitCode == 9 || halt.exitCode == 10);
    Check(!labelfile::labelFile.open);
  }
  Check(!labelfile::labelFile.open);
  return 0;
}
