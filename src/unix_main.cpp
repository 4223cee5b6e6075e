// stikr: the label printer on the Linux terminal. Picks the real terminal as the PC's host
// and runs the program on it.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/keyloop.h"
#include "host/charset.h"
#include "host/config.h"
#include "host/drive.h"
#include "host/exit_messages.h"
#include "host/linux_host.h"
#include "host/ports_list.h"
#include "pc/cp437.h"
#include "pc/exitcodes.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace {

constexpr char kVersion[] = "stikr 1.0\n";

constexpr char kHelp[] =
    "Usage: stikr [FILE|PATTERN]\n"
    "       stikr --ports | --help | --version\n"
    "\n"
    "Stikr shows the labels of a label file one at a time on an 80 x 25 screen and\n"
    "prints them with Epson ESC/P codes on a dot-matrix printer with label stock.\n"
    "A label file is plain text: every label is a block of lines, blocks are\n"
    "separated by empty lines, and commands in column 1 (@M margin, @L height,\n"
    "@S skip, @A attributes) set up the printing.\n"
    "\n"
    "  FILE      the label file to show; without it Stikr.LBL is taken from the\n"
    "            current directory, else from the directories of PATH, else a\n"
    "            file is picked from a list\n"
    "  PATTERN   a wildcard specification such as '*.LBL', a directory or a\n"
    "            drive: pick the file from a list\n"
    "\n"
    "Options:\n"
    "  --ports    list the printer ports LPT1 to LPT3: each target, where it is\n"
    "             set (environment, configuration file or default) and whether\n"
    "             the printer is ready now\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of the options: the next argument is a file name\n"
    "\n"
    "Printer ports:\n"
    "  LPTn prints to the target STIKR_LPTn names, else to LPTn= in the\n"
    "  configuration file, else to /dev/usb/lp(n-1) when that exists, else to\n"
    "  /dev/lp(n-1). A target is one of:\n"
    "    /dev/usb/lp0, /dev/lp0   a printer device\n"
    "    PATH                     a file: the bytes are appended\n"
    "    cups:QUEUE               a CUPS queue, one raw job per print run;\n"
    "                             cups: alone is the default destination\n"
    "    socket://HOST[:PORT]     a network printer's raw port (9100)\n"
    "    |COMMAND                 bytes piped to a command\n"
    "  A CUPS raw queue for a USB label printer, for example:\n"
    "    lpadmin -p Labels -E -v usb://Epson/LX-350 -m raw\n"
    "\n"
    "Configuration file:\n"
    "  $XDG_CONFIG_HOME/stikr/stikr.conf, else ~/.config/stikr/stikr.conf:\n"
    "  KEY=value lines, # comments and blank lines; the keys are LPT1, LPT2 and\n"
    "  LPT3. For example:\n"
    "    LPT1=cups:Labels\n"
    "    LPT2=socket://labels.example.net:9100\n"
    "  A line that is not a setting ends the program (exit status 78).\n"
    "\n"
    "Environment:\n"
    "  STIKR_LPT1, STIKR_LPT2, STIKR_LPT3\n"
    "             the targets of LPT1 to LPT3, over the configuration file:\n"
    "               STIKR_LPT1=cups:Labels stikr\n"
    "               STIKR_LPT1=/dev/usb/lp0 stikr\n"
    "  STIKR_CHARSET\n"
    "             how label files are read: auto (the default: UTF-8 lines as\n"
    "             UTF-8, others as code page 437), cp437 (every byte as code page\n"
    "             437) or utf-8\n"
    "  NO_COLOR   when set and not empty, the monochrome look on any terminal\n"
    "  STIKR_BACKGROUND\n"
    "             black (the default): the PC's black background everywhere;\n"
    "             terminal: normal text and blanks in the terminal's own colours\n"
    "\n"
    "The terminal must be at least 80 columns wide and 25 rows high.\n"
    "Keys: F1 help, Space/Down next label, P print, M margin, H home, N new file,\n"
    "R ruler, Esc exit.\n"
    "\n"
    "The manual: man stikr\n";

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

enum class Option { None, Help, Version, Ports, EndOfOptions, Unknown };

// Only the first argument can be an option. DOS knew no names that begin with "--", so
// such an argument is an option; "--" lets a file of such a name be given all the same.
Option OptionOf(int argc, char** argv) {
  if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0) return Option::None;
  if (std::strcmp(argv[1], "--help") == 0) return Option::Help;
  if (std::strcmp(argv[1], "--version") == 0) return Option::Version;
  if (std::strcmp(argv[1], "--ports") == 0) return Option::Ports;
  if (std::strcmp(argv[1], "--") == 0) return Option::EndOfOptions;
  return Option::Unknown;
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

int RunProgram(const std::vector<const char*>& arguments) {
  std::setlocale(LC_ALL, "");
  std::string error, cwd;
  if (!host::HostWorkingDirectory(cwd)) {
    std::fprintf(stderr, "stikr: %s\n", host::kNoWorkingDirectory);
    return pc::exitcode::kRefused;
  }
  if (!TakeCharsetSetting()) return 1;
  terminalHost = host::LinuxHost::Open(error);
  if (!terminalHost) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return pc::exitcode::kRefused;
  }
  pc::SetHost(terminalHost.get());
  pc::ConfigureVideo(terminalHost->VideoConfiguration());
  // The program gets its arguments as DOS has them: in code page 437, long names as aliases.
  std::vector<std::string> dosArguments(arguments.begin(), arguments.end());
  for (std::size_t i = 1; i < dosArguments.size(); ++i) {
    dosArguments[i] = host::DosArgument(terminalHost->Drive(), arguments[i]).str();
  }
  std::vector<const char*> dosPointers;
  for (const std::string& argument : dosArguments) dosPointers.push_back(argument.c_str());
  pc::SetCommandLine(static_cast<int>(dosPointers.size()), dosPointers.data());
  // First registered, so it runs last: the terminal is given back after everything else.
  pc::AddExitProc(RestoreTerminal);
  pc::Halt(app::Main());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> arguments(argv, argv + argc);
  switch (OptionOf(argc, argv)) {
    case Option::Help:
      return Answers(kHelp) ? pc::exitcode::kSuccess : pc::exitcode::kRefused;
    case Option::Version:
      return Answers(kVersion) ? pc::exitcode::kSuccess : pc::exitcode::kRefused;
    case Option::Ports:
      if (!ConfigUsable()) return host::kConfigErrorExit;
      host::ListPorts(stdout);
      return std::fflush(stdout) == 0 ? pc::exitcode::kSuccess : pc::exitcode::kRefused;
    case Option::Unknown:
      std::fprintf(stderr, "stikr: unknown option '%s' (see 'stikr --help')\n", argv[1]);
      return pc::exitcode::kRefused;
    case Option::EndOfOptions:
      arguments.erase(arguments.begin() + 1);
      break;
    case Option::None:
      break;
  }
  if (!ConfigUsable()) return host::kConfigErrorExit;
  return RunProgram(arguments);
}
