// libFuzzer target: arbitrary bytes read as a label file, label after label, on the scripted
// PC, with the column-1 commands, the embedded commands and the view behind the reader.
// A bad command ends a run the way it ends the program: through Halt, with the file closed.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/session_flags.h"
#include "app/view.h"
#include "labelfile/commands.h"
#include "labelfile/reader.h"
#include "pc/cp437.h"
#include "pc/runtime.h"
#include "pc/state.h"
#include "screen/console.h"
#include "fuzz_pc.h"
#include "support/scripted_host.h"

namespace {

using fuzzpc::Check;
using fuzzpc::Pc;

// What every label left in memory must satisfy.
void CheckInvariants() {
  const labelfile::LabelSettings& s = labelfile::labelSettings;
  Check(s.labelHeight >= 1 && s.labelHeight <= 15);
  Check(s.skipLines <= 99);
  Check(s.leftMargin >= 0 && s.leftMargin <= 255);
  for (std::size_t i = 0; i < 15; ++i) {
    bool found = false;
    for (const labelfile::PrinterAttribute& a : labelfile::PrinterAttributeTable) {
      if (a.letter == s.lineAttributeLetters[i]) found = a.codes == s.lineAttributeCodes[i];
    }
    Check(found);
  }
  Check(labelfile::labelBlock.lineCount <= labelfile::MaxLabelLines);
}

void ReadWholeFile(std::size_t size) {
  labelfile::OpenLabelFile(labelfile::labelFileName);
  CheckInvariants();
  // Every read consumes at least one byte or reaches the end.
  for (std::size_t steps = 0; !labelfile::AtEndOfLabelFile(); ++steps) {
    Check(steps <= size);
    labelfile::ReadNextLabel();
    CheckInvariants();
  }
  labelfile::ReloadLabelFile();
  CheckInvariants();
  labelfile::CloseLabelFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stikrtest::ScriptedPc& pc = Pc();
  {
    std::ofstream out(pc.DriveRoot() + "/FUZZ.LBL", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  pc::ResetProgramState();
  app::ShowEachLabelRead();
  labelfile::labelFileName = "C:\\FUZZ.LBL";
  // The last byte picks the ruler, a typed margin and the character set, so those paths are
  // fuzzed too.
  std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  app::rulerOn = (pick & 1) != 0;
  labelfile::labelSettings.marginLocked = (pick & 2) != 0;
  constexpr pc::TextCharset kCharsets[] = {pc::TextCharset::Auto, pc::TextCharset::Cp437, pc::TextCharset::Utf8,
                                           pc::TextCharset::Auto};
  pc::SetTextCharset(kCharsets[(pick >> 2) & 3]);
  try {
    ReadWholeFile(size);
  } catch (const pc::HaltSignal& halt) {
    Check(halt.exitCode == 3 || halt.exitCode == 4 || halt.exitCode == 5);
    Check(!labelfile::labelFile.open);
  }
  Check(!labelfile::labelFile.open);
  return 0;
}
