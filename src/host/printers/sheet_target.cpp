#include "host/printers/sheet_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/settings/config.h"
#include "host/printers/cups_library.h"
#include "host/printers/cups_target.h"
#include "host/os/exit_messages.h"
#include "host/printers/status.h"
#include "host/printers/sheet_positions.h"
#include "host/os/write_all.h"
#include "pc/exitcodes.h"

namespace host {

namespace {

namespace status = printer_status;

constexpr std::string_view kScheme = "sheet:";
constexpr char kPdf[] = "application/pdf";

SheetMaker* sheetMaker = nullptr;

// The file itself when it is one that can be written, else the directory it would be made in.
bool FileWritable(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return access(directory.c_str(), W_OK | X_OK) == 0;
}

// The document made anew: written beside the file and renamed over it once whole (a
// device or FIFO is written to directly). Empty, or why it could not be.
std::string WriteWhole(const std::string& path, std::string_view document) {
  struct stat st {};
  bool direct = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  std::string written = direct ? path : path + ".new";
  int fd = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  bool whole = WriteAll(fd, document);
  int error = errno;
  whole = close(fd) == 0 && whole;
  if (whole && !direct && std::rename(written.c_str(), path.c_str()) != 0) whole = false, error = errno;
  if (!whole && !direct) unlink(written.c_str());
  return whole ? "" : std::strerror(error);
}

// Port 0: a file named on the command line.
int Failed(int port, const std::string& why) {
  AddExitMessage(port == 0 ? why : "LPT" + std::to_string(port) + ": " + why);
  return pc::exitcode::kDeviceWriteFault;
}

// The document as one job: a PDF job through `cups`, else the file made anew.
int Deliver(pc::PrinterDevice* cups, int port, const std::string& destination, std::string_view document) {
  if (cups == nullptr) {
    std::string why = WriteWhole(destination, document);
    return why.empty() ? 0 : Failed(port, "cannot write " + destination + ": " + why);
  }
  int code = cups->Write(reinterpret_cast<const std::uint8_t*>(document.data()), document.size());
  return code != 0 ? code : cups->Flush();  // a CUPS target that fails has told why
}

// A port printing onto label sheets: it keeps the next position on the sheet between runs.
class SheetTarget final : public PrinterTarget {
 public:
  SheetTarget(int port, std::string_view target) : port_(port) {
    if (!ReadSheetPort(port, std::string(target), sheet_, problem_)) return;
    next_ = RememberedPosition(port, sheet_.positions);
    if (IsCupsTarget(sheet_.parts.destination)) cups_ = MakeCupsTarget(sheet_.parts.destination, Cups, kPdf);
  }
  ~SheetTarget() override { Close(); }
  SheetTarget(const SheetTarget&) = delete;
  SheetTarget& operator=(const SheetTarget&) = delete;

  std::uint8_t Status() override {
    if (!problem_.empty()) return Refused();
    if (cups_) return cups_->Status();
    if (FileWritable(sheet_.parts.destination)) return status::kReady;
    if (!told_) AddExitMessage("LPT" + std::to_string(port_) + ": cannot write " + sheet_.parts.destination);
    told_ = true;
    return status::kTimeOut;
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    if (!problem_.empty()) return pc::exitcode::kDeviceWriteFault;
    if (copyStarts_.empty()) copyStarts_.push_back(bytes_.size());
    bytes_.append(reinterpret_cast<const char*>(bytes), count);
    return 0;
  }

  void CopyBegins() override {
    if (copyStarts_.empty() || copyStarts_.back() != bytes_.size()) copyStarts_.push_back(bytes_.size());
  }

  int SheetPositions() override { return problem_.empty() ? sheet_.positions : 0; }
  int FirstFreePosition() override { return next_; }
  void StartAtPosition(int position) override { next_ = position; }

  void Tick(std::uint64_t) override {}
  bool WantsTicks() const override { return false; }
  int Flush() override { return SendDocument(); }
  void Close() override { SendDocument(); }
  void Cancel() override { Forget(); }

 private:
  std::uint8_t Refused() {
    if (!told_) AddExitMessage(problem_);
    told_ = true;
    return status::kTimeOut;
  }

  void Forget() {
    bytes_.clear();
    copyStarts_.clear();
  }

  // The run's labels drawn and sent as one job; then the next run begins after them.
  int SendDocument() {
    if (bytes_.empty() || !problem_.empty()) return 0;
    SheetJob job{sheet_.parts.templateName, sheet_.offset, sheet_.parts.fit, next_, bytes_, copyStarts_};
    std::string document, error;
    int next = next_;
    bool made = sheetMaker != nullptr && sheetMaker->Make(job, document, next, error);
    Forget();
    if (!made) return Failed(port_, sheetMaker == nullptr ? "the sheets cannot be drawn here" : error);
    if (int code = Deliver(cups_.get(), port_, sheet_.parts.destination, document); code != 0) return code;
    next_ = next;
    RememberPosition(port_, next_);
    return 0;
  }

  int port_;
  SheetPort sheet_;
  std::string problem_;  // why the target cannot work, or empty
  bool told_ = false;
  int next_ = 1;
  std::unique_ptr<pc::PrinterDevice> cups_;
  std::string bytes_;
  std::vector<std::size_t> copyStarts_;
};

}  // namespace

bool IsSheetTarget(std::string_view target) { return target.starts_with(kScheme); }

bool ParseSheetTarget(std::string_view target, SheetTargetParts& parts, std::string& error) {
  std::string_view rest = target.substr(kScheme.size());
  std::size_t colon = rest.find(':');
  std::string_view name = rest.substr(0, colon);
  parts = SheetTargetParts{};
  if (name.ends_with(",fit")) {
    parts.fit = true;
    name.remove_suffix(4);
  }
  if (colon == std::string_view::npos || name.empty() || colon + 1 == rest.size()) {
    error = "'" + std::string(target) + "' is not sheet:TEMPLATE:DESTINATION (a cups: queue or a PDF file)";
    return false;
  }
  parts.templateName = name;
  parts.destination = rest.substr(colon + 1);
  return true;
}

void SetSheetMaker(SheetMaker* maker) { sheetMaker = maker; }

// Reads a sheet port's target and its LPTn_ settings into sheet; error says which is wrong.
bool ReadSheetPort(int port, const std::string& target, SheetPort& sheet, std::string& error) {
  std::string name = "LPT" + std::to_string(port);
  sheet = SheetPort{};
  if (!ParseSheetTarget(target, sheet.parts, error)) {
    error = name + ": " + error;
    return false;
  }
  sheet.offset = LookupSetting(name + "_OFFSET").value;
  if (sheetMaker == nullptr) {
    error = name + ": the sheets cannot be drawn here";
    return false;
  }
  sheet.positions = sheetMaker->Positions(sheet.parts.templateName, sheet.offset, error);
  if (sheet.positions == 0) error = name + ": " + error;
  return sheet.positions > 0;
}

int SendSheetDocument(int port, const std::string& destination, std::string_view document) {
  std::unique_ptr<pc::PrinterDevice> cups;
  if (IsCupsTarget(destination)) cups = MakeCupsTarget(destination, Cups, kPdf);
  return Deliver(cups.get(), port, destination, document);
}

std::unique_ptr<PrinterTarget> MakeSheetTarget(int port, std::string_view target) {
  return std::make_unique<SheetTarget>(port, target);
}

}  // namespace host
