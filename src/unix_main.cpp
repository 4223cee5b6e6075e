// stikr: the label printer on the Linux terminal. Reads the command line and hands the work
// to its command: the program on the terminal, or one of the commands without the screen.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/options.h"
#include "cli/previewcommand.h"
#include "cli/printcommand.h"
#include "cli/session.h"
#include "cli/sheets.h"
#include "cli/startcommand.h"
#include "host/drive/drive.h"
#include "host/printers/ports_list.h"
#include "host/settings/charset.h"
#include "host/settings/codepage_setting.h"
#include "host/settings/config.h"
#include "pc/cp437.h"
#include "pc/exitcodes.h"

namespace {

using pc::exitcode::kRefused;
using pc::exitcode::kSuccess;

bool Answers(const char* text) { return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0; }

// A configuration file that cannot be used ends the program before anything else is done.
bool ConfigUsable() {
  std::string message;
  if (host::LoadConfig(message)) return true;
  std::fprintf(stderr, "stikr: %s\n", message.c_str());
  return false;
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

// Hands the code page (STIKR_CODEPAGE) and the ports' table settings to the PC model; false
// after the message for a value that names none.
bool TakeCodePageSetting() {
  std::string error;
  if (host::TakeCodePageSettings(error)) return true;
  std::fprintf(stderr, "stikr: %s\n", error.c_str());
  return false;
}

// The commands that need the configuration file and the drive.
int RunWithSettings(const cli::Options& options) {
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
  if (!TakeCharsetSetting() || !TakeCodePageSetting()) return kRefused;
  if (std::string error; !cli::MailingListEnvironmentUsable(error)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return kRefused;
  }
  if (options.command == cli::Command::SheetTest) return cli::RunSheetTest(options);
  if (int code = cli::CheckSheetPorts(); code != 0) return code;
  if (options.command == cli::Command::Print) return cli::RunPrintCommand(options);
  if (options.command == cli::Command::Preview) return cli::RunPreviewCommand(options);
  std::unique_ptr<pc::DosDrive> drive;
  if (options.startLabel != 0 || options.hasFind) {
    if (int code = cli::SeekLabelOfOptions(options, drive); code != 0) return code;
  }
  return cli::RunOnTerminal(options.files, options.mailing, std::move(drive));
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return kRefused;
  }
  if (options.command == cli::Command::Help) return Answers(cli::kHelpText) ? kSuccess : kRefused;
  if (options.command == cli::Command::Version) return Answers(cli::kVersionText) ? kSuccess : kRefused;
  // A captured run is drawn from its bytes alone (in the chosen code page): no printer, drive
  // or label file.
  if (options.command == cli::Command::Render) {
    return TakeCodePageSetting() ? cli::RunRenderCommand(options) : kRefused;
  }
  return RunWithSettings(options);
}
