// The run-time: the command line, Val and the run-time error report. The heap is in
// heap.cpp, the exit procedures and Halt in halt.cpp.
#include "pc/runtime.h"

#include <string>
#include <vector>

#include "pc/exitcodes.h"
#include "pc/machine.h"

namespace pc {

namespace {

std::vector<String> arguments{String("STIKR.EXE")};

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads digits from text[i]; returns 0 and the 32-bit pattern, or the 1-based position of
// the first character that does not belong or that makes the number too large.
int ReadDigits(std::string_view text, std::size_t i, bool hex, std::uint32_t& result) {
  if (i >= text.size()) return static_cast<int>(i + 1);  // digits missing
  std::uint64_t value = 0;
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : 2147483647ull;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexValue(text[i]) : (IsDecimal(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return static_cast<int>(i + 1);
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return static_cast<int>(i + 1);
  }
  result = static_cast<std::uint32_t>(value);
  return 0;
}

// Writes a text through the video BIOS teletype (int 10h function 0Eh) on the active page.
void Teletype(std::string_view text) {
  Registers regs;
  for (char c : text) {
    regs.setAh(0x0E);
    regs.setAl(static_cast<std::uint8_t>(c));
    regs.setBh(ReadByte(kBiosDataSegment, kBdaActivePage));
    regs.setBl(0x07);
    Int10(regs);
  }
}

}  // namespace

// ---- Command line.

void SetCommandLine(int argc, const char* const* argv) {
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  if (arguments.empty()) arguments.emplace_back("");
}

int ParamCount() { return static_cast<int>(arguments.size()) - 1; }

String ParamStr(int index) {
  if (index < 0 || index >= static_cast<int>(arguments.size())) return String();
  return arguments[static_cast<std::size_t>(index)];
}

// ---- Val.

int Val(std::string_view text, std::int32_t& value) {
  value = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  std::uint32_t magnitude = 0;
  int code = ReadDigits(text, i, hex, magnitude);
  if (code != 0) return code;
  if (negative) magnitude = 0u - magnitude;  // two's complement, as the 32-bit register does
  value = static_cast<std::int32_t>(magnitude);
  return 0;
}

// ---- Run-time errors.

// The message the run-time prints for a run-time error code.
const char* RunErrorText(int code) {
  switch (code) {
    case exitcode::kDiskReadError: return "Disk read error";
    case exitcode::kDiskWriteError: return "Disk write error";
    case 102: return "File not assigned";
    case exitcode::kFileNotOpen: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    case exitcode::kDeviceWriteFault: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    case 203: return "Heap overflow error";
    default: return "Unknown error";
  }
}

void RunError(int code) {
  std::string line = "\r\nRuntime error " + std::to_string(code) + ": " + RunErrorText(code) + "\r\n";
  Teletype(line);
  Halt(code);
}

}  // namespace pc
