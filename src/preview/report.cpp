#include "preview/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "preview/outputfile.h"

namespace preview {

namespace {

constexpr double kWidestInches = 15;
constexpr std::size_t kReadBlock = 1 << 16;

std::string OutputOf(const DrawingRequest& request) {
  return request.output.empty() ? BesideAsPdf(request.input) : request.output;
}

// A captured stream: a regular file, opened without waiting (a FIFO with no writer, a
// terminal) so that what is not one is refused at once. -1, with the reason on stderr and
// the exit code set, when it cannot be read.
int OpenCapture(const std::string& path, int& exitCode) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  int e = fd < 0 ? errno : fstat(fd, &st) != 0 ? errno : 0;
  if (e == 0 && S_ISREG(st.st_mode)) return fd;
  if (fd >= 0) close(fd);
  exitCode = e == ENOENT ? pc::exitcode::kFileNotFound : pc::exitcode::kDiskReadError;
  std::fprintf(stderr, "stikr: cannot read %s: %s\n", path.c_str(),
               e != 0 ? std::strerror(e) : S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  return -1;
}

// Reads the stream from its start into `sink`, a block at a time; false when a read fails.
bool ReadThrough(int fd, Interpreter& printer) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  std::vector<char> block(kReadBlock);
  for (;;) {
    ssize_t n = read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    printer.Feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
  }
  printer.Finish();
  return true;
}

// The lines of the second reading, each label added before its first line.
class LabelledLines final : public LineSink {
 public:
  LabelledLines(const BoundaryFinder& boundaries, int pitch, PageAssembler& pages)
      : cursor_(boundaries, pitch), pages_(pages) {
    more_ = cursor_.Next(next_);
  }
  void TakeLine(Line&& line) override {
    while (more_ && next_.firstLine <= line.number) {
      pages_.AddLabel(next_.number, next_.firstLine, next_.lines);
      more_ = cursor_.Next(next_);
    }
    pages_.TakeLine(std::move(line));
  }
  // The labels no line reached (a file that shrank between the readings).
  void Finish() {
    for (; more_; more_ = cursor_.Next(next_)) pages_.AddLabel(next_.number, next_.firstLine, next_.lines);
  }

 private:
  LabelCursor cursor_;
  PageAssembler& pages_;
  LabelOutline next_;
  bool more_ = false;
};

int ReadError(const std::string& path) {
  std::fprintf(stderr, "stikr: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
  return pc::exitcode::kDiskReadError;
}

}  // namespace

bool ParseWidth(const std::string& text, double& inches) {
  // Plain decimals only: digits with at most one point, nothing before or after them.
  std::size_t point = text.find('.');
  bool digitsOnly = text.find_first_not_of("0123456789.") == std::string::npos;
  bool onePoint = point == std::string::npos || text.find('.', point + 1) == std::string::npos;
  if (!digitsOnly || !onePoint || text.find_first_of("0123456789") == std::string::npos) return false;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !(value > 0) || value > kWidestInches) return false;
  inches = value;
  return true;
}

std::string BesideAsPdf(const std::string& input) {
  std::size_t slash = input.rfind('/');
  std::size_t dot = input.rfind('.');
  // The dot must follow a character of the file name: "runs/a.prn" gives "runs/a.pdf", but
  // "run.d/a" gives "run.d/a.pdf" and ".a" gives ".a.pdf".
  bool hasExtension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? input.substr(0, dot) : input) + ".pdf";
}

void ReportedFindings::UnknownCode(const Mark& mark, LabelLine where) {
  std::fprintf(stderr, "stikr: label %d, line %d: printer code not known, drawn as a mark: %s (byte %zu)\n",
               where.label, where.line, HexBytes(mark).c_str(), mark.offset);
}

void ReportedFindings::PastTheEdge(LabelLine where, double end) {
  std::fprintf(stderr, "stikr: label %d, line %d runs past the label's right edge: %.2f in of %.2f in\n", where.label,
               where.line, end / kPointsPerInch, width / kPointsPerInch);
}

// A copy longer than its stock pushes every label after it out of step with the stock.
void ReportedFindings::LongCopy(const LabelOutline& label) {
  std::fprintf(stderr, "stikr: label %d prints %d lines on a label of %d lines: the labels after it are out of step\n",
               label.number, label.printedLines, label.lines);
}

RunDrawing::RunDrawing(const DrawingRequest& request)
    : request_(request),
      output_(OutputOf(request)),
      file_(output_, request.widthInches * kPointsPerInch, request.page),
      pages_(file_, findings_, request.widthInches * kPointsPerInch) {
  findings_.width = request.widthInches * kPointsPerInch;
}

int RunDrawing::Start() {
  std::error_code same;
  if (output_ == request_.input || std::filesystem::equivalent(output_, request_.input, same)) {
    return RefuseToOverwrite(request_.input);
  }
  // Beside the input, only a drawing made here before is replaced.
  if (request_.output.empty() && std::filesystem::symlink_status(output_, same).type() !=
                                     std::filesystem::file_type::not_found && !WrittenAsDrawing(output_)) {
    std::fprintf(stderr, "stikr: %s is not a drawing of stikr: name the drawing's file with --output\n",
                 output_.c_str());
    return pc::exitcode::kRefused;
  }
  std::string error;
  if (!file_.Start(error)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return pc::exitcode::kDiskWriteError;
  }
  return 0;
}

int RunDrawing::Finish(int lines) {
  pages_.Finish(lines);
  std::string error, written;
  if (!file_.Finish(error, written)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return file_.NoSuchPage() ? pc::exitcode::kRefused : pc::exitcode::kDiskWriteError;
  }
  std::printf("Drew %zu label(s) in %s\n", file_.LabelsDrawn(), written.c_str());
  return std::fflush(stdout) == 0 ? 0 : pc::exitcode::kDiskWriteError;
}

int RefuseToOverwrite(const std::string& input) {
  std::fprintf(stderr, "stikr: the drawing would overwrite %s: name another file with --output\n", input.c_str());
  return pc::exitcode::kRefused;
}

int RenderCapturedRun(const DrawingRequest& request) {
  int exitCode = 0;
  int fd = OpenCapture(request.input, exitCode);
  if (fd < 0) return exitCode;
  RunDrawing drawing(request);
  exitCode = drawing.Start();
  if (exitCode != 0) return close(fd), exitCode;
  // The first reading finds where the labels begin, the second draws them.
  BoundaryFinder boundaries;
  Interpreter counting(boundaries);
  if (!ReadThrough(fd, counting)) return close(fd), ReadError(request.input);
  LabelledLines lines(boundaries, request.pitch, drawing.Pages());
  Interpreter printer(lines);
  if (!ReadThrough(fd, printer)) return close(fd), ReadError(request.input);
  close(fd);
  lines.Finish();
  return drawing.Finish(printer.LinesEnded());
}

}  // namespace preview
