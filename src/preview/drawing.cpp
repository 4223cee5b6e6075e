#include "preview/drawing.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "pc/ascii.h"
#include "pc/codepage.h"
#include "preview/fonts.h"

namespace preview {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPageLimit = 11 * kPointsPerInch;  // the labels of one PDF page, at most
constexpr int kPngLimitPixels = 32767;              // cairo's largest image
constexpr double kGlyphHeight = 10.5;               // the printer's characters, in points
constexpr double kBaseline = 9.5;                   // below the top of a line
constexpr double kLabelGap = 1.0;                   // between neighbouring labels' outlines

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBacking = {0.88, 0.89, 0.91};
constexpr Rgb kLabelPaper = {1, 1, 1};
constexpr Rgb kLabelEdge = {0.55, 0.58, 0.62};
constexpr Rgb kDraftInk = {0.22, 0.22, 0.26};
constexpr Rgb kNlqInk = {0, 0, 0};
constexpr Rgb kAlarm = {0.85, 0.05, 0.05};

void SetColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Lines [first, last) of the stream on one page.
struct Span {
  int first = 0;
  int last = 0;
  double Height() const { return (last - first) * kLinePoints + 2 * kGutterPoints; }
};

std::vector<int> StockStarts(const std::vector<LabelOutline>& labels) {
  std::vector<int> starts;
  int line = 0;
  for (const LabelOutline& label : labels) {
    starts.push_back(line);
    line += label.lines;
  }
  return starts;
}

std::vector<Span> PdfPages(const Drawing& d) {
  std::vector<Span> pages{Span{}};
  int line = 0;
  for (const LabelOutline& label : d.labels) {
    Span& page = pages.back();
    if (page.last > page.first && (line + label.lines - page.first) * kLinePoints > kPageLimit) {
      pages.push_back(Span{line, line});
    }
    line += label.lines;
    pages.back().last = line;
  }
  pages.back().last = std::max(pages.back().last, DrawnLines(d.model, d.labels));
  return pages;
}

class PageDrawer {
 public:
  PageDrawer(cairo_t* cr, const PrinterFonts& fonts, const Drawing& d, Span span)
      : cr_(cr), fonts_(fonts), d_(d), span_(span), overflows_(FindOverflows(d.model, d.labels, d.width)) {}

  void Draw() {
    // Unhinted outlines: every character where the printer puts it, however narrow or wide.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    SetColour(cr_, kBacking);
    cairo_paint(cr_);
    DrawLabels();
    for (const GlyphRun& run : d_.model.runs) {
      if (Shown(run.line)) DrawRun(run);
    }
    for (const Overflow& o : overflows_) {
      if (Shown(o.streamLine)) DrawEdgeBar(o.streamLine);
    }
    for (const Mark& mark : d_.model.marks) {
      if (Shown(mark.line)) DrawMark(mark);
    }
  }

 private:
  bool Shown(int line) const { return line >= span_.first && line < span_.last; }
  double X(double x) const { return kGutterPoints + x; }
  double Y(int line) const { return kGutterPoints + (line - span_.first) * kLinePoints; }
  double Edge() const { return X(d_.width); }

  void DrawLabels() {
    std::vector<int> starts = StockStarts(d_.labels);
    for (std::size_t i = 0; i < d_.labels.size(); ++i) {
      if (Shown(starts[i])) DrawLabel(d_.labels[i], starts[i]);
    }
  }

  void DrawLabel(const LabelOutline& label, int start) {
    double top = Y(start) + kLabelGap / 2, height = label.lines * kLinePoints - kLabelGap;
    double left = X(0), right = Edge(), bottom = top + height, r = 4;
    cairo_new_path(cr_);
    cairo_arc(cr_, right - r, top + r, r, -kPi / 2, 0);
    cairo_arc(cr_, right - r, bottom - r, r, 0, kPi / 2);
    cairo_arc(cr_, left + r, bottom - r, r, kPi / 2, kPi);
    cairo_arc(cr_, left + r, top + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr_);
    SetColour(cr_, kLabelPaper);
    cairo_fill_preserve(cr_);
    SetColour(cr_, kLabelEdge);
    cairo_set_line_width(cr_, 0.5);
    cairo_stroke(cr_);
    std::string number = std::to_string(label.number);
    cairo_set_font_face(cr_, fonts_.Labels());
    cairo_set_font_size(cr_, 6);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, number.c_str(), &extents);
    cairo_move_to(cr_, left - 4 - extents.x_advance, top + 7);
    cairo_show_text(cr_, number.c_str());
  }

  bool Overflowing(int line) const {
    return std::any_of(overflows_.begin(), overflows_.end(),
                       [line](const Overflow& o) { return o.streamLine == line; });
  }

  void DrawRun(const GlyphRun& run) {
    const Style& s = run.style;
    cairo_set_font_face(cr_, fonts_.Face(s.emphasised, s.italic));
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, run.advance / fonts_.UnitAdvance(), 0, 0, kGlyphHeight, 0, 0);
    cairo_set_font_matrix(cr_, &matrix);
    Rgb ink = s.nlq ? kNlqInk : kDraftInk;
    if (!Overflowing(run.line)) return Ink(run, ink);
    // The part on the label in ink, the part past its edge in red.
    double top = Y(run.line), huge = 1e6;
    cairo_save(cr_);
    cairo_rectangle(cr_, 0, top, Edge(), kLinePoints);
    cairo_clip(cr_);
    Ink(run, ink);
    cairo_restore(cr_);
    cairo_save(cr_);
    cairo_rectangle(cr_, Edge(), top, huge, kLinePoints);
    cairo_clip(cr_);
    Ink(run, kAlarm);
    cairo_restore(cr_);
  }

  void Ink(const GlyphRun& run, Rgb ink) {
    SetColour(cr_, ink);
    double baseline = Y(run.line) + kBaseline;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      std::uint8_t byte = static_cast<std::uint8_t>(run.text[i]);
      if (byte == ' ') continue;
      cairo_move_to(cr_, X(run.x + run.advance * static_cast<double>(i)), baseline);
      cairo_show_text(cr_, pc::GlyphUtf8(byte).c_str());
    }
    if (run.style.underlined) {
      cairo_rectangle(cr_, X(run.x), baseline + 1.6, run.End() - run.x, 0.7);
      cairo_fill(cr_);
    }
  }

  void DrawEdgeBar(int line) {
    SetColour(cr_, kAlarm);
    cairo_rectangle(cr_, Edge() - 0.75, Y(line), 1.5, kLinePoints);
    cairo_fill(cr_);
  }

  // A red box at the place of the bytes, with their hexadecimal values in it.
  void DrawMark(const Mark& mark) {
    std::string text = HexBytes(mark.bytes);
    cairo_set_font_face(cr_, fonts_.Labels());
    cairo_set_font_size(cr_, 5);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    double x = X(mark.x), top = Y(mark.line) + 0.5;
    SetColour(cr_, kAlarm);
    cairo_rectangle(cr_, x, top, extents.x_advance + 2, 6.5);
    cairo_fill(cr_);
    SetColour(cr_, kLabelPaper);
    cairo_move_to(cr_, x + 1, top + 5);
    cairo_show_text(cr_, text.c_str());
  }

  cairo_t* cr_;
  const PrinterFonts& fonts_;
  const Drawing& d_;
  Span span_;
  std::vector<Overflow> overflows_;
};

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  std::FILE* file = static_cast<std::FILE*>(closure);
  return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

double PageWidth(const Drawing& d) { return d.width + 2 * kGutterPoints; }

cairo_status_t DrawPdf(const Drawing& d, const PrinterFonts& fonts, std::FILE* file) {
  std::vector<Span> pages = PdfPages(d);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(WriteToFile, file, PageWidth(d), pages.front().Height());
  cairo_t* cr = cairo_create(surface);
  for (const Span& page : pages) {
    cairo_pdf_surface_set_size(surface, PageWidth(d), page.Height());
    PageDrawer(cr, fonts, d, page).Draw();
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

cairo_status_t DrawPng(const Drawing& d, const PrinterFonts& fonts, std::FILE* file) {
  Span all{0, DrawnLines(d.model, d.labels)};
  int width = static_cast<int>(PageWidth(d) * kPngPixelsPerPoint + 0.5);
  int height = static_cast<int>(all.Height() * kPngPixelsPerPoint + 0.5);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPngPixelsPerPoint, kPngPixelsPerPoint);
  PageDrawer(cr, fonts, d, all).Draw();
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteToFile, file);
  cairo_surface_destroy(surface);
  return status;
}

bool PngTooLong(const Drawing& d, std::string& error) {
  double height = Span{0, DrawnLines(d.model, d.labels)}.Height();
  if (height * kPngPixelsPerPoint <= kPngLimitPixels) return false;
  char text[160];
  std::snprintf(text, sizeof text,
                "the drawing is %.0f inches long, more than one PNG image holds (%d inches): "
                "write a PDF instead",
                height / kPointsPerInch, static_cast<int>(kPngLimitPixels / kPngPixelsPerPoint / kPointsPerInch));
  error = text;
  return true;
}

// A regular file (or a new one) is written beside itself and renamed into place once whole,
// so a run that fails or is killed halfway leaves the earlier drawing as it was. Anything
// else (a device, a FIFO) is written to directly.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path) : path_(path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      file_ = std::fopen(path.c_str(), "wb");
      return;
    }
    temp_ = path + ".XXXXXX";
    int fd = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd < 0) return;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // as fopen would have made it
    file_ = fdopen(fd, "wb");
    if (!file_) close(fd);
  }
  ~OutputFile() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) unlink(temp_.c_str());
  }
  std::FILE* get() const { return file_; }
  // Closes the file and puts it in place; false with errno set when either fails.
  bool Commit() {
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || temp_.empty()) return closed;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) return false;
    temp_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
};

bool WriteWithFonts(const Drawing& drawing, const std::string& path, std::string& error) {
  PrinterFonts fonts;
  if (!fonts.Load(error)) return false;
  Format format = FormatOf(path);
  if (format == Format::Png && PngTooLong(drawing, error)) return false;
  OutputFile file(path);
  if (!file.get()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  cairo_status_t status =
      format == Format::Png ? DrawPng(drawing, fonts, file.get()) : DrawPdf(drawing, fonts, file.get());
  bool committed = status == CAIRO_STATUS_SUCCESS && file.Commit();
  if (!committed) {
    error = "cannot write " + path + ": " +
            (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

Format FormatOf(const std::string& path) {
  if (path.size() < 4) return Format::Pdf;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = pc::LowerAscii(c);
  return tail == ".png" ? Format::Png : Format::Pdf;
}

bool WriteDrawing(const Drawing& drawing, const std::string& path, std::string& error) {
  bool written = WriteWithFonts(drawing, path, error);
  ReleaseFontCaches();
  return written;
}

}  // namespace preview
