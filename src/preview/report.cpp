#include "preview/report.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace preview {

namespace {

constexpr double kWidestInches = 15;

void ReportMarks(const PageModel& model, const std::vector<LabelOutline>& labels) {
  for (const Mark& mark : model.marks) {
    LabelLine where = Locate(labels, mark.line);
    std::fprintf(stderr, "stikr: label %d, line %d: printer code not known, drawn as a mark: %s (byte %zu)\n",
                 where.label, where.line, HexBytes(mark.bytes).c_str(), mark.offset);
  }
}

void ReportOverflows(const PageModel& model, const std::vector<LabelOutline>& labels, double width) {
  for (const Overflow& o : FindOverflows(model, labels, width)) {
    std::fprintf(stderr, "stikr: label %d, line %d runs past the label's right edge: %.2f in of %.2f in\n",
                 o.where.label, o.where.line, o.end / kPointsPerInch, width / kPointsPerInch);
  }
}

// A copy longer than its stock pushes every label after it out of step with the stock.
void ReportLongCopies(const std::vector<LabelOutline>& labels) {
  for (const LabelOutline& label : labels) {
    if (label.printedLines <= label.lines) continue;
    std::fprintf(stderr, "stikr: label %d prints %d lines on a label of %d lines: the labels after it are out of step\n",
                 label.number, label.printedLines, label.lines);
  }
}

// The whole file, or false with the message on stderr and the exit code it ends with.
bool ReadFile(const std::string& path, std::string& bytes, int& exitCode) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    int e = errno;
    exitCode = e == ENOENT ? pc::exitcode::kFileNotFound : pc::exitcode::kDiskReadError;
    std::fprintf(stderr, "stikr: cannot read %s: %s\n", path.c_str(), std::strerror(e));
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    exitCode = pc::exitcode::kDiskReadError;
    std::fprintf(stderr, "stikr: cannot read %s\n", path.c_str());
    return false;
  }
  return true;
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
  bool hasExtension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? input.substr(0, dot) : input) + ".pdf";
}

int DrawAndReport(const PageModel& model, const std::vector<LabelOutline>& labels,
                  const DrawingRequest& request) {
  double width = request.widthInches * kPointsPerInch;
  ReportLongCopies(labels);
  ReportMarks(model, labels);
  ReportOverflows(model, labels, width);
  std::string output = request.output.empty() ? BesideAsPdf(request.input) : request.output;
  std::error_code same;
  if (output == request.input || std::filesystem::equivalent(output, request.input, same)) {
    std::fprintf(stderr, "stikr: the drawing would overwrite %s: name another file with --output\n",
                 request.input.c_str());
    return pc::exitcode::kRefused;
  }
  std::string error;
  if (!WriteDrawing(Drawing{model, labels, width}, output, error)) {
    std::fprintf(stderr, "stikr: %s\n", error.c_str());
    return pc::exitcode::kDiskWriteError;
  }
  std::printf("Drew %zu label(s) in %s\n", labels.size(), output.c_str());
  return std::fflush(stdout) == 0 ? 0 : pc::exitcode::kDiskWriteError;
}

int RenderCapturedRun(const DrawingRequest& request) {
  std::string bytes;
  int exitCode = 0;
  if (!ReadFile(request.input, bytes, exitCode)) return exitCode;
  PageModel model = Interpret(bytes);
  return DrawAndReport(model, InferLabels(model, request.pitch), request);
}

}  // namespace preview
