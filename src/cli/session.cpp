#include "cli/session.h"

#include <clocale>
#include <cstdio>
#include <memory>

#include "app/keyloop.h"
#include "app/startup.h"
#include "cli/messages.h"
#include "cli/standard_input.h"
#include "host/drive/drive.h"
#include "host/linux_host.h"
#include "host/os/exit_messages.h"
#include "labelfile/reader.h"
#include "pc/exitcodes.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/console.h"

namespace cli {

namespace {

std::unique_ptr<host::HeadlessHost> headless;
std::unique_ptr<host::LinuxHost> terminalHost;

// The screen's last text, then what the printer targets kept for the end (why CUPS refused
// a job, the lines a label sheet cut), as on the terminal.
void RestoreHeadless() {
  if (headless) headless->Restore();
  host::WriteExitMessages();
}

void RestoreTerminal() {
  if (terminalHost) terminalHost->Restore();
  host::WriteExitMessages();
}

// The program gets its arguments as DOS has them: in code page 437, long names as aliases.
void SetDosCommandLine(const std::vector<std::string>& files) {
  std::vector<std::string> dosArguments{"stikr"};
  for (const std::string& file : files) dosArguments.push_back(host::DosArgument(terminalHost->Drive(), file).str());
  std::vector<const char*> dosPointers;
  for (const std::string& argument : dosArguments) dosPointers.push_back(argument.c_str());
  pc::SetCommandLine(static_cast<int>(dosPointers.size()), dosPointers.data());
}

}  // namespace

int RunOnTerminal(const std::vector<std::string>& files, const MailingListOptions& mailing,
                  std::unique_ptr<pc::DosDrive> drive) {
  std::setlocale(LC_ALL, "");
  std::string error;
  terminalHost = host::LinuxHost::Open(error);
  if (!terminalHost) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return pc::exitcode::kRefused;
  }
  bool labelInHand = drive != nullptr;
  if (drive) terminalHost->AdoptDrive(std::move(drive));
  pc::SetHost(terminalHost.get());
  TakeMailingListOptions(mailing, terminalHost->Drive());
  pc::ConfigureVideo(terminalHost->VideoConfiguration());
  SetDosCommandLine(files);
  // First registered, so it runs last: the terminal is given back after everything else.
  pc::AddExitProc(RestoreTerminal);
  pc::Halt(labelInHand ? app::MainOnLabelInHand() : app::Main());
}

// Sets up the headless PC (host, video, console) for a command that prints without a screen.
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

void EndHeadless() {
  EndBatchMessages();
  headless.reset();
}

void OpenNamedLabelFile(const std::string& argument, const MailingListOptions& mailing) {
  StartBatchMessages(argument);
  TakeMailingListOptions(mailing, pc::CurrentHost().Drive());
  std::string path, error;
  int stop = 0;
  int code = InputPath(argument, path, error, [&stop] { return (stop = headless ? headless->StopSignal() : 0) != 0; });
  if (code != 0) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    pc::Halt(code + stop);
  }
  // As the program on the screen gets it: in code page 437, long names as their aliases.
  pc::String name = host::DosArgument(pc::CurrentHost().Drive(), path);
  labelfile::labelFileName = app::LabelFilePath(name);
  labelfile::OpenLabelFile(labelfile::labelFileName);
}

}  // namespace cli
