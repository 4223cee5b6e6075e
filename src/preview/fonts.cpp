/*
 * Looks up the four faces of one monospaced family through fontconfig and prepares what drawing
 * needs from them: the pen advance at size 1 and a glyph number per byte. Load fills all of this,
 * and Face and Glyph only read it, so it must have succeeded before they are used. Both arrays
 * share the order given by FaceIndex.
 */
#include "preview/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstring>

#include "pc/codepage.h"

namespace preview {

namespace {

constexpr char kFamily[] = "DejaVu Sans Mono";

// Bold adds 1 and oblique adds 2, so bold oblique is slot 3 and slot 0 is the plain face.
int FaceIndex(bool bold, bool oblique) { return (bold ? 1 : 0) + (oblique ? 2 : 0); }

// The matched face, or null when fontconfig would substitute another family for it.
cairo_font_face_t* MatchFace(bool bold, bool oblique) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, oblique ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  FcChar8* family = nullptr;
  cairo_font_face_t* face = nullptr;
  // The name points into the matched pattern, so it is compared before that pattern is destroyed.
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::strcmp(reinterpret_cast<const char*>(family), kFamily) == 0) {
    face = cairo_ft_font_face_create_for_pattern(match);
  }
  FcPatternDestroy(match);
  return face;
}

// How far one character of the face moves the pen at a size of 1 (the face is monospaced).
double MeasureUnitAdvance(cairo_font_face_t* face) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, face);
  // Measured large and scaled down, so that rounding to whole pixels hardly shows: 602 becomes
  // 0.602, where at size 1 it would round to 1.
  cairo_set_font_size(cr, 1000);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "M", &extents);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return extents.x_advance / 1000;
}

// The glyph of each byte of the PC character set in a face, as cairo maps its text.
std::array<unsigned long, 256> GlyphsOf(cairo_font_face_t* face) {
  std::array<unsigned long, 256> glyphs{};
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &identity, &identity, options);
  cairo_font_options_destroy(options);
  // Bytes below 0x20 keep glyph 0, as does a byte whose lookup fails.
  for (int byte = 0x20; byte < 256; ++byte) {
    std::string text = pc::GlyphUtf8(static_cast<std::uint8_t>(byte));
    cairo_glyph_t* found = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), static_cast<int>(text.size()), &found, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count > 0) {
      glyphs[static_cast<std::size_t>(byte)] = found[0].index;
    }
    cairo_glyph_free(found);
  }
  cairo_scaled_font_destroy(font);
  return glyphs;
}

}  // namespace

PrinterFonts::~PrinterFonts() {
  for (cairo_font_face_t* face : faces_) {
    if (face) cairo_font_face_destroy(face);
  }
}

// Cairo lets go first, because its font caches can still hold fontconfig's objects when FcFini
// runs.
void ReleaseFontCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

bool PrinterFonts::Load(std::string& error) {
  for (bool bold : {false, true}) {
    for (bool oblique : {false, true}) {
      // A reference to the slot, so each face found belongs to the object at once: after a failure
      // the destructor still releases it, and another Load looks up only the missing ones.
      cairo_font_face_t*& face = faces_[FaceIndex(bold, oblique)];
      if (!face) face = MatchFace(bold, oblique);
      if (!face) {
        error = std::string("the font ") + kFamily + " is not installed (Debian: fonts-dejavu-core)";
        return false;
      }
    }
  }
  unitAdvance_ = MeasureUnitAdvance(faces_[0]);
  for (std::size_t i = 0; i < faces_.size(); ++i) glyphs_[i] = GlyphsOf(faces_[i]);
  return true;
}

unsigned long PrinterFonts::Glyph(bool bold, bool oblique, std::uint8_t byte) const {
  return glyphs_[static_cast<std::size_t>(FaceIndex(bold, oblique))][byte];
}

cairo_font_face_t* PrinterFonts::Face(bool bold, bool oblique) const {
  return faces_[FaceIndex(bold, oblique)];
}

}  // namespace preview
