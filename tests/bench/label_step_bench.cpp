// Steps through a whole label file one label at a time with the forward key's own step: the
// reader finds the next label and the view is redrawn into video memory at every one. Timed
// from outside by label_step.sh; the keys and the terminal are left out.
//   label_step_bench FILE     (FILE a valid 8.3 name in its directory)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/keyloop.h"
#include "app/session_flags.h"
#include "app/view.h"
#include "labelfile/reader.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "support/scripted_host.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LABELFILE\n", argv[0]);
    return 2;
  }
  std::filesystem::path file = std::filesystem::absolute(argv[1]);
  std::unique_ptr<stikrtest::ScriptedPc> pc = stikrtest::SetUpPc();
  // Drive C: is the host's root and the current directory the file's, as in the program.
  stikrtest::ScriptedHost host("/", file.parent_path().string(), pc->Temp().Path());
  pc::SetHost(&host);
  screen::ConsoleStart();
  app::ShowEachLabelRead();

  labelfile::labelFileName = file.filename().string();
  labelfile::OpenLabelFile(labelfile::labelFileName);
  // The step at the end of the file would wait for a key at the end-of-file notice.
  unsigned long labels = 0;
  while (!labelfile::AtEndOfLabelFile()) {
    std::uint16_t before = labelfile::labelNumber;
    app::ForwardStep();
    if (labelfile::labelNumber != before) ++labels;
  }
  labelfile::CloseLabelFile();
  // What the last redraw left in video memory, so none of the drawing can be left out.
  unsigned checksum = 0;
  const std::uint8_t* cells = pc::Linear(0xB800, 0);
  for (int i = 0; i < 80 * 25 * 2; ++i) checksum = checksum * 31 + cells[i];
  std::printf("%lu labels, last label %u, screen checksum %08x\n", labels, labelfile::labelNumber, checksum);
  pc::SetHost(nullptr);
  return 0;
}
