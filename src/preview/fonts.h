// The printer's typeface on the drawing: DejaVu Sans Mono, found through fontconfig, in the
// four faces the print modes need (emphasised = bold, italic = oblique).
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>

namespace preview {

class PrinterFonts {
 public:
  PrinterFonts() = default;
  ~PrinterFonts();
  PrinterFonts(const PrinterFonts&) = delete;
  PrinterFonts& operator=(const PrinterFonts&) = delete;

  // False, with the reason, when fontconfig has no DejaVu Sans Mono.
  bool Load(std::string& error);
  cairo_font_face_t* Face(bool bold, bool oblique) const;
  cairo_font_face_t* Labels() const { return Face(false, false); }
  // The advance of one character at a font size of 1: every glyph of the face has it.
  double UnitAdvance() const { return unitAdvance_; }
  // The face's glyph for a byte of the PC character set, so that a run is drawn in one call.
  unsigned long Glyph(bool bold, bool oblique, std::uint8_t byte) const;

 private:
  std::array<cairo_font_face_t*, 4> faces_{};
  std::array<std::array<unsigned long, 256>, 4> glyphs_{};
  double unitAdvance_ = 0.6;
};

// Gives back what cairo and fontconfig keep for fonts once nothing drawn is alive any more,
// so that a drawing leaves no memory behind.
void ReleaseFontCaches();

}  // namespace preview
