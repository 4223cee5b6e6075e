#pragma once

#include <cairo.h>

#include "preview/escp.h"
#include "preview/fonts.h"

namespace preview {

// The drawing's colours.
struct Rgb {
  double r, g, b;
};
inline constexpr Rgb kBacking = {0.88, 0.89, 0.91};
inline constexpr Rgb kLabelPaper = {1, 1, 1};
inline constexpr Rgb kLabelEdge = {0.55, 0.58, 0.62};
inline constexpr Rgb kDraftInk = {0.22, 0.22, 0.26};
inline constexpr Rgb kNlqInk = {0, 0, 0};
inline constexpr Rgb kAlarm = {0.85, 0.05, 0.05};

inline void SetColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The printer's characters, in points, in every drawing of a run.
inline constexpr double kGlyphHeight = 10.5;
inline constexpr double kBaseline = 9.5;  // below the top of a line

// Selects the printer's font for run: its face for the style, its characters run.advance apart.
void SelectRunFont(cairo_t* cr, const PrinterFonts& fonts, const GlyphRun& run);

// Fills the underline of run, whose first character starts at x on baseline.
void FillUnderline(cairo_t* cr, const GlyphRun& run, double x, double baseline);

// Adds a rectangle with corners rounded by radius to the path, as a sub-path of its own.
void AddRoundedRect(cairo_t* cr, double left, double top, double right, double bottom, double radius);

}  // namespace preview
