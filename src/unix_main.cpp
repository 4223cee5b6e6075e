// stikr: the label printer on the Linux terminal. Reads the command line, and picks the real
// terminal as the PC's host for the screen, or a host without one for printing alone.
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/keyloop.h"
#include "cli/options.h"
#include "cli/previewcommand.h"
#include "cli/printcommand.h"
#include "cli/sheets.h"
#include "cli/startcommand.h"
#include "host/drive/drive.h"
#include "host/linux_host.h"
#include "host/os/exit_messages.h"
#include "host/printers/ports_list.h"
#include "host/settings/charset.h"
#include "host/settings/config.h"
#include "pc/cp437.h"
#include "pc/exitcodes.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace {

std::unique_ptr<host::LinuxHost> terminalHost;

void RestoreTerminal() {
  if (terminalHost) terminalHost->Restore();
  host::WriteExitMessages();
}


// A configuration file that cannot be used ends the program before anything else is done.
bool ConfigUsable() {
  std::string message;
  if (host::LoadConfig(message)) return true;
  std::fprintf(stderr, "stikr: %s\n", message.c_str());
  return false;
}

bool Answers(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

// Hands the label files' character set (STIKR_CHARSET) to the PC model; false after the
// message for a value that names none.
bool TakeCharsetSetting() {
  pc::TextCharset charset = pc::TextCharset::Auto;
  std::string error;
  if (!host::ReadCharsetSetting(charset, error)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return false;
  }
  pc::SetTextCharset(charset);
  return true;
}

// The program on the terminal; with a drive, on the label already in hand from it.
int RunProgram(const std::vector<std::string>& files, std::unique_ptr<pc::DosDrive> drive) {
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
  pc::ConfigureVideo(terminalHost->VideoConfiguration());
  // The program gets its arguments as DOS has them: in code page 437, long names as aliases.
  std::vector<std::string> dosArguments{"stikr"};
  for (const std::string& file : files) dosArguments.push_back(host::DosArgument(terminalHost->Drive(), file).str());
  std::vector<const char*> dosPointers;
  for (const std::string& argument : dosArguments) dosPointers.push_back(argument.c_str());
  pc::SetCommandLine(static_cast<int>(dosPointers.size()), dosPointers.data());
  // First registered, so it runs last: the terminal is given back after everything else.
  pc::AddExitProc(RestoreTerminal);
  pc::Halt(labelInHand ? app::MainOnLabelInHand() : app::Main());
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return pc::exitcode::kRefused;
  }
  using pc::exitcode::kRefused;
  using pc::exitcode::kSuccess;
  if (options.command == cli::Command::Help) return Answers(cli::kHelpText) ? kSuccess : kRefused;
  if (options.command == cli::Command::Version) return Answers(cli::kVersionText) ? kSuccess : kRefused;
  // A captured run is drawn from its bytes alone: no printer, drive or label file.
  if (options.command == cli::Command::Render) return cli::RunRenderCommand(options);
  if (!ConfigUsable()) return pc::exitcode::kConfigUnusable;
  cli::InstallSheets();
  if (options.command == cli::Command::Sheets) return cli::ListSheets();
  if (options.command == cli::Command::Ports) {
    host::ListPorts(stdout);
    return std::fflush(stdout) == 0 ? kSuccess : kRefused;
  }
  std::string cwd;
  if (!host::HostWorkingDirectory(cwd)) {
    std::fprintf(stderr, "stikr: %s\n", host::kNoWorkingDirectory);
    return kRefused;
  }
  if (!TakeCharsetSetting()) return kRefused;
  if (options.command == cli::Command::SheetTest) return cli::RunSheetTest(options);
  if (int code = cli::CheckSheetPorts(); code != 0) return code;
  if (options.command == cli::Command::Print) return cli::RunPrintCommand(options);
  if (options.command == cli::Command::Preview) return cli::RunPreviewCommand(options);
  std::unique_ptr<pc::DosDrive> drive;
  if (options.startLabel != 0 || options.hasFind) {
    if (int code = cli::SeekLabelOfOptions(options, drive); code != 0) return code;
  }
  return RunProgram(options.files, std::move(drive));
}
