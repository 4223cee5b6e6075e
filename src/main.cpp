// stikr: the label printer on the Linux terminal. Picks the real terminal as the PC's host
// and runs the program on it.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/main.h"
#include "host/terminal.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace {

constexpr char kVersion[] = "stikr 1.0\n";

constexpr char kHelp[] =
    "Usage: stikr [FILE|PATTERN]\n"
    "\n"
    "Stikr shows the labels of a label file one at a time on an 80 x 25 screen and\n"
    "prints them on a dot-matrix printer (Epson ESC/P) on continuous label stock.\n"
    "A label file is plain text: every label is a block of lines, blocks are\n"
    "separated by empty lines, and commands in column 1 set the margin, the label\n"
    "height, the lines between labels and the printer attributes of each line.\n"
    "\n"
    "  FILE      the label file to show; without it Stikr.LBL is taken from the\n"
    "            current directory, else from the directories of PATH, else a\n"
    "            file is picked from a list\n"
    "  PATTERN   a wildcard specification such as '*.LBL' or a directory: pick\n"
    "            the file from a list\n"
    "\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment:\n"
    "  STIKR_LPT1, STIKR_LPT2, STIKR_LPT3\n"
    "             where the printer ports LPT1 to LPT3 print: a device or a file\n"
    "             (bytes are appended), or |command (bytes are piped to it, for\n"
    "             example a spooler's raw mode). Without it LPTn prints to\n"
    "             /dev/usb/lp(n-1) when that exists, else to /dev/lp(n-1).\n"
    "\n"
    "The terminal must be at least 80 columns wide and 25 rows high.\n"
    "Keys: F1 help, Space/Down next label, P print, M margin, H home, N new file,\n"
    "R ruler, Esc exit.\n";

// Owns the terminal. The PC layer gets only a plain pointer through SetHost, so this object must
// outlive everything that runs on that host.
std::unique_ptr<host::TerminalHost> terminalHost;

// Exit procedures take no argument, so the terminal is reached through the global. The printers'
// exit procedure is added later, at the first printer opening, and so runs before this one.
void RestoreTerminal() {
  if (terminalHost) terminalHost->Restore();
}

// The flush is part of the test, because buffered output may fail only when it is really written,
// as on a full disk. A false becomes exit code 1 in main.
bool Answers(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both options are answered before the terminal is opened, so they also work with output sent to
  // a pipe or a file. Only the first argument is compared.
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) return Answers(kHelp) ? 0 : 1;
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) return Answers(kVersion) ? 0 : 1;

  std::setlocale(LC_ALL, "");
  std::string error;
  terminalHost = host::TerminalHost::Open(error);
  // No exit procedure is registered yet, so a plain return is enough here.
  if (!terminalHost) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return 1;
  }
  // The calls in pc/dos.cpp go to the current host, so it has to be set before app::Main runs.
  pc::SetHost(terminalHost.get());
  pc::ConfigureVideo(terminalHost->VideoConfiguration());
  pc::SetCommandLine(argc, argv);
  // First registered, so it runs last: the terminal is given back after everything else.
  pc::AddExitProc(RestoreTerminal);
  // The result goes to Halt instead of being returned, so that the program ends by way of the exit
  // procedures.
  pc::Halt(app::Main());
}
