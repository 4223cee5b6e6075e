// A page drawn in memory written as a PNG for speed: zlib level kPngLevel and one cheap
// filter, where cairo's own writer tries every filter on every row at zlib's default level
// (nine tenths of the time of a drawing went there).
#pragma once

#include <cairo.h>

#include "preview/outputfile.h"

namespace preview {

constexpr int kPngLevel = 1;

// An image surface of CAIRO_FORMAT_RGB24 into `file`; false when libpng or a write failed.
bool WritePng(cairo_surface_t* image, OutputFile& file);

}  // namespace preview
