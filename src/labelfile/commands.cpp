/*
 * Parses the @ commands of a label file and keeps their results in the shared labelSettings.
 * ExecuteColumnCommand picks the command by its first letter and hands the rest to
 * NumericParameter or SetLineAttributes. Numbers pass through ParseNumberInRange, which only
 * returns a code; its caller here turns that into a message. Errors go to ReportCommandError with
 * the original line, and the code after such a call relies on it not returning.
 */
#include "labelfile/commands.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

#include "labelfile/label_file.h"
#include "labelfile/text.h"
#include "pc/control_bytes.h"
#include "pc/escp.h"
#include "pc/exitcodes.h"
#include "pc/runtime.h"
#include "pc/state.h"

namespace labelfile {

namespace escp = pc::escp;

LabelSettings labelSettings;

namespace {

// Must stay below labelSettings: objects in one file are constructed in order of definition, and
// this one is given labelSettings.
pc::InitialState commandsState(labelSettings);

pc::ShortString<20> Codes(std::initializer_list<std::uint8_t> bytes) {
  return pc::ShortString<20>(std::data(bytes), bytes.size());
}

// Same order as PrinterAttributeTable, because a letter's position here is used as the index
// there. A new attribute needs an entry in both, and the message in SetLineAttributes lists the
// letters too.
constexpr std::string_view kAttributeLetters = "HWDNBECSIU";

[[noreturn]] void NumberRangeError(std::int32_t low, std::int32_t high, const pc::String& line) {
  pc::String message = "Range is ";
  message += std::to_string(low);
  message += " through ";
  message += std::to_string(high);
  ReportCommandError(pc::exitcode::kCommandRange, message, line);
}

// L, M and S: a number within the command's range, stored in its field.
std::int32_t NumericParameter(const pc::String& parameter, std::int32_t low, std::int32_t high,
                              const pc::String& line) {
  std::int32_t value = 0;
  int code = ParseNumberInRange(parameter, low, high, value);
  // -1 is the range code of ParseNumberInRange; any other nonzero code comes from Val and means
  // the text is not a number.
  if (code == -1) NumberRangeError(low, high, line);
  if (code != 0) ReportCommandError(pc::exitcode::kCommandIllegal, "Illegal char(s) - use only digits 0..9", line);
  return value;
}

}  // namespace

const std::array<PrinterAttribute, 10> PrinterAttributeTable = {{
    {'H', "Huge", "5", "Expanded + Emphasized",
     Codes({pc::control::kEsc, escp::kExpanded, escp::kOn, pc::control::kEsc, escp::kEmphasised})},
    {'W', "Wide", "8.5", "Expanded + Compressed",
     Codes({pc::control::kEsc, escp::kExpanded, escp::kOn, escp::kCompressed})},
    {'D', "Draft", "10", "Pica (power-on default)",
     Codes({pc::control::kEsc, escp::kPica})},
    {'N', "NLQ", "10", "Near Letter Quality",
     Codes({pc::control::kEsc, escp::kNlq, escp::kOn})},
    {'B', "Bold", "10", "Pica + Emphasized",
     Codes({pc::control::kEsc, escp::kPica, pc::control::kEsc, escp::kEmphasised})},
    {'E', "Elite", "12", "Elite",
     Codes({pc::control::kEsc, escp::kElite})},
    {'C', "Compress", "17.125", "Compressed",
     Codes({escp::kCompressed})},
    {'S', "Small", "20", "Compressed + Elite",
     Codes({escp::kCompressed, pc::control::kEsc, escp::kElite})},
    {'I', "Italic", "10", "Italic + Emphasized",
     Codes({pc::control::kEsc, escp::kItalic, pc::control::kEsc, escp::kEmphasised})},
    {'U', "UnderLin", "10", "Underlined + Emphasized",
     Codes({pc::control::kEsc, escp::kUnderlined, escp::kOn, pc::control::kEsc, escp::kEmphasised})},
}};

// Carries out one @ command line of a label file; a bad one is reported and ends the run.
void ExecuteColumnCommand(const pc::String& line) {
  // Any number of leading @ signs is skipped, so "@@L6" works like "@L6": `rest` is "L6" and the
  // parameter "6".
  std::size_t first = 0;
  while (first < line.size() && line[first] == '@') ++first;
  pc::String rest = UpperCase(RemoveBlanks(line.substr(first)));
  // Comes before the switch, so that rest[0] exists. A lone letter is reported as missing its
  // parameters even when it is not a legal command.
  if (rest.size() < 2) ReportCommandError(pc::exitcode::kCommandMissing, "Missing parameters", line);
  pc::String parameter = rest.substr(1);
  switch (rest[0]) {
    case 'A':
      SetLineAttributes(parameter, line);
      break;
    case 'L':
      // The range is checked before the cast, so the value fits the narrower field; the same holds
      // for M and S.
      labelSettings.labelHeight = static_cast<std::uint8_t>(NumericParameter(parameter, 1, 15, line));
      break;
    case 'M':
      // A typed margin wins over the file's: the parameter is not even looked at.
      if (labelSettings.marginLocked) return;
      labelSettings.leftMargin = static_cast<std::int16_t>(NumericParameter(parameter, 0, 255, line));
      break;
    case 'S':
      labelSettings.skipLines = static_cast<std::uint8_t>(NumericParameter(parameter, 0, 99, line));
      break;
    default:
      ReportCommandError(pc::exitcode::kCommandIllegal, "Legal @cmds are A, L, M, S", line);
  }
}

// Returns 0 on success, -1 for a number outside low..high (both ends allowed), else the code from
// Val. `value` is written only on success.
int ParseNumberInRange(const pc::String& text, std::int32_t low, std::int32_t high,
                       std::int32_t& value) {
  std::int32_t parsed = 0;
  // Only the first 79 characters are converted; shorter text is taken whole.
  int code = pc::Val(text.view().substr(0, 79), parsed);
  if (code != 0) return code;
  if (parsed < low || parsed > high) return -1;
  value = parsed;
  return 0;
}

// Sets the line attributes from the letters after @A, one line each; others are refused.
void SetLineAttributes(const pc::String& letters, const pc::String& commandLine) {
  // Letters beyond the number of label lines are ignored without being checked. With fewer
  // letters, the remaining lines keep the attributes they had.
  std::size_t count = std::min<std::size_t>(letters.size(), labelSettings.lineAttributeLetters.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t entry = kAttributeLetters.find(static_cast<char>(letters[i]));
    if (entry == std::string_view::npos) {
      ReportCommandError(pc::exitcode::kCommandIllegal, "Legal chars after \"@A\" are HWDNBECSIU", commandLine);
    }
    // Letter and codes are stored together so that they agree: in "@AHN" the second letter, N, is
    // found at 3, and line index 1 gets the codes of table entry 3.
    labelSettings.lineAttributeLetters[i] = letters[i];
    labelSettings.lineAttributeCodes[i] = PrinterAttributeTable[entry].codes;
  }
}

}  // namespace labelfile
