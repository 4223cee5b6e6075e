// The command line of the program: what to do and the options that say how.
//
// Options are read with getopt_long: before or after the file, as "--opt value", "--opt=value"
// or a short form ("-c 3", "-c3"), until "--". Each option is one entry of the table in
// options.cpp (its names, whether it takes a value, the commands it goes with and what it
// sets), so a new one is a new field here and a new entry there, with its line in the help.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/labelselection.h"
#include "cli/mailinglist.h"

namespace cli {

enum class Command {
  Run,      // the program on the screen
  Print,    // --print: print without the screen
  Preview,  // --preview: draw what --print would send
  Render,   // --render: draw a print run captured earlier
  Ports,    // --ports: list the printer ports
  Sheets,     // --sheets: list the label sheet templates
  SheetTest,  // --sheet-test TEMPLATE: the alignment page
  Help,     // --help
  Version,  // --version
};

// The file name that stands for standard input (as a file to read) or standard output (as
// --output).
inline constexpr char kStandardStream[] = "-";

struct Options {
  Command command = Command::Run;
  std::vector<std::string> files;  // the arguments that are not options: the file (or pattern)

  // --label N and --find TEXT: where the screen starts.
  std::uint32_t startLabel = 0;
  std::string findText;
  bool hasFind = false;

  // --print and the options that go with it.
  app::LabelSelection labels;
  bool labelsGiven = false;
  std::uint16_t copies = 1;
  int port = 1;
  bool portGiven = false;
  std::string output;  // "-" for standard output; empty: the port (the preview: beside FILE)
  bool quiet = false;

  // --ports [N]: the one port to list, 0 for all three.
  int portsPort = 0;

  // --preview and --render: the labels' width (0: the drawing's default), and the lines from
  // one label to the next in a captured run (0: found from the stream).
  double widthInches = 0;
  int pitch = 0;
  int page = 0;  // --page N: that page of the drawing alone (0: every page)

  // --csv, --separator, --encoding, --layout, --header, --no-header, --copies-column.
  MailingListOptions mailing;

  // Label sheets: the first free position (--start, 0: the port's own), the template of a
  // preview on sheets (--sheet) and of the alignment page (--sheet-test).
  int sheetStart = 0;
  std::string sheetTemplate;
};

// Reads argv; false with a message (for "stikr: MESSAGE") when the command line is wrong.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

extern const char kHelpText[];
extern const char kVersionText[];

}  // namespace cli
