#include "cli/session.h"

#include <clocale>
#include <memory>

#include "app/keyloop.h"
#include "app/startup.h"
#include "host/drive/drive.h"
#include "host/os/exit_messages.h"
#include "labelfile/reader.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"

namespace cli {

namespace {

std::unique_ptr<host::HeadlessHost> headless;

// The screen's last text, then what the printer targets kept for the end (why CUPS refused
// a job, the lines a label sheet cut), as on the terminal.
void RestoreHeadless() {
  if (headless) headless->Restore();
  host::WriteExitMessages();
}

}  // namespace

host::HeadlessHost& StartHeadless() {
  std::setlocale(LC_ALL, "");
  headless = std::make_unique<host::HeadlessHost>();
  pc::SetHost(headless.get());
  pc::ConfigureVideo(pc::VideoConfig{});
  screen::ConsoleStart();
  // Nothing is shown while the labels are read.
  labelfile::SetLabelReadHook(nullptr);
  pc::AddExitProc(RestoreHeadless);
  return *headless;
}

void EndHeadless() { headless.reset(); }

void OpenNamedLabelFile(const std::string& argument) {
  // As the program on the screen gets it: in code page 437, long names as their aliases.
  pc::String name = host::DosArgument(pc::CurrentHost().Drive(), argument);
  labelfile::labelFileName = app::LabelFilePath(name);
  labelfile::OpenLabelFile(labelfile::labelFileName);
}

}  // namespace cli
