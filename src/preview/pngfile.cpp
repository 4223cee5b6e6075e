#include "preview/pngfile.h"

#include <png.h>

#include <csetjmp>

namespace preview {

namespace {

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  static_cast<OutputFile*>(png_get_io_ptr(png))->Write(data, length);
}

void Flush(png_structp) {}

// libpng's errors end here by longjmp, so nothing here owns what a destructor frees.
bool WriteRows(png_structp png, png_infop info, cairo_surface_t* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  // cairo keeps a pixel as 0x00RRGGBB in a 32-bit word: B, G, R and a filler byte here.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) png_write_row(png, data + static_cast<std::ptrdiff_t>(y) * stride);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WritePng(cairo_surface_t* image, OutputFile& file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info) {
    png_set_write_fn(png, &file, WriteData, Flush);
    written = WriteRows(png, info, image);
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return written;
}

}  // namespace preview
