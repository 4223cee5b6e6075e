#include "preview/drawing.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <vector>

#include "pc/ascii.h"
#include "preview/fonts.h"
#include "preview/frames.h"
#include "preview/ink.h"
#include "preview/outputfile.h"
#include "preview/pngfile.h"

namespace preview {

namespace {

constexpr double kNumberSize = 6;  // of the labels' numbers, in points

double PageHeight(const Page& page) { return (page.last - page.first) * kLinePoints + 2 * kGutterPoints; }

// Draws one page with cairo: each run of text in the printer's fonts where the printer puts it.
class PageDrawer {
 public:
  PageDrawer(cairo_t* cr, const PrinterFonts& fonts, LabelFrames& frames, double width, const Page& page)
      : cr_(cr), fonts_(fonts), frames_(frames), width_(width), page_(page) {}

  // Draws the page: its backing, the labels, the text, then the bars of overflowing lines and
  // the boxes of marked bytes.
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
    for (const Line& line : page_.lines) {
      for (const GlyphRun& run : line.runs) DrawRun(run, Overflowing(line));
    }
    for (const Line& line : page_.lines) {
      if (Overflowing(line)) DrawEdgeBar(line.number);
    }
    for (const Line& line : page_.lines) {
      for (const Mark& mark : line.marks) DrawMark(mark);
    }
  }

 private:
  double X(double x) const { return kGutterPoints + x; }
  double Y(int line) const { return kGutterPoints + (line - page_.first) * kLinePoints; }
  double Edge() const { return X(width_); }
  bool Overflowing(const Line& line) const { return RunsPast(line.end, width_); }

  // The outlines of the page's labels, a row of like labels at a time, then their numbers.
  void DrawLabels() {
    const std::vector<PlacedLabel>& labels = page_.labels;
    for (std::size_t first = 0, next = 0; first < labels.size(); first = next) {
      int lines = labels[first].outline.lines;
      for (next = first + 1; next < labels.size() && labels[next].outline.lines == lines &&
                             labels[next].stockLine == labels[next - 1].stockLine + lines;) {
        ++next;
      }
      frames_.Add(cr_, Y(labels[first].stockLine), lines, static_cast<int>(next - first));
    }
    frames_.Finish(cr_);
    DrawNumbers();
  }

  // The labels' numbers in the gutter beside them, in one run of glyphs.
  void DrawNumbers() {
    glyphs_.clear();
    double digit = fonts_.UnitAdvance() * kNumberSize;
    for (const PlacedLabel& label : page_.labels) {
      std::string number = std::to_string(label.outline.number);
      double x = X(0) - 4 - digit * static_cast<double>(number.size());
      double y = Y(label.stockLine) + kLabelGap / 2 + 7;
      for (std::size_t i = 0; i < number.size(); ++i) {
        std::uint8_t byte = static_cast<std::uint8_t>(number[i]);
        glyphs_.push_back(cairo_glyph_t{fonts_.Glyph(false, false, byte), x + digit * static_cast<double>(i), y});
      }
    }
    cairo_set_font_face(cr_, fonts_.Labels());
    cairo_set_font_size(cr_, kNumberSize);
    SetColour(cr_, kLabelEdge);
    if (!glyphs_.empty()) cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
  }

  // Draws a run in its ink; an overflowing run is red past the label's edge.
  void DrawRun(const GlyphRun& run, bool overflowing) {
    const Style& s = run.style;
    SelectRunFont(cr_, fonts_, run);
    Rgb ink = s.nlq ? kNlqInk : kDraftInk;
    PlaceGlyphs(run);
    if (!overflowing) return Ink(run, ink);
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

  // The run's characters where the printer puts them: one call draws them.
  void PlaceGlyphs(const GlyphRun& run) {
    glyphs_.clear();
    double baseline = Y(run.line) + kBaseline;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      std::uint8_t byte = static_cast<std::uint8_t>(run.text[i]);
      double x = X(run.x + run.advance * static_cast<double>(i));
      glyphs_.push_back(cairo_glyph_t{fonts_.Glyph(run.style.emphasised, run.style.italic, byte), x, baseline});
    }
  }

  void Ink(const GlyphRun& run, Rgb ink) {
    SetColour(cr_, ink);
    if (!glyphs_.empty()) cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    if (run.style.underlined) FillUnderline(cr_, run, X(run.x), Y(run.line) + kBaseline);
  }

  void DrawEdgeBar(int line) {
    SetColour(cr_, kAlarm);
    cairo_rectangle(cr_, Edge() - 0.75, Y(line), 1.5, kLinePoints);
    cairo_fill(cr_);
  }

  // A red box at the place of the bytes, with their hexadecimal values in it.
  void DrawMark(const Mark& mark) {
    std::string text = HexBytes(mark);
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
  LabelFrames& frames_;
  double width_;
  const Page& page_;
  std::vector<cairo_glyph_t> glyphs_;
};

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<OutputFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

Format FormatOf(const std::string& path) {
  if (path.size() < 4) return Format::Pdf;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = pc::LowerAscii(c);
  return tail == ".png" ? Format::Png : Format::Pdf;
}

std::string PageFileName(const std::string& path, int page) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(page) + path.substr(dot);
}

class DrawingFile::Impl {
 public:
  Impl(const std::string& path, double width, int onlyPage)
      : path_(path), width_(width), onlyPage_(onlyPage), format_(FormatOf(path)) {}
  ~Impl() { Close(); }

  // The fonts wait for the first page: a label file's error ends the program before it.
  bool Start(std::string& error) {
    if (!first_.Open(path_, error)) return false;
    if (format_ == Format::Pdf) {
      pdf_ = cairo_pdf_surface_create_for_stream(WriteToFile, &first_, PageWidth(), 2 * kGutterPoints);
      cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, kDrawingTitle);
      cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_CREATOR, "stikr");
      cr_ = cairo_create(pdf_);
    }
    return true;
  }

  // The labels drawn, or -1 when the page is not drawn.
  long Take(const Page& page) {
    pages_ = page.number;
    if (!error_.empty() || (onlyPage_ > 0 && page.number != onlyPage_)) return -1;
    if (!fontsLoaded_ && !(fontsLoaded_ = fonts_.Load(error_))) return -1;
    if (format_ == Format::Pdf) DrawPdfPage(page);
    else DrawPngPage(page);
    return static_cast<long>(page.labels.size());
  }

  // Ends the drawing and writes its file(s); written names them, else error says why not.
  bool Finish(std::string& error, std::string& written) {
    if (error_.empty() && onlyPage_ > pages_) {
      noSuchPage_ = true;
      error_ = "the drawing has " + std::to_string(pages_) + " page(s); there is no page " + std::to_string(onlyPage_);
    }
    if (format_ == Format::Pdf) FinishPdf();
    else if (error_.empty() && pngPages_ <= 1) Commit(first_, path_);
    Close();
    if (!error_.empty()) return error = error_, false;
    written = format_ == Format::Png && pngPages_ > 1
                  ? PageFileName(path_, 1) + " to " + PageFileName(path_, pngPages_)
                  : path_;
    return true;
  }

 private:
  double PageWidth() const { return width_ + 2 * kGutterPoints; }

  void DrawPdfPage(const Page& page) {
    cairo_pdf_surface_set_size(pdf_, PageWidth(), PageHeight(page));
    PageDrawer(cr_, fonts_, frames_, width_, page).Draw();
    cairo_show_page(cr_);
  }

  // Ends the PDF and gives it its name, unless cairo could not write it.
  void FinishPdf() {
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(pdf_);
    cairo_status_t status = cairo_surface_status(pdf_);
    if (status != CAIRO_STATUS_SUCCESS && error_.empty()) {
      std::string why;
      if (!first_.Commit(path_, why)) error_ = why;
      else error_ = "cannot write " + path_ + ": " + cairo_status_to_string(status);
      return;
    }
    if (error_.empty()) Commit(first_, path_);
  }

  // Page 1 waits under no name until it is known whether a page 2 comes.
  void DrawPngPage(const Page& page) {
    ++pngPages_;
    OutputFile later;
    OutputFile& file = pngPages_ == 1 ? first_ : later;
    if (pngPages_ == 2) {
      if (first_.Direct()) {
        error_ = "cannot write " + path_ + ": it takes one page of the drawing; choose one with --page";
        return;
      }
      Commit(first_, PageFileName(path_, 1));
    }
    std::string name = pngPages_ == 1 ? path_ : PageFileName(path_, pngPages_);
    if (pngPages_ > 1 && !file.Open(name, error_)) return;
    int width = static_cast<int>(PageWidth() * kPngPixelsPerPoint + 0.5);
    int height = static_cast<int>(PageHeight(page) * kPngPixelsPerPoint + 0.5);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPngPixelsPerPoint, kPngPixelsPerPoint);
    LabelFrames frames(kGutterPoints, kGutterPoints + width_, kGutterPoints, false);
    PageDrawer(cr, fonts_, frames, width_, page).Draw();
    cairo_destroy(cr);
    bool written = WritePng(surface, file);
    cairo_surface_destroy(surface);
    if (!written) {
      if (file.Commit(name, error_)) error_ = "cannot write " + name + ": libpng failed";
      return;
    }
    if (pngPages_ > 1) Commit(file, name);
  }

  void Commit(OutputFile& file, const std::string& name) {
    std::string why;
    if (!file.Commit(name, why) && error_.empty()) error_ = why;
  }

  void Close() {
    if (cr_) cairo_destroy(cr_);
    if (pdf_) cairo_surface_destroy(pdf_);
    cr_ = nullptr;
    pdf_ = nullptr;
  }

  std::string path_;
  double width_;
  int onlyPage_;
  Format format_;
  PrinterFonts fonts_;
  LabelFrames frames_{kGutterPoints, kGutterPoints + width_, kGutterPoints, true};
  bool fontsLoaded_ = false;
  OutputFile first_;
  cairo_surface_t* pdf_ = nullptr;
  cairo_t* cr_ = nullptr;
  int pages_ = 0;
  int pngPages_ = 0;
  std::string error_;

 public:
  bool noSuchPage_ = false;
};

DrawingFile::DrawingFile(const std::string& path, double width, int onlyPage)
    : impl_(std::make_unique<Impl>(path, width, onlyPage)) {}

DrawingFile::~DrawingFile() {
  impl_.reset();
  ReleaseFontCaches();
}

bool DrawingFile::Start(std::string& error) { return impl_->Start(error); }

void DrawingFile::TakePage(Page&& page) {
  long drawn = impl_->Take(page);
  if (drawn > 0) labelsDrawn_ += static_cast<std::size_t>(drawn);
}

bool DrawingFile::Finish(std::string& error, std::string& written) { return impl_->Finish(error, written); }

bool DrawingFile::NoSuchPage() const { return impl_->noSuchPage_; }

}  // namespace preview
