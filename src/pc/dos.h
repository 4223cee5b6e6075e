// The MS-DOS services the program calls: drive and directories, find first/next, path
// expansion, the environment, the clock, text files for reading, the printer devices and
// the Ctrl-C check. Each returns DOS's error codes; the host stands behind them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/shortstring.h"

namespace pc {

// DOS error codes.
constexpr int kDosOk = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosInvalidDrive = 15;
constexpr int kDosNoMoreFiles = 18;
constexpr int kDosSeekError = 25;
constexpr int kDosReadFault = 30;

// File attributes.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolumeId = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;
constexpr std::uint8_t kAttrAnyFile = 0x3F;

// The record of a directory search (find first / find next).
struct SearchRec {
  std::uint8_t attr = 0;
  std::uint32_t time = 0;  // DOS packed date and time
  std::uint32_t size = 0;
  ShortString<12> name;    // 8.3 name (or alias) in capitals
  // The drive's own position in the search.
  std::uint32_t searchId = 0;
  std::uint32_t position = 0;
  // Set by a caller that reads no more than the names and the directory bit: the drive may
  // then leave the time, the size and the read-only bit at 0 rather than look at each entry.
  bool namesOnly = false;
};

// ---- What the host provides for the drive (implemented in src/host/).
class DosDrive {
 public:
  virtual ~DosDrive() = default;
  virtual int FindFirst(const String& spec, std::uint8_t attr, SearchRec& rec) = 0;
  virtual int FindNext(SearchRec& rec) = 0;
  virtual String FullPath(const String& path) = 0;
  // drive: 0 the current drive, 1 A:, 2 B:, 3 C: ...; dir like "C:\HOME\ANN".
  virtual int CurrentDirectory(std::uint8_t drive, String& dir) = 0;
  virtual std::uint8_t CurrentDrive() = 0;  // 0 A:, 1 B:, 2 C:
  // An environment variable in DOS form ("PATH" as ";"-separated C:\ paths); empty if unset.
  virtual String Environment(std::string_view name) = 0;
  virtual int OpenRead(const String& name, int& handle) = 0;
  // Reads up to `size` bytes; `got` is 0 at the end of the file. Returns a DOS code; a host
  // read failure is reported as a non-zero code.
  virtual int Read(int handle, std::uint8_t* buffer, std::size_t size, std::size_t& got) = 0;
  virtual void Close(int handle) = 0;
  // Moves an open file's reading to `offset` bytes from its start (DOS's lseek). A drive that
  // cannot move back (or a stream) says kDosSeekError, and the caller reads again from the top.
  virtual int Seek(int handle, std::uint64_t offset) {
    (void)handle;
    (void)offset;
    return kDosSeekError;
  }
  // A figure that changes when the open file's contents change (size, modification time) or
  // when it is another file; 0 where the drive cannot tell.
  virtual std::uint64_t Version(int handle) {
    (void)handle;
    return 0;
  }
};

// What a printer device's Write or Flush returns when the program asked, while the device
// kept it waiting, for the wait to be given up (see PrinterWaitStopped). It is no error.
constexpr int kPrinterStopped = -1;
// What it returns when the reader of its output went away (a closed pipe): the program on
// the screen takes it as the device write fault.
constexpr int kPrinterClosed = -2;

// ---- What the host provides for one printer port (implemented in src/host/).
// The BIOS printer status bits that count for readiness, and their value when the printer is
// ready: not busy and selected; no paper-out, no error, no time-out.
constexpr std::uint8_t kPrinterReadyMask = 0xB9;
constexpr std::uint8_t kPrinterReady = 0x90;
constexpr bool PrinterStatusReady(std::uint8_t status) { return (status & kPrinterReadyMask) == kPrinterReady; }

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // The BIOS printer status byte (int 17h function 02h).
  virtual std::uint8_t Status() = 0;
  // Writes all bytes at once (opening the target first if needed). Returns 0, the run-time
  // error code of the failure (101 file, 160 device), kPrinterClosed when the target's reader
  // went away, or kPrinterStopped when the wait for a target that took nothing was given up:
  // the bytes of this write may have been sent only in part, and a print command's job was
  // cancelled.
  virtual int Write(const std::uint8_t* bytes, std::size_t count) = 0;
  // Called now and then with the time: closes the target after two idle seconds.
  virtual void Tick(std::uint64_t nowMs) = 0;
  // Whether a tick has anything to do (a target is open), so a host waiting for keys need
  // not wake up for it.
  virtual bool WantsTicks() const { return true; }
  virtual void Close() = 0;
  // The program ends abnormally (a signal, Ctrl-C, a run-time error): a job under way is
  // cancelled rather than finished, and nothing is waited for.
  virtual void Cancel() { Close(); }
  // Waits until every byte written has reached the target and ends the job there (the
  // target is closed; the next write opens it again). Returns 0, or the run-time error code
  // when the bytes did not all arrive (101 file, 160 device; kPrinterClosed as for Write). A wait given up at the
  // program's request (PrinterWaitStopped) leaves the job, whole, to the target: it is done
  // as far as the program knows (0; kPrinterStopped is taken the same way).
  virtual int Flush() { return 0; }
  // After a write or the end of a job that was given up (kPrinterStopped) or whose reader went
  // away (kPrinterClosed): how many of the bytes written since the job began the target had
  // not taken then (never written, still unread in a pipe, not acknowledged by a network
  // printer, or all of them for a cancelled print command). 0 when it cannot tell.
  virtual std::uint64_t Untaken() const { return 0; }

  // Label sheets: a target that draws each copy at a position of a sheet of labels is told
  // where each copy begins (the bytes are the same for every target). SheetPositions is 0
  // for every other target; FirstFreePosition is where the next run begins unless
  // StartAtPosition (1..SheetPositions) says otherwise.
  virtual void CopyBegins() {}
  virtual int SheetPositions() { return 0; }
  virtual int FirstFreePosition() { return 1; }
  virtual void StartAtPosition(int /*position*/) {}
};

// ---- Drive, directories and search (int 21h).
std::uint8_t GetCurrentDrive();  // 0 A:, 2 C:
int GetCurrentDirectory(std::uint8_t drive, String& dir);
int FindFirst(const String& spec, std::uint8_t attr, SearchRec& rec);
int FindNext(SearchRec& rec);
String FExpand(const String& path);  // full path expansion, capitals
String GetEnv(std::string_view name);

// ---- Clock (int 21h functions 2Ah and 2Ch).
void GetDate(std::uint16_t& year, std::uint8_t& month, std::uint8_t& day, std::uint8_t& dayOfWeek);
void GetTime(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second,
             std::uint8_t& hundredths);

// ---- Text files for reading, through a 4096-byte buffer.
struct TextFile {
  bool open = false;
  int handle = -1;
  std::size_t position = 0;  // next byte in buffer
  std::size_t filled = 0;    // bytes in buffer
  bool atPhysicalEnd = false;
  std::uint64_t loads = 0;   // of bytes into the buffer since the file was opened
  std::uint64_t bufferOffset = 0;  // where buffer[0] stands in the file
  std::array<std::uint8_t, 4096> buffer{};
};
int OpenTextFile(TextFile& file, const String& name);  // DOS error code, 0 on success
// The next byte without consuming it, or -1 at the physical end of the file. A read error
// ends the program with run-time error 100.
int PeekTextByte(TextFile& file);
int ReadTextByte(TextFile& file);  // as PeekTextByte, and consumes it
// Refills the buffer when it is used up; returns the bytes available from `position`.
std::size_t FillTextBuffer(TextFile& file);
// Reads on into the buffer's room after the bytes in it (a drive may give fewer bytes than
// asked for); returns the bytes available from `position`, the same at the end of the file.
std::size_t ReadOnIntoTextBuffer(TextFile& file);
void CloseTextFile(TextFile& file);
// Where the next byte stands in the file, and a move there (DOS code; the buffer is emptied).
std::uint64_t TextFileOffset(const TextFile& file);
int SeekTextFile(TextFile& file, std::uint64_t offset);
// The drive's version figure of the open file (0 where unknown).
std::uint64_t TextFileVersion(const TextFile& file);

// ---- Text output on a printer device ("LPT1".."LPT3"), opened as DOS does: always.
struct TextOutput {
  bool open = false;
  int port = 0;  // 1..3
};
int OpenTextOutput(TextOutput& output, const String& deviceName);
// Sends the bytes to the device at once. While writing, a Ctrl-C (character 03h) waiting in
// the type-ahead queue raises interrupt 23h. A failed write ends the program with the
// run-time's report (101 file, 160 device). False when the device kept the write waiting
// and the program's stop check asked for it to be given up (the bytes went in part or not).
bool WriteText(TextOutput& output, const std::uint8_t* bytes, std::size_t count);
// The same Ctrl-C check for a host whose printer takes no bytes for now: it looks at every
// key already queued, not only the first (keys typed before the Ctrl-C cannot hide it), and
// does not ask the host for more, because that would come back into the waiting printer.
void CheckQueuedCtrlC();
// Waits until everything written has reached the device (the run-time's Flush). A failure
// ends the program with the run-time's report (101 file, 160 device).
void FlushTextOutput(TextOutput& output);

// ---- A printer that keeps the program waiting (a target that takes nothing for now).
// The program may set a stop check for the time of a print run: true when the user asked
// the run to end. The host asks PrinterWaitStopped about every 50 ms while a write or the end
// of a job waits on a device, after taking in the keys typed meanwhile. It makes the Ctrl-C
// check above, then asks the stop check; once that has said yes, the wait may go on for
// kPrinterStopGraceMs (so that the copy under way can still be finished), and then it is
// given up: PrinterWaitStopped is true.
using PrinterStopCheck = bool (*)();
constexpr std::uint64_t kPrinterStopGraceMs = 800;
// nullptr: none; also forgets a yes. A wait with no copy under way (the readiness check)
// needs no grace.
void SetPrinterStopCheck(PrinterStopCheck check, std::uint64_t graceMs = kPrinterStopGraceMs);
bool PrinterWaitStopped();
// Whether the program has a stop check set (a run on the screen, which Esc may give up).
bool PrinterStopCheckSet();
void CloseTextOutput(TextOutput& output);
// The next bytes written begin a copy of a label (for a printer that is a label sheet).
void MarkCopyStart(TextOutput& output);
// The label sheet behind the stream (see PrinterDevice): 0 positions when it is none.
int SheetPositions(TextOutput& output);
int FirstFreePosition(TextOutput& output);
void StartAtPosition(TextOutput& output, int position);

// ---- Printer BIOS (int 17h function 02h): status of printer 0..2.
std::uint8_t PrinterStatus(std::uint8_t printer);

// The printer targets are closed at every end of the program by an exit procedure that the
// first OpenTextOutput registers. Tests that forget the exit procedures (ResetExitProcs)
// call this too, so that the next OpenTextOutput registers it again.
void ResetDosExitProc();

}  // namespace pc
