/*
 * Lays a captured print run out on label sheets and draws it with cairo. Plan does the reckoning:
 * it interprets the bytes, gives each copy a page, a position and its share of the glyph runs, and
 * measures what does not fit. The PDF and PNG entry points both draw from the resulting Layout
 * through DrawPage, so the two formats place ink alike. Drawing works in points with the
 * template's frame as its axes; BeginPage sets those axes and must come before anything else on a
 * page. The fonts have to be gone before ReleaseFontCaches is called, which decides how the scopes
 * are arranged.
 */
#include "preview/sheet_drawing.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "pc/codepage.h"
#include "preview/drawing.h"
#include "preview/escp.h"
#include "preview/fonts.h"
#include "preview/ink.h"

namespace preview {

namespace {

constexpr double kPi = std::numbers::pi;
// In points. Keeps rounding in the sums from naming a line that ends exactly at the limit.
constexpr double kTolerance = 1e-6;

// One copy at its place: the page, the position and the lines of the stream it prints.
struct Placed {
  // Counted from 0, while position counts from 1 as it is printed on the sheet; Place adds the
  // missing 1.
  int page = 0;
  int position = 1;
  int number = 0;        // the label's number in its file, 0 when not known
  int firstLine = 0;
  int lines = 0;
  // Half open: endRun is one past the last, so a copy that printed nothing has the two equal.
  std::size_t firstRun = 0, endRun = 0;  // its glyph runs in the model
  // Stays 1 unless the run asks for fit.
  double scale = 1;
};

// Refers to the caller's run instead of copying it, so the run must outlive the layout.
struct Layout {
  const SheetRun& run;
  PageModel model;
  std::vector<Placed> placed;
  SheetOutcome outcome;
};

// The inset is taken off both sides: a label 63.5 mm wide leaves 59.5 mm for text.
double Available(double side) { return side - 2 * kSheetInset; }

std::string Millimetres(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f mm", points / kPointsPerMm);
  return text;
}

// "sheet 1, position 5", after the label's number in its file when it is known.
std::string Place(const Placed& p) {
  std::string place = "sheet " + std::to_string(p.page + 1) + ", position " + std::to_string(p.position);
  return p.number > 0 ? "label " + std::to_string(p.number) + " (" + place + ")" : place;
}

// What does not fit the label, named; the scale that makes it fit.
double Measure(const Layout& layout, const Placed& p, std::vector<std::string>* cuts) {
  const SheetTemplate& t = *layout.run.sheet;
  double width = Available(t.labelWidth), height = Available(t.labelHeight);
  double widest = 0, tallest = 0;
  // A line can hold several glyph runs; it is named at the first one that does not fit and skipped
  // afterwards.
  int lastNamed = -1;
  for (std::size_t i = p.firstRun; i < p.endRun; ++i) {
    const GlyphRun& g = layout.model.runs[i];
    // Counted from 0 within the copy, so the line needs (line + 1) line heights.
    int line = g.line - p.firstLine;
    widest = std::max(widest, g.End());
    tallest = std::max(tallest, (line + 1) * kLinePoints);
    // Comes after the two maxima, so the scale takes in every run even when nothing is to be
    // named.
    if (cuts == nullptr || line == lastNamed) continue;
    std::string where = Place(p) + ", line " + std::to_string(line + 1);
    double right = g.End() - width, below = (line + 1) * kLinePoints - height;
    if (right > kTolerance) cuts->push_back(where + " runs past the label's right edge by " + Millimetres(right));
    if (below > kTolerance) cuts->push_back(where + " runs past the label's bottom edge by " + Millimetres(below));
    if (right > kTolerance || below > kTolerance) lastNamed = line;
  }
  // One factor for both directions keeps the letters' proportions, so the tighter side decides:
  // text 200 wide in 150 gives 0.75, 120 tall in 60 gives 0.5, and the result is 0.5. Text that
  // fits keeps 1 and is never enlarged.
  double scale = 1;
  if (widest > width) scale = std::min(scale, width / widest);
  if (tallest > height) scale = std::min(scale, height / tallest);
  return scale;
}

// Each copy's page, position and glyph runs, what does not fit, and the pages it all takes.
Layout Plan(const SheetRun& run) {
  Layout layout{run, Interpret(run.bytes), {}, {}};
  std::vector<LabelOutline> labels = LabelsOfCopies(run.bytes, run.copies);
  // Divides below, so the template must have at least one position.
  int positions = run.sheet->Positions();
  std::size_t nextRun = 0;
  const std::vector<GlyphRun>& runs = layout.model.runs;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Positions counted from 0 across all pages. With 21 positions and start 5, the copy with i =
    // 18 gets slot 22: page 1, position 2.
    int slot = run.start - 1 + static_cast<int>(i);
    Placed p{slot / positions, slot % positions + 1, labels[i].number, labels[i].firstLine, labels[i].printedLines};
    while (nextRun < runs.size() && runs[nextRun].line < p.firstLine) ++nextRun;
    // nextRun only moves forward, which relies on the glyph runs and the copies both being in line
    // order; a copy placed out of order would miss its runs.
    p.firstRun = nextRun;
    while (nextRun < runs.size() && runs[nextRun].line < p.firstLine + p.lines) ++nextRun;
    p.endRun = nextRun;
    // With fit the text is shrunk and no line is named; without it the lines are named, the scale
    // is dropped and DrawLabel cuts the text at the edge.
    double scale = Measure(layout, p, run.fit ? nullptr : &layout.outcome.cuts);
    if (run.fit) p.scale = scale;
    layout.placed.push_back(p);
  }
  int used = run.start - 1 + static_cast<int>(labels.size());
  // Rounded up: start 20 with 3 copies on 21 positions uses 22, so 2 pages and next position 2. An
  // empty run needs its own case, because a start above 1 would otherwise count as a page.
  layout.outcome.pages = labels.empty() ? 0 : (used + positions - 1) / positions;
  // A sheet filled exactly wraps to 1, the first position of a fresh sheet.
  layout.outcome.nextPosition = used % positions + 1;
  return layout;
}

// The old path is dropped first, since showing text leaves a current point behind that could join
// the outline.
void RoundedRect(cairo_t* cr, const LabelRect& r, double radius) {
  cairo_new_path(cr);
  AddRoundedRect(cr, r.x, r.y, r.x + r.width, r.y + r.height, radius);
}

// y is the baseline of the text, not its top.
void Text(cairo_t* cr, const PrinterFonts& fonts, double size, double x, double y, const std::string& text) {
  cairo_set_font_face(cr, fonts.Labels());
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// Every position's outline, its number in small figures inside the bottom-right corner
// (or large in the middle, for the alignment page).
void DrawOutlines(cairo_t* cr, const PrinterFonts& fonts, const SheetTemplate& t, bool large) {
  for (int position = 1; position <= t.Positions(); ++position) {
    LabelRect r = PositionRect(t, position);
    RoundedRect(cr, r, t.radius);
    cairo_set_source_rgb(cr, 0.55, 0.58, 0.62);
    cairo_set_line_width(cr, large ? 0.3 : 0.5);
    cairo_stroke(cr);
    std::string number = std::to_string(position);
    double size = large ? 12 : 6;
    cairo_set_font_face(cr, fonts.Labels());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    // Cairo measures with the face and size now set, so both are set before this call as well as
    // in Text.
    cairo_text_extents(cr, number.c_str(), &extents);
    double x = large ? r.x + (r.width - extents.x_advance) / 2 : r.x + r.width - extents.x_advance - 3;
    // The baseline lies a third of the size below the middle, 4 points for size 12, so that the
    // figures look centred.
    double y = large ? r.y + r.height / 2 + size / 3 : r.y + r.height - 3;
    Text(cr, fonts, size, x, y, number);
  }
}

// The characters of a run where the printer puts them, relative to the label's text corner.
void InkRun(cairo_t* cr, const PrinterFonts& fonts, const GlyphRun& run, int line) {
  SelectRunFont(cr, fonts, run);
  cairo_set_source_rgb(cr, 0, 0, 0);
  double baseline = line * kLinePoints + kBaseline;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    std::uint8_t byte = static_cast<std::uint8_t>(run.text[i]);
    if (byte == ' ') continue;
    // Each character is placed from its own column instead of following the last one, so the
    // font's widths cannot add up to a drift from the printer's columns.
    cairo_move_to(cr, run.x + run.advance * static_cast<double>(i), baseline);
    // The stream holds code page bytes, while cairo takes UTF-8.
    cairo_show_text(cr, pc::GlyphUtf8(byte).c_str());
  }
  if (run.style.underlined) FillUnderline(cr, run, run.x, baseline);
}

// A copy's lines at its position, from the text corner inside the inset, shrunk by its scale.
void DrawLabel(cairo_t* cr, const PrinterFonts& fonts, const Layout& layout, const Placed& p) {
  LabelRect r = PositionRect(*layout.run.sheet, p.position);
  // A clip can only be narrowed, so without the save and restore the next label would be cut to
  // this one's rectangle.
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);  // cut at the label's edge
  cairo_clip(cr);
  // Before the scale, so that the inset keeps its full size when the text is shrunk.
  cairo_translate(cr, r.x + kSheetInset, r.y + kSheetInset);
  cairo_scale(cr, p.scale, p.scale);
  for (std::size_t i = p.firstRun; i < p.endRun; ++i) {
    const GlyphRun& run = layout.model.runs[i];
    InkRun(cr, fonts, run, run.line - p.firstLine);
  }
  cairo_restore(cr);
}

// The page's paper, then everything printed, moved by the offset and turned for rotate 90.
void BeginPage(cairo_t* cr, const SheetTemplate& t, double offsetX, double offsetY) {
  // Hinting would fit glyphs and their widths to the pixel grid; without it they scale evenly at
  // any resolution.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  // A new RGB image starts out black, so the paper has to be painted.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Before the turn, so the offset runs along the paper's own sides even when the labels are
  // rotated.
  cairo_translate(cr, offsetX, offsetY);
  if (t.rotate == 90) {
    // A quarter turn alone would leave the frame off the page; the shift brings it back. A frame
    // point (x, y) lands at (pageWidth - y, x), so the frame's top left is the page's top right.
    cairo_translate(cr, t.pageWidth, 0);
    cairo_rotate(cr, kPi / 2);
  }
}

// One page of the run: the outlines when asked, and the copies placed on it.
void DrawPage(cairo_t* cr, const PrinterFonts& fonts, const Layout& layout, int page) {
  const SheetRun& run = layout.run;
  // The PDF pages share one context, so without this the offset and turn would add up from page to
  // page.
  cairo_save(cr);
  BeginPage(cr, *run.sheet, run.offsetX, run.offsetY);
  if (run.outlines) DrawOutlines(cr, fonts, *run.sheet, false);
  for (const Placed& p : layout.placed) {
    if (p.page == page) DrawLabel(cr, fonts, layout, p);
  }
  cairo_restore(cr);
}

// Cairo hands over the output in pieces, in order; closure is the string that collects them.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PDF of `pages` pages of the template's size, each drawn by `draw`.
template <typename Draw>
bool WritePdf(const SheetTemplate& t, int pages, std::string& document, std::string& error, Draw draw) {
  document.clear();
  {
    // The inner block ends the fonts' life before ReleaseFontCaches below.
    PrinterFonts fonts;
    if (!fonts.Load(error)) return false;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &document, t.pageWidth, t.pageHeight);
    cairo_t* cr = cairo_create(surface);
    for (int page = 0; page < pages; ++page) {
      draw(cr, fonts, page);
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through Append, so the document is complete, and its
    // status final, only after this.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) error = cairo_status_to_string(status);
  }
  ReleaseFontCaches();
  // Success is judged by the error text, so the caller must pass it in empty.
  return error.empty();
}

// The rulers and the offset, in the middle of the page.
void DrawRulers(cairo_t* cr, const PrinterFonts& fonts, const SheetTemplate& t, double offsetX, double offsetY) {
  // Half of the 72 points of the inch ruler, so that ruler is centred across the frame.
  double x = t.FrameWidth() / 2 - 36, y = t.FrameHeight() / 2 - 24;
  cairo_set_source_rgb(cr, 0, 0, 0);
  auto ruler = [&](double length, int ticks, double y0, const std::string& name) {
    cairo_rectangle(cr, x, y0, length, 0.3);
    // Every fifth tick is 4 points tall, the others 2; half the tick's thickness is taken off so
    // that it is centred on its mark.
    for (int i = 0; i <= ticks; ++i) cairo_rectangle(cr, x + length * i / ticks - 0.15, y0 - (i % 5 ? 2 : 4), 0.3, i % 5 ? 2 : 4);
    cairo_fill(cr);
    Text(cr, fonts, 7, x + length + 4, y0 + 2, name);
  };
  ruler(10 * kPointsPerMm, 10, y, "10 mm");
  ruler(kPointsPerInch, 10, y + 16, "1 in");
  char text[96];
  std::snprintf(text, sizeof text, "offset %.2f mm across, %.2f mm down", offsetX / kPointsPerMm, offsetY / kPointsPerMm);
  Text(cr, fonts, 7, x, y + 32, text);
  Text(cr, fonts, 7, x, y + 42, t.name);
}

// One PNG image per page, at the preview's resolution.
void DrawImages(const Layout& layout, std::vector<std::string>& pages, std::string& error) {
  PrinterFonts fonts;
  if (!fonts.Load(error)) return;
  const SheetTemplate& t = *layout.run.sheet;
  // Rounded to the nearest whole pixel.
  int width = static_cast<int>(t.pageWidth * kPngPixelsPerPoint + 0.5);
  int height = static_cast<int>(t.pageHeight * kPngPixelsPerPoint + 0.5);
  pages.clear();
  for (int page = 0; page < layout.outcome.pages && error.empty(); ++page) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    // From here on the drawing code works in points, just as for the PDF.
    cairo_scale(cr, kPngPixelsPerPoint, kPngPixelsPerPoint);
    DrawPage(cr, fonts, layout, page);
    cairo_destroy(cr);
    pages.emplace_back();
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, Append, &pages.back());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) error = cairo_status_to_string(status);
  }
}

}  // namespace

// Needs no fonts, since the widths come from the interpreted model.
SheetOutcome PlanSheets(const SheetRun& run) { return Plan(run).outcome; }

bool DrawSheets(const SheetRun& run, std::string& document, SheetOutcome& outcome, std::string& error) {
  Layout layout = Plan(run);
  // Set before drawing, so the caller has the plan even when drawing fails.
  outcome = layout.outcome;
  return WritePdf(*run.sheet, outcome.pages, document, error,
                  [&](cairo_t* cr, const PrinterFonts& fonts, int page) { DrawPage(cr, fonts, layout, page); });
}

bool DrawSheetImages(const SheetRun& run, std::vector<std::string>& pages, SheetOutcome& outcome,
                     std::string& error) {
  Layout layout = Plan(run);
  outcome = layout.outcome;
  DrawImages(layout, pages, error);
  // DrawImages has returned, so its fonts are already gone.
  ReleaseFontCaches();
  return error.empty();
}

bool DrawAlignmentPage(const SheetTemplate& sheet, double offsetX, double offsetY, std::string& document,
                       std::string& error) {
  return WritePdf(sheet, 1, document, error, [&](cairo_t* cr, const PrinterFonts& fonts, int) {
    cairo_save(cr);
    // The same offset and turn as a real run, so the printed page shows what they do.
    BeginPage(cr, sheet, offsetX, offsetY);
    DrawOutlines(cr, fonts, sheet, true);
    DrawRulers(cr, fonts, sheet, offsetX, offsetY);
    cairo_restore(cr);
  });
}

}  // namespace preview
