#include "pc/dos.h"

#include "pc/ascii.h"
#include "pc/exitcodes.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "pc/state.h"

namespace pc {

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlCInterrupt = 0x23;
constexpr std::uint8_t kPrinterTimeOut = 0x01;
constexpr int kPrinterPorts = 3;

// Exit codes from here on are the abnormal ends: run-time errors, signals, Ctrl-C (255).
constexpr int kFirstAbnormalExit = 100;

bool closeAtExitRegistered = false;
PrinterStopCheck printerStopCheck = nullptr;
bool printerStopAsked = false;
std::uint64_t printerStopAskedAt = 0;
std::uint64_t printerStopGraceMs = kPrinterStopGraceMs;
InitialState dosState(closeAtExitRegistered, printerStopCheck, printerStopAsked, printerStopAskedAt,
                      printerStopGraceMs);

// At every end of the program the printer targets are closed, as DOS closes a process's
// handles, so that a spooler's job ends with the program; at an abnormal end a job under
// way is cancelled instead, so that half of it is not printed.
void ClosePrintersAtExit() {
  // Cleared so that a later opening registers the procedure again.
  closeAtExitRegistered = false;
  if (!HasHost()) return;
  bool abnormal = ExitCode() >= kFirstAbnormalExit;
  for (int port = 1; port <= kPrinterPorts; ++port) {
    PrinterDevice& printer = CurrentHost().Printer(port);
    if (abnormal) {
      printer.Cancel();
    } else {
      printer.Close();
    }
  }
}

// DOS's Ctrl-C check on character device output: a Ctrl-C in the type-ahead queue is taken
// out and raises interrupt 23h.
void CheckCtrlC() {
  std::uint16_t key = 0;
  // The key seen here is not used; it is enough that one is waiting, as CheckQueuedCtrlC tests the
  // queue itself.
  if (KeyboardPeek(key)) CheckQueuedCtrlC();
}

// "LPT1".."LPT3" (a trailing colon allowed) and "PRN"; 0 for any other name.
int PrinterPortOf(const String& deviceName) {
  String name;
  for (std::uint8_t c : deviceName) {
    name += UpperAscii(c);
  }
  // One colon is dropped before the comparison: "lpt2:" gives 2, but "LPT2::" keeps a colon and
  // gives 0.
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name == "PRN") return 1;
  if (name.size() == 4 && name.substr(0, 3) == "LPT" && name[3] >= '1' && name[3] <= '3') {
    return name[3] - '0';
  }
  return 0;
}

}  // namespace

// ---- Drive, directories and search.

std::uint8_t GetCurrentDrive() { return CurrentHost().Drive().CurrentDrive(); }

int GetCurrentDirectory(std::uint8_t drive, String& dir) {
  return CurrentHost().Drive().CurrentDirectory(drive, dir);
}

int FindFirst(const String& spec, std::uint8_t attr, SearchRec& rec) {
  return CurrentHost().Drive().FindFirst(spec, attr, rec);
}

int FindNext(SearchRec& rec) { return CurrentHost().Drive().FindNext(rec); }

String FExpand(const String& path) { return CurrentHost().Drive().FullPath(path); }

String GetEnv(std::string_view name) { return CurrentHost().Drive().Environment(name); }

// ---- Clock.

void GetDate(std::uint16_t& year, std::uint8_t& month, std::uint8_t& day, std::uint8_t& dayOfWeek) {
  // A single reading fills all four values, so the date and its day of the week cannot come from
  // different days.
  DateTime now = CurrentHost().LocalNow();
  year = now.year;
  month = now.month;
  day = now.day;
  dayOfWeek = now.dayOfWeek;
}

void GetTime(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second,
             std::uint8_t& hundredths) {
  DateTime now = CurrentHost().LocalNow();
  hour = now.hour;
  minute = now.minute;
  second = now.second;
  hundredths = now.hundredths;
}

// ---- Text files for reading.

int OpenTextFile(TextFile& file, const String& name) {
  if (file.open) CloseTextFile(file);
  int handle = -1;
  int code = CurrentHost().Drive().OpenRead(name, handle);
  if (code != kDosOk) return code;
  file.open = true;
  file.handle = handle;
  file.position = 0;
  file.filled = 0;
  file.atPhysicalEnd = false;
  file.loads = 0;
  file.bufferOffset = 0;
  return kDosOk;
}

std::size_t FillTextBuffer(TextFile& file) {
  if (!file.open) RunError(exitcode::kFileNotOpen);
  if (file.position < file.filled) return file.filled - file.position;
  file.bufferOffset += file.filled;
  file.position = 0;
  file.filled = 0;
  if (file.atPhysicalEnd) return 0;
  KeepAlive();  // a line may run on for gigabytes
  std::size_t got = 0;
  if (CurrentHost().Drive().Read(file.handle, file.buffer.data(), file.buffer.size(), got) !=
      kDosOk) {
    RunError(exitcode::kDiskReadError);
  }
  if (got == 0) file.atPhysicalEnd = true;
  file.filled = got;
  if (got != 0) ++file.loads;  // the end of the file leaves the bytes in the buffer as they were
  return got;
}

std::size_t ReadOnIntoTextBuffer(TextFile& file) {
  if (!file.open) RunError(exitcode::kFileNotOpen);
  if (!file.atPhysicalEnd && file.filled < file.buffer.size()) {
    std::size_t got = 0;
    if (CurrentHost().Drive().Read(file.handle, file.buffer.data() + file.filled, file.buffer.size() - file.filled,
                                   got) != kDosOk) {
      RunError(exitcode::kDiskReadError);
    }
    if (got == 0) file.atPhysicalEnd = true;
    file.filled += got;
  }
  return file.filled - file.position;
}

int PeekTextByte(TextFile& file) {
  if (FillTextBuffer(file) == 0) return -1;
  return file.buffer[file.position];
}

int ReadTextByte(TextFile& file) {
  int byte = PeekTextByte(file);
  // The position stays put at the end of the file, so further calls keep returning -1.
  if (byte >= 0) ++file.position;
  return byte;
}

void CloseTextFile(TextFile& file) {
  if (!file.open) return;
  CurrentHost().Drive().Close(file.handle);
  file.open = false;
  file.handle = -1;
  file.position = 0;
  file.filled = 0;
  file.atPhysicalEnd = false;
}

std::uint64_t TextFileOffset(const TextFile& file) { return file.bufferOffset + file.position; }

// Moves a text file to offset, its buffer emptied so the next read starts there.
int SeekTextFile(TextFile& file, std::uint64_t offset) {
  if (!file.open) return kDosInvalidHandle;
  int code = CurrentHost().Drive().Seek(file.handle, offset);
  if (code != kDosOk) return code;
  file.position = 0;
  file.filled = 0;
  file.atPhysicalEnd = false;
  file.bufferOffset = offset;
  return kDosOk;
}

std::uint64_t TextFileVersion(const TextFile& file) {
  return file.open ? CurrentHost().Drive().Version(file.handle) : 0;
}

// ---- Text output on a printer device.

// Opens a printer device for text output, closed again at exit.
int OpenTextOutput(TextOutput& output, const String& deviceName) {
  if (output.open) CloseTextOutput(output);
  int port = PrinterPortOf(deviceName);
  // An unknown name leaves the output closed, even if it was open on another port before.
  if (port == 0) return kDosFileNotFound;
  output.open = true;
  output.port = port;
  // One exit procedure serves every output, so it is registered once, until it runs or
  // ResetDosExitProc clears the flag.
  if (!closeAtExitRegistered) {
    closeAtExitRegistered = true;
    AddExitProc(ClosePrintersAtExit);
  }
  return kDosOk;
}

bool WriteText(TextOutput& output, const std::uint8_t* bytes, std::size_t count) {
  if (!output.open) RunError(exitcode::kFileNotOpen);
  if (count == 0) return true;
  CheckCtrlC();
  PrinterDevice& printer = CurrentHost().Printer(output.port);
  int code = printer.Write(bytes, count);
  if (code == kPrinterStopped) return false;
  if (code == kPrinterClosed) RunError(exitcode::kDeviceWriteFault);
  if (code != 0) RunError(code);
  printer.Tick(CurrentHost().MonotonicMs());
  return true;
}

void CheckQueuedCtrlC() {
  // The low byte holds the character and the high byte the scan code, so 2E03h and 0003h both
  // match.
  if (TakeQueuedKey([](std::uint16_t key) { return (key & 0xFF) == kCtrlC; })) {
    RaiseInterrupt(kCtrlCInterrupt);
  }
}

void SetPrinterStopCheck(PrinterStopCheck check, std::uint64_t graceMs) {
  printerStopCheck = check;
  printerStopGraceMs = graceMs;
  printerStopAsked = false;
}

bool PrinterWaitStopped() {
  CheckQueuedCtrlC();
  std::uint64_t now = HasHost() ? CurrentHost().MonotonicMs() : 0;
  if (!printerStopAsked && printerStopCheck != nullptr && printerStopCheck()) {
    printerStopAsked = true;
    printerStopAskedAt = now;
  }
  return printerStopAsked && now - printerStopAskedAt >= printerStopGraceMs;
}

bool PrinterStopCheckSet() { return printerStopCheck != nullptr; }

void FlushTextOutput(TextOutput& output) {
  if (!output.open) RunError(exitcode::kFileNotOpen);
  int code = CurrentHost().Printer(output.port).Flush();
  if (code == kPrinterClosed) RunError(exitcode::kDeviceWriteFault);
  if (code != 0 && code != kPrinterStopped) RunError(code);
}

void CloseTextOutput(TextOutput& output) {
  if (!output.open) return;
  CurrentHost().Printer(output.port).Close();
  output.open = false;
  output.port = 0;
}

void MarkCopyStart(TextOutput& output) {
  if (output.open) CurrentHost().Printer(output.port).CopyBegins();
}

int SheetPositions(TextOutput& output) {
  return output.open ? CurrentHost().Printer(output.port).SheetPositions() : 0;
}

int FirstFreePosition(TextOutput& output) { return CurrentHost().Printer(output.port).FirstFreePosition(); }

void StartAtPosition(TextOutput& output, int position) {
  CurrentHost().Printer(output.port).StartAtPosition(position);
}

// Clears the flag only; the next OpenTextOutput then registers the exit procedure again.
void ResetDosExitProc() { closeAtExitRegistered = false; }

// ---- Printer BIOS.

std::uint8_t PrinterStatus(std::uint8_t printer) {
  // Printers count from 0 here but from 1 at the host, so 0 asks for LPT1. From 3 on the time-out
  // status is returned without asking the host.
  if (printer >= kPrinterPorts) return kPrinterTimeOut;
  return CurrentHost().Printer(printer + 1).Status();
}

}  // namespace pc
