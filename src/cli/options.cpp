/*
 * Turns a command line into an Options structure, driven by the table kOptions. The tables for
 * getopt_long are built from its rows, and each option found is led back to its row by its code;
 * TakeOption checks how it was given and calls the row's setter, which stores the value or writes
 * a message. When the whole line has been read, Consistent checks the options against each other,
 * because they may come in any order. The first problem met ends the parse with false and its
 * message.
 */
#include "cli/options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

#include "preview/report.h"

namespace cli {

const char kVersionText[] = "stikr 1.0\n";

// The ranges in this text are typed by hand and not taken from the setters below: a changed limit,
// such as the 999 of SetCopies, has to be changed here as well.
const char kHelpText[] =
    "Usage: stikr [FILE|PATTERN]\n"
    "       stikr --label N | --find TEXT  FILE\n"
    "       stikr --print [--labels LIST] [--copies N] [--port N | --output PATH]\n"
    "                     [--quiet] FILE\n"
    "       stikr --preview [--labels LIST] [--width INCHES] [--page N]\n"
    "                       [--output FILE] FILE\n"
    "       stikr --render [--width INCHES] [--pitch LINES] [--page N]\n"
    "                      [--output FILE] FILE.prn\n"
    "       stikr --print|--preview --start N ...   (label sheets)\n"
    "       stikr --preview --sheet TEMPLATE [--start N] [--output FILE] FILE\n"
    "       stikr --sheet-test TEMPLATE [--port N | --output FILE.pdf]\n"
    "       stikr --ports [N] | --sheets | --help | --version\n"
    "  Mailing lists (a .csv, .tsv or .tab FILE, or --csv) also take:\n"
    "       [--layout FILE] [--header | --no-header] [--separator C]\n"
    "       [--encoding NAME] [--copies-column NAME]\n"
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
    "Options, in any order, before or after FILE; --opt=VALUE works too:\n"
    "  --label N      start the screen at label N of FILE\n"
    "  --find TEXT    start the screen at the first label of FILE with a line\n"
    "                 that contains TEXT (capitals and small letters alike)\n"
    "  -p, --print    print FILE without the screen and exit; needs no terminal.\n"
    "                 Each copy is what the P key prints with that label shown,\n"
    "                 and the whole run is one job for the printer\n"
    "  -l, --labels LIST\n"
    "                 with --print or --preview: only these labels, in file\n"
    "                 order, each once. LIST is numbers and ranges separated\n"
    "                 by commas: 7, 3-9, 12- (to the end), -4 (from the first),\n"
    "                 1,5,9-11\n"
    "  -c, --copies N with --print: N copies of each label, 1 to 999 (default 1)\n"
    "  -P, --port N   with --print: print on LPTN, 1 to 3 (default 1)\n"
    "  -o, --output PATH\n"
    "                 with --print: write the bytes to the file PATH (made anew)\n"
    "                 instead of a port; - is standard output.\n"
    "                 With --preview or --render: the drawing's file, a PNG when\n"
    "                 PATH ends in .png, else a PDF\n"
    "  -q, --quiet    with --print: no summary line at the end\n"
    "  --preview      draw what --print would send for FILE, true to scale, on\n"
    "                 the label stock: each label's outline at its height and\n"
    "                 skip, every line in its print mode where the printer puts\n"
    "                 it. A line past the label's right edge is drawn red and\n"
    "                 named on stderr (label and line). Written beside FILE as\n"
    "                 a PDF (Stikr.LBL: Stikr.pdf) unless --output names a file\n"
    "  --render       draw the bytes of a print run captured earlier, such as\n"
    "                 build/lpt1.prn from 'make run', the same way; printer codes\n"
    "                 that Stikr does not send are drawn as red marks and named\n"
    "  --width INCHES with --preview or --render: the labels' width, a plain\n"
    "                 decimal above 0 and at most 15 (default 3.5)\n"
    "  --pitch LINES  with --render: lines from one label to the next (height\n"
    "                 plus skip), 1 to 114; without it, found from the blank\n"
    "                 lines of the stream\n"
    "  --page N       with --preview or --render: draw page N alone. A PNG of\n"
    "                 more than one page is one file a page: NAME-1.png, ...\n"
    "  --start N      with --print or --preview on label sheets: begin at\n"
    "                 position N of the first sheet (1 = top left, row by row)\n"
    "  --sheet TEMPLATE\n"
    "                 with --preview: draw the pages on that template's sheets,\n"
    "                 outlines included (--port N: the sheets of a sheet port).\n"
    "                 PNG output gives one image per page (NAME-1.png, ...)\n"
    "  --sheet-test TEMPLATE\n"
    "                 the alignment page: every position's outline and number,\n"
    "                 a 10 mm and a 1 in ruler and the offset, printed on the\n"
    "                 sheet port --port N or written to --output FILE.pdf\n"
    "  --sheets       list the label sheet templates with their geometry\n"
    "  --ports [N]    list the printer ports LPT1 to LPT3 (or LPTN alone): each\n"
    "                 target, where it is set (environment, configuration file\n"
    "                 or default) and whether the printer is ready now, or why\n"
    "                 not; with N, exit 8 when LPTN is not ready\n"
    "  --csv          read FILE as a mailing list (CSV) whatever its name\n"
    "  --layout FILE  a mailing list's layout: the first label of the label file\n"
    "                 FILE, with placeholders such as {Name} (a column of the\n"
    "                 header) or {3} (the third column); default CSV_LAYOUT\n"
    "  --header       the mailing list's first record is its header (the default\n"
    "                 with a layout)\n"
    "  --no-header    the mailing list has no header: {1}, {2}... only\n"
    "  --separator C  the mailing list's separator (, ; or tab ...); without it,\n"
    "                 found from the first line\n"
    "  --encoding NAME  the mailing list's encoding, any name iconv knows (default\n"
    "                 CSV_ENCODING, else UTF-8, UTF-16 by its byte-order mark, or\n"
    "                 Windows-1252 when the bytes are not UTF-8)\n"
    "  --copies-column NAME  with --print or --preview: each record's copies from\n"
    "                 this column, 0 to 999 (an empty cell is 1)\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end of the options: what follows are file names\n"
    "\n"
    "FILE - is standard input for --print, --preview and --render (with --csv, a\n"
    "mailing list): it is read once, so both passes of --print see the same\n"
    "bytes. A file named -h is given as ./-h or after --. An option given twice\n"
    "is refused; a value that is an option itself is given as --output=--labels.\n"
    "\n"
    "--print reads FILE through once before it prints anything: a bad command\n"
    "prints nothing. On a terminal a run of more than a second shows its progress.\n"
    "It ends with a line such as \"Printed 200 labels, 400 copies, on LPT1\".\n"
    "Ctrl-C or SIGTERM stops it after the copy in progress; the line then names\n"
    "the next label, so --labels N- goes on from there.\n"
    "\n"
    "Examples:\n"
    "  stikr --print mailing.lbl                    every label once, on LPT1\n"
    "  stikr --print --labels 41-57 mailing.lbl     again after a paper jam\n"
    "  stikr --print --copies 3 --labels 1,5 a.lbl  three of labels 1 and 5\n"
    "  stikr --print --output - mailing.lbl | lp -d LABELS -o raw\n"
    "  stikr --find smith mailing.lbl               show the first Smith\n"
    "  stikr --preview --labels 1-3 --output a.png mailing.lbl\n"
    "  stikr --render build/lpt1.prn                -> build/lpt1.pdf\n"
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
    "    sheet:TEMPLATE[,fit]:DEST  labels on sheets as a PDF: DEST is cups:QUEUE,\n"
    "                             cups: or a PDF file ('man stikr': LABEL SHEETS)\n"
    "  A CUPS raw queue for a USB label printer, for example:\n"
    "    lpadmin -p Labels -E -v usb://Epson/LX-350 -m raw\n"
    "\n"
    "Configuration file:\n"
    "  $XDG_CONFIG_HOME/stikr/stikr.conf, else ~/.config/stikr/stikr.conf:\n"
    "  KEY=value lines, # comments and blank lines; the keys are LPT1, LPT2,\n"
    "  LPT3, CHARSET, BACKGROUND, CODEPAGE, LPT1_TABLE to LPT3_TABLE, CSV_ENCODING\n"
    "  and CSV_LAYOUT, with the values of the STIKR_ variables below, which win\n"
    "  over the file. For example:\n"
    "    LPT1=cups:Labels\n"
    "    LPT2=socket://labels.example.net:9100\n"
    "    CHARSET=cp437\n"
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
    "  STIKR_CODEPAGE\n"
    "             the PC's code page: 437 (the default), 850, 852, 858, 860, 863,\n"
    "             865 or 866, on the screen, in names and on paper\n"
    "  STIKR_LPT1_TABLE, STIKR_LPT2_TABLE, STIKR_LPT3_TABLE\n"
    "             send: select the code page's table on an ESC/P2 printer after\n"
    "             each reset; off (the default): set it on the printer's panel\n"
    "  NO_COLOR   when set and not empty, the monochrome look on any terminal\n"
    "  STIKR_BACKGROUND\n"
    "             black (the default): the PC's black background everywhere;\n"
    "             terminal: normal text and blanks in the terminal's own colours\n"
    "\n"
    "Exit status:\n"
    "  0 done; 1 a wrong command line, or no usable terminal; 2 the label file\n"
    "  (or the file to --render) is not found; 3, 4, 5 a bad command in the\n"
    "  label file; 6 no label of that number (--label, --labels); 7 no label\n"
    "  contains the text (--find);\n"
    "  8 the printer or the output is not ready (--print); 9 a mailing list\n"
    "  that is not well-formed CSV, or a copies cell not 0 to 999; 10 a layout\n"
    "  placeholder or --copies-column that names no column; 27 no file chosen;\n"
    "  100 read error; 101 write error; 160 printer write error; 255 Ctrl-C\n"
    "  while printing on the screen; 130, 143 and 129 stopped by SIGINT,\n"
    "  SIGTERM or SIGHUP; 78 an unusable configuration file.\n"
    "\n"
    "The terminal must be at least 80 columns wide and 25 rows high.\n"
    "Keys: F1 help, Space/Down next label, P print, M margin, H home, N new file,\n"
    "R ruler, Esc exit; Up/PgUp the label before, End the last, G go to a label,\n"
    "/ find a text, F3 find the next.\n"
    "\n"
    "The manual: man stikr\n";

namespace {

using Setter = bool (*)(Options& options, std::string_view value, std::string& error);

// The commands an option goes with; 0 for any.
enum GoesWith : unsigned { kAny = 0, kWithPrint = 1, kWithPreview = 2, kWithRender = 4, kWithSheetTest = 8 };

// One row of kOptions. The name, the short name and takesValue shape what getopt_long accepts,
// addsUp is read by TakeOption, and goesWith is read by Consistent after the whole line has been
// parsed, so that --copies may stand before --print.
struct OptionSpec {
  const char* name;  // the long name, without its "--"
  char shortName;    // 0: none
  bool takesValue;
  // A set of GoesWith bits, joined with |; one shared bit with the command in force is enough for
  // the option to be accepted.
  unsigned goesWith;
  bool addsUp;       // may be given more than once (the manual says how the values add up)
  // Gets an empty value for an option that takes none; on false it has filled in the error.
  Setter set;
};

// A whole number from low to high, digits only; leading zeros count for nothing.
bool Number(std::string_view text, long low, long high, long& value) {
  // Signs, blanks and decimal points are refused along with the empty text, so "+5" and "5 " are
  // no numbers here.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // Zeros in front are dropped before the length is checked, so 0000000012 passes as 12 although
  // it has ten digits. A text of zeros alone has no first digit to start from and is read as one
  // 0.
  std::size_t first = text.find_first_not_of('0');
  std::string_view digits = first == std::string_view::npos ? std::string_view("0") : text.substr(first);
  // Nine digits reach 999999999 at most, which fits a 32-bit long, so the sum below cannot
  // overflow. A limit above that number would need a change here too.
  if (digits.size() > 9) return false;
  value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  // The value has been written even when the range refuses it, so callers use it just after a true
  // result.
  return value >= low && value <= high;
}

bool SetLabel(Options& o, std::string_view value, std::string& error) {
  long n = 0;
  // Starting from 1 keeps 0 free: Consistent reads a startLabel of 0 as no --label given.
  if (!Number(value, 1, 999999999, n)) {
    error = "--label needs a label number from 1, not '" + std::string(value) + "'";
    return false;
  }
  o.startLabel = static_cast<std::uint32_t>(n);
  return true;
}

bool SetFind(Options& o, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--find needs a text to look for";
    return false;
  }
  o.findText = value;
  // Consistent goes by this flag to see that --find was given.
  o.hasFind = true;
  return true;
}

// Gives the option that chose a command, for messages and for the conflict check. The empty name
// of the remaining commands is relied on by SetWork, which takes it to mean that none of these
// four has been chosen yet.
const char* CommandName(Command command) {
  switch (command) {
    case Command::Print: return "--print";
    case Command::Preview: return "--preview";
    case Command::Render: return "--render";
    case Command::SheetTest: return "--sheet-test";
    default: return "";
  }
}

// The work without the screen is one command at a time.
bool SetWork(Options& o, Command command, std::string& error) {
  // With --print already taken, --preview is refused with both names in the message. A command
  // without a name, such as Run, gives way to the new one.
  if (*CommandName(o.command) != '\0' && o.command != command) {
    error = std::string(CommandName(o.command)) + " and " + CommandName(command) + " cannot be given together";
    return false;
  }
  o.command = command;
  return true;
}

bool SetPrint(Options& o, std::string_view, std::string& error) { return SetWork(o, Command::Print, error); }
bool SetPreview(Options& o, std::string_view, std::string& error) { return SetWork(o, Command::Preview, error); }
bool SetRender(Options& o, std::string_view, std::string& error) { return SetWork(o, Command::Render, error); }

bool SetLabels(Options& o, std::string_view value, std::string& error) {
  o.labelsGiven = true;
  // Parse writes the selection and, on failure, the message itself, so its result is passed on as
  // it is.
  return app::LabelSelection::Parse(value, o.labels, error);
}

bool SetCopies(Options& o, std::string_view value, std::string& error) {
  long n = 0;
  if (!Number(value, 1, 999, n)) {
    error = "--copies needs a number from 1 to 999, not '" + std::string(value) + "'";
    return false;
  }
  // Number has held the value to 999, so the narrowing loses nothing.
  o.copies = static_cast<std::uint16_t>(n);
  return true;
}

// Shared by the value of --port and by the argument after --ports; the caller gives the option's
// name so that the message fits either.
bool PortNumber(const char* option, std::string_view value, int& port, std::string& error) {
  long n = 0;
  if (!Number(value, 1, 3, n)) {
    error = std::string(option) + " needs 1, 2 or 3, not '" + std::string(value) + "'";
    return false;
  }
  port = static_cast<int>(n);
  return true;
}

bool SetPort(Options& o, std::string_view value, std::string& error) {
  o.portGiven = true;
  return PortNumber("--port", value, o.port, error);
}

bool SetOutput(Options& o, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--output needs a file name, or - for standard output";
    return false;
  }
  o.output = value;
  return true;
}

bool SetWidth(Options& o, std::string_view value, std::string& error) {
  // ParseWidth gets the option's own field to write to, so there is no separate copy step as in
  // the setters for whole numbers.
  if (!preview::ParseWidth(std::string(value), o.widthInches)) {
    error = "--width needs inches as a plain decimal above 0, at most 15, not '" + std::string(value) + "'";
    return false;
  }
  return true;
}

// --pitch: the lines from one label to the next, at most a label's lines.
bool SetPitch(Options& o, std::string_view value, std::string& error) {
  long n = 0;
  // The limit and the number in the message come from the same constant, so they cannot drift
  // apart.
  if (!Number(value, 1, preview::kMostLinesPerLabel, n)) {
    error = "--pitch needs a number of lines from 1 to " + std::to_string(preview::kMostLinesPerLabel) + ", not '" +
            std::string(value) + "'";
    return false;
  }
  o.pitch = static_cast<int>(n);
  return true;
}

// The largest number of nine digits, which is as far as Number reads; it also fits the int that
// SetPage stores it in.
constexpr long kMostPages = 999999999;

bool SetPage(Options& o, std::string_view value, std::string& error) {
  long n = 0;
  if (!Number(value, 1, kMostPages, n)) {
    error = "--page needs a page number from 1 to " + std::to_string(kMostPages) + ", not '" + std::string(value) + "'";
    return false;
  }
  o.page = static_cast<int>(n);
  return true;
}

// ---- Label sheets.

bool SetSheets(Options& o, std::string_view, std::string&) {
  // Set without the conflict check of SetWork: like --ports, --help and --version, this replaces a
  // command given before it.
  o.command = Command::Sheets;
  return true;
}

bool SetStart(Options& o, std::string_view value, std::string& error) {
  long n = 0;
  // The upper bound is the same whatever the template; how many positions the sheet in use has is
  // not looked at here.
  if (!Number(value, 1, 9999, n)) {
    error = "--start needs a position on the sheet from 1, not '" + std::string(value) + "'";
    return false;
  }
  o.sheetStart = static_cast<int>(n);
  return true;
}

// Also called by SetSheetTest, so an empty value of --sheet-test gets this same message.
bool SetSheetTemplate(Options& o, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--sheet needs a template (see 'stikr --sheets')";
    return false;
  }
  o.sheetTemplate = value;
  return true;
}

bool SetSheetTest(Options& o, std::string_view value, std::string& error) {
  // The template is checked first: when it is empty, the command stays as it was and the message
  // about the template is the one kept. Only then does SetWork look for a conflict with another
  // command.
  return SetSheetTemplate(o, value, error) && SetWork(o, Command::SheetTest, error);
}

// ---- The rest.

bool SetQuiet(Options& o, std::string_view, std::string&) {
  o.quiet = true;
  return true;
}

bool SetPorts(Options& o, std::string_view, std::string&) {
  o.command = Command::Ports;
  return true;
}

bool SetHelp(Options& o, std::string_view, std::string&) {
  o.command = Command::Help;
  return true;
}

bool SetVersion(Options& o, std::string_view, std::string&) {
  o.command = Command::Version;
  return true;
}

// Both commands that draw, for the options whose meaning does not depend on where the bytes come
// from.
constexpr unsigned kWithDrawing = kWithPreview | kWithRender;

// An option of mailing lists, which sets its part of the options.
template <bool (*Set)(MailingListOptions&, std::string_view, std::string&)>
bool Mailing(Options& o, std::string_view value, std::string& error) {
  // The setter is a template argument, so each use in the table is a plain function that fits the
  // Setter pointer, which could not carry a setter along as data.
  return Set(o.mailing, value, error);
}

// Every option the command line takes; getopt_long's table is made from it. A new option is
// a row here.
const OptionSpec kOptions[] = {
    {"label", 0, true, kAny, false, SetLabel},
    {"find", 0, true, kAny, false, SetFind},
    {"print", 'p', false, kAny, false, SetPrint},
    {"preview", 0, false, kAny, false, SetPreview},
    {"render", 0, false, kAny, false, SetRender},
    {"labels", 'l', true, kWithPrint | kWithPreview, false, SetLabels},
    {"copies", 'c', true, kWithPrint, false, SetCopies},
    {"port", 'P', true, kWithPrint | kWithPreview | kWithSheetTest, false, SetPort},
    {"output", 'o', true, kWithPrint | kWithDrawing | kWithSheetTest, false, SetOutput},
    {"quiet", 'q', false, kWithPrint, false, SetQuiet},
    {"width", 0, true, kWithDrawing, false, SetWidth},
    {"pitch", 0, true, kWithRender, false, SetPitch},
    {"page", 0, true, kWithDrawing, false, SetPage},
    {"sheets", 0, false, kAny, false, SetSheets},
    {"start", 0, true, kWithPrint | kWithPreview, false, SetStart},
    {"sheet", 0, true, kWithPreview, false, SetSheetTemplate},
    {"sheet-test", 0, true, kAny, false, SetSheetTest},
    {"ports", 0, false, kAny, false, SetPorts},
    {"help", 'h', false, kAny, false, SetHelp},
    {"version", 'V', false, kAny, false, SetVersion},
    // Mailing lists (cli/mailinglist.h).
    {"csv", 0, false, kAny, false, Mailing<SetCsv>},
    {"separator", 0, true, kAny, false, Mailing<SetSeparator>},
    {"encoding", 0, true, kAny, false, Mailing<SetEncoding>},
    {"layout", 0, true, kAny, false, Mailing<SetLayout>},
    {"header", 0, false, kAny, false, Mailing<SetHeader>},
    {"no-header", 0, false, kAny, false, Mailing<SetNoHeader>},
    {"copies-column", 0, true, kWithPrint | kWithPreview, false, Mailing<SetCopiesColumn>},
};
// Counted from the table, so a new row is taken up by the loops and by the counts in ParseOptions
// without another change.
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));

// getopt_long's code of an option: its short name, or one past the bytes for a long name alone.
int CodeOf(int index) {
  // Codes from 256 up cannot meet a short name: print gives 'p', while preview, at index 3 and
  // without a short name, gives 259. The code depends on the row's place, so it holds for this
  // table alone and is not a lasting number.
  char shortName = kOptions[index].shortName;
  return shortName != 0 ? shortName : 256 + index;
}

// The index in kOptions of an option getopt_long gave back by its code, or -1.
int IndexOf(int code) {
  // The reverse of CodeOf, by trying each row. The -1 for a code without a row is used as an
  // answer by Refusal and LooksLikeOption, so it must be tested before it serves as an index.
  for (int i = 0; i < kOptionCount; ++i) {
    if (CodeOf(i) == code) return i;
  }
  return -1;
}

std::vector<option> LongOptions() {
  std::vector<option> longs;
  for (int i = 0; i < kOptionCount; ++i) {
    // With a null flag pointer getopt_long returns the code given last, instead of storing it
    // somewhere and returning 0.
    longs.push_back(option{kOptions[i].name, kOptions[i].takesValue ? required_argument : no_argument, nullptr,
                           CodeOf(i)});
  }
  // getopt_long finds the end of the table by this row of zeros; without it, it would read on past
  // the last option.
  longs.push_back(option{nullptr, 0, nullptr, 0});
  return longs;
}

// "-" first: the other arguments come back in their places, whatever POSIXLY_CORRECT says; ":"
// next: a missing value is told apart from an unknown option.
std::string ShortOptions() {
  // With the rows as they stand the result is "-:pl:c:P:o:qhV".
  std::string shorts = "-:";
  for (const OptionSpec& spec : kOptions) {
    if (spec.shortName == 0) continue;
    shorts += spec.shortName;
    // A single colon after the letter makes the value required, either joined to it as in -c3 or
    // in the next word.
    if (spec.takesValue) shorts += ':';
  }
  return shorts;
}

std::string LongName(int index) { return std::string("--") + kOptions[index].name; }

// The options whose long names begin with `prefix` (getopt_long takes a unique one).
std::vector<int> NamesBeginningWith(std::string_view prefix) {
  std::vector<int> found;
  for (int i = 0; i < kOptionCount; ++i) {
    std::string_view name = kOptions[i].name;
    // An exact name wins alone, even over longer names already found: "sheet" also begins
    // "sheets", which stands before it in the table, and "label" begins "labels".
    if (name == prefix) return {i};
    // A prefix may fit several rows: "he" finds both "header" and "help", which Refusal reports as
    // ambiguous.
    if (name.substr(0, prefix.size()) == prefix) found.push_back(i);
  }
  return found;
}

// A word that is an option itself: "--", a long name (or a prefix of one), a known short form.
bool LooksLikeOption(std::string_view word) {
  // A lone "-" is too short to be an option, so it stays usable as a value, as in --output - for
  // standard output.
  if (word.size() < 2 || word[0] != '-') return false;
  // The name is what lies between the dashes and the "=": in "--width=4" the sign is at 7, so five
  // characters are taken. Without a "=", npos less 2 is still far more than the word holds, and
  // substr stops at its end.
  if (word[1] == '-') return word.size() == 2 || !NamesBeginningWith(word.substr(2, word.find('=') - 2)).empty();
  // Just the first letter counts: "-4" has no row and may be the value of --labels, while "-p" is
  // an option. The cast keeps bytes above 127 from turning into negative codes.
  return IndexOf(static_cast<unsigned char>(word[1])) >= 0;
}

std::string SeeHelp(std::string text) { return text + " (see 'stikr --help')"; }

// The message for what getopt_long refused: `code` is '?' or ':', `word` the argument it read.
std::string Refusal(int code, std::string_view word) {
  // getopt_long leaves the code of the option it refused in optopt: a known option used wrongly
  // has a row, an unknown letter has none, and for a long name it could not settle the code is 0.
  // The tests below go through these cases in that order.
  int index = IndexOf(optopt);
  // The ':' comes back in place of '?' because the short options have a colon right after the
  // leading "-".
  if (code == ':' && index >= 0) return SeeHelp(LongName(index) + " needs a value");
  // A known long option refused with '?' was given a value it does not take, as in --print=yes.
  if (index >= 0 && word.substr(0, 2) == "--") return LongName(index) + " takes no value";
  // The letter comes from optopt and not from the word, because in a group such as -qx the word
  // read last need not be the one with the bad letter.
  if (optopt != 0) return SeeHelp(std::string("unknown option -") + static_cast<char>(optopt));
  // What is left is a long name, so the word starts with "--" and the two dashes can be cut off
  // below. A value after "=" is dropped first, so that --he=1 is looked up and named as --he.
  std::string_view name = word.substr(0, word.find('='));
  if (NamesBeginningWith(name.substr(2)).size() > 1) return SeeHelp("option " + std::string(name) + " is ambiguous");
  return SeeHelp("unknown option " + std::string(name));
}

// Takes one option getopt_long found, with its value when it has one.
bool TakeOption(int index, const char* value, bool separateWord, std::vector<int>& counts, Options& options,
                std::string& error) {
  const OptionSpec& spec = kOptions[index];
  // The count is raised before the other checks, and the old count is compared: 0 the first time,
  // 1 the second, which is refused unless the row allows repeats. Consistent later reads the same
  // counts to see which options were given.
  if (counts[static_cast<std::size_t>(index)]++ > 0 && !spec.addsUp) {
    error = LongName(index) + " given twice";
    return false;
  }
  // A string_view must not be built from a null pointer, so an option without a value is given an
  // empty text.
  std::string_view text = value != nullptr ? value : "";
  // getopt_long takes whatever word follows as the value, so --output --labels would write to a
  // file named --labels. A value joined to its option, as in --output=--labels, is clearly meant
  // and passes.
  if (spec.takesValue && separateWord && LooksLikeOption(text)) {
    error = LongName(index) + " needs a value, not the option '" + std::string(text) + "' (for that very value, give " +
            LongName(index) + "=" + std::string(text) + ")";
    return false;
  }
  return spec.set(options, text, error);
}

// Gives the command's bit for comparison with goesWith. The 0 of the remaining commands shares no
// bit with any row, so an option tied to a command is refused beside them; Consistent also uses a
// bit other than 0 as the sign of work done without the screen.
unsigned WithBit(Command command) {
  switch (command) {
    case Command::Print: return kWithPrint;
    case Command::Preview: return kWithPreview;
    case Command::Render: return kWithRender;
    case Command::SheetTest: return kWithSheetTest;
    default: return 0;
  }
}

// "--print", "--print or --preview", "--print, --preview or --render".
std::string CommandsOf(unsigned goesWith) {
  // The names are collected first, because the word between two of them depends on whether the
  // second is the last. For --port, which has three bits, the text is "--print, --preview or
  // --sheet-test".
  std::vector<std::string> names;
  for (Command c : {Command::Print, Command::Preview, Command::Render, Command::SheetTest}) {
    if (goesWith & WithBit(c)) names.emplace_back(CommandName(c));
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// --ports alone lists every port; one argument after it names the one port to list.
bool PortsConsistent(Options& o, std::string& error) {
  // In the table --ports takes no value, so the 2 of --ports 2 arrives as a file name and is read
  // as a port here. Without it portsPort keeps its default.
  if (o.files.empty()) return true;
  if (o.files.size() > 1) {
    error = "--ports takes one port number, 1, 2 or 3";
    return false;
  }
  return PortNumber("--ports", o.files[0], o.portsPort, error);
}

// The options make sense together.
bool Consistent(Options& o, const std::vector<int>& counts, std::string& error) {
  // These commands do not look at the other options, so nothing given beside them is checked for
  // sense.
  if (o.command == Command::Help || o.command == Command::Version || o.command == Command::Sheets) return true;
  if (o.command == Command::Ports) return PortsConsistent(o, error);
  for (int i = 0; i < kOptionCount; ++i) {
    unsigned goesWith = kOptions[i].goesWith;
    // The count tells whether an option was given, not its value: --copies 1 without --print is
    // refused too, although 1 is the default.
    if (counts[static_cast<std::size_t>(i)] > 0 && goesWith != kAny && (goesWith & WithBit(o.command)) == 0) {
      error = LongName(i) + " goes with " + CommandsOf(goesWith);
      return false;
    }
  }
  bool drawing = o.command == Command::Preview || o.command == Command::Render;
  bool seeking = o.startLabel != 0 || o.hasFind;
  // One chain, so that the first conflict found is the one reported. The order matters: the last
  // test reads files[0] for a drawing, which is there because the test for exactly one file comes
  // before it. A --copies of 1 passes beside --copies-column, and --preview may have both --port
  // and --output, since the port then names the sheets and the output the drawing.
  if (o.startLabel != 0 && o.hasFind) error = "--label and --find cannot be given together";
  else if (WithBit(o.command) != 0 && seeking)
    error = std::string("--label and --find start the screen; ") +
            (o.command == Command::Render ? "they do not go with --render"
                                          : std::string("with ") + CommandName(o.command) + " use --labels");
  else if (!o.mailing.settings.copiesColumn.empty() && o.copies != 1)
    error = "--copies and --copies-column cannot be given together";
  else if (o.portGiven && !o.output.empty() && o.command != Command::Preview)
    error = "--port and --output cannot be given together";
  else if (drawing && o.output == kStandardStream)
    error = std::string(CommandName(o.command)) + " writes a file: name it with --output";
  else if (o.command == Command::SheetTest) {
    // The alignment page is drawn without a label file. This branch returns by itself, because the
    // test further down wants exactly one file from every command that has a bit, and this one has
    // a bit too.
    if (!o.files.empty()) error = "--sheet-test takes no file";
    else if (o.output == kStandardStream)
      error = "--sheet-test writes a PDF: name it with --output, or print it with --port";
    return error.empty();
  } else if (o.command == Command::Preview && o.portGiven && !o.sheetTemplate.empty())
    error = "--sheet and --port cannot be given together: the port's sheet is drawn";
  else if (WithBit(o.command) != 0 && o.files.size() != 1)
    error = std::string(CommandName(o.command)) +
            (o.command == Command::Render ? " needs one file, of a captured print run" : " needs one label file");
  else if (seeking && o.files.size() != 1)
    error = std::string(o.hasFind ? "--find" : "--label") + " needs one label file";
  else if (o.command == Command::Run && !o.files.empty() && o.files[0] == kStandardStream)
    error = "the screen reads its keys from the terminal and its label file by name, not from standard input (-): "
            "name the file, or use --print or --preview";
  else if (drawing && o.files[0] == kStandardStream && o.output.empty())
    error = std::string(CommandName(o.command)) + " of standard input (-) needs --output to name the drawing";
  // An empty message is the sign of success, so the caller's string has to be empty on entry; text
  // left over from an earlier parse would make a good command line fail.
  return error.empty();
}

}  // namespace

// The options are reset here, but the error is not: it must come in empty, as Consistent judges by
// it. On false the options may be partly filled and are not for use.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  // getopt_long wants writable pointers; with "-" first it moves none of them.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  // An argument vector ends with a null pointer, as the one given to main does; argc does not
  // count it.
  args.push_back(nullptr);
  std::vector<option> longs = LongOptions();
  std::string shorts = ShortOptions();
  // One counter for each row of kOptions, under the same index.
  std::vector<int> counts(static_cast<std::size_t>(kOptionCount), 0);
  // Keeps getopt_long from printing messages of its own on stderr; Refusal words them instead.
  opterr = 0;
  optind = 0;  // glibc: start afresh, for a second command line in the same process
  for (;;) {
    int code = getopt_long(argc, args.data(), shorts.c_str(), longs.data(), nullptr);
    if (code == -1) break;
    // The word read last. For an option with its value in a word of its own this is the value, so
    // optarg and word are the same pointer; for --output=x or -ox optarg points into the middle of
    // the word. TakeOption is told the difference by comparing the pointers, not the texts.
    const char* word = args[static_cast<std::size_t>(optind - 1)];
    // The leading "-" of the short options makes getopt_long hand back each argument that is no
    // option under the code 1, so file names are collected in the order typed, also between
    // options.
    if (code == 1) {
      options.files.emplace_back(optarg);
    } else if (code == '?' || code == ':') {
      error = Refusal(code, word);
      return false;
    } else if (!TakeOption(IndexOf(code), optarg, optarg != nullptr && optarg == word, counts, options, error)) {
      return false;
    }
  }
  // After "--" getopt_long stops with optind at the word behind it, and the rest are taken as file
  // names unread: -- -h names a file called -h.
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  return Consistent(options, counts, error);
}

}  // namespace cli
