/*
 * Sets a run's font and adds the shapes drawn with it; colours are left to the caller.
 */
#include "preview/ink.h"

#include <numbers>

namespace preview {

void SelectRunFont(cairo_t* cr, const PrinterFonts& fonts, const GlyphRun& run) {
  cairo_set_font_face(cr, fonts.Face(run.style.emphasised, run.style.italic));
  cairo_matrix_t matrix;
  // Width and height scale separately: with a unit advance of 0.6, an advance of 7.2 gives a width
  // scale of 12, and the height stays the same.
  cairo_matrix_init(&matrix, run.advance / fonts.UnitAdvance(), 0, 0, kGlyphHeight, 0, 0);
  cairo_set_font_matrix(cr, &matrix);
}

void FillUnderline(cairo_t* cr, const GlyphRun& run, double x, double baseline) {
  cairo_rectangle(cr, x, baseline + 1.6, run.End() - run.x, 0.7);
  cairo_fill(cr);
}

void AddRoundedRect(cairo_t* cr, double left, double top, double right, double bottom, double radius) {
  constexpr double kPi = std::numbers::pi;
  // Without a new sub-path, cairo would join the first arc to the previous outline.
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, top + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, kPi / 2);
  cairo_arc(cr, left + radius, bottom - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, left + radius, top + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

}  // namespace preview
