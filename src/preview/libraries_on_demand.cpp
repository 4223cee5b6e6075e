// cairo and fontconfig, loaded when the preview first draws. Linked in, they and the two
// dozen libraries they bring (freetype, pixman, png, the X client libraries, ...) were
// loaded and relocated at every start of the program, about 2 ms before the first screen of
// a program that never draws a preview. Each call the preview makes is defined here under
// its own name and passes on to the library's, which is found at its first call; a call
// this file lacks fails to link, so a new one is added below.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/exitcodes.h"

namespace {

// Without them the preview cannot be drawn at all: the reason, and the end.
[[noreturn]] void Unavailable(const char* what) {
  // dlerror hands over the message of the last failed dl call and clears it, so it is called once
  // and its result kept: a second call, for the print, would give null. It has to come before any
  // other dl call, which could replace the message.
  const char* reason = dlerror();
  std::fprintf(stderr, "stikr: the preview needs %s: %s\n", what, reason != nullptr ? reason : "not found");
  std::exit(pc::exitcode::kRefused);
}

void* Open(const char* file) {
  // RTLD_NOW resolves every symbol the library needs at once, so an installation with a broken
  // dependency ends here with a reason and not in the middle of a page. RTLD_LOCAL keeps the
  // library's names out of the global scope; they are reached through the handle. No handle is
  // ever closed, which is what lets the function pointers taken from it be kept for the rest of
  // the run.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) Unavailable(file);
  return handle;
}

// The names the libraries have had since cairo 1.0 and fontconfig 2.0.
void* Cairo() {
  // A static local is set at the first call only, and the language makes other threads wait until
  // that is done, so the library is opened once however many functions are looked up in it.
  static void* handle = Open("libcairo.so.2");
  return handle;
}

// cairo's font support uses this same library. The loader keeps one copy per library name, so
// whichever handle is opened first, a pattern made through these calls belongs to the copy cairo
// works with and can be given to cairo_ft_font_face_create_for_pattern.
void* Fontconfig() {
  static void* handle = Open("libfontconfig.so.1");
  return handle;
}

// The name of libpng 1.6, which the headers the program is built with are of.
void* Png() {
  // The number has to follow the headers: png_create_write_struct is given the header's version
  // string, and libpng gives back null when its own major and minor version differ from it.
  // Building against another series of libpng means changing this name too.
  static void* handle = Open("libpng16.so.16");
  return handle;
}

// Function appears only as the return type, so it cannot be deduced and the caller has to name it.
// The result is never null, as a failed lookup does not return.
template <typename Function>
Function Find(void* handle, const char* name) {
  // The search goes through this handle, not the global scope, where the program's own function of
  // the same name could be found and would then call itself without end. A library too old to have
  // a function is noticed here, at the first call of that function, and not when the library is
  // opened: cairo before 1.16, for example, draws until cairo_pdf_surface_set_metadata is called.
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) Unavailable(name);
  Function function;
  // dlsym gives a data pointer, and C++ does not promise a cast from that to a function pointer,
  // so the bytes are copied instead. The copy is right only while both kinds have one size, 8 and
  // 8 on a 64-bit machine; elsewhere the build stops here.
  static_assert(sizeof(function) == sizeof(symbol));
  std::memcpy(&function, &symbol, sizeof(function));
  return function;
}

}  // namespace

// `parameters` and `arguments` bring their own parentheses, which keep their commas from splitting
// the macro's arguments. With cairo_fill this makes a function taking (cairo_t* cr) whose `real`
// is Find<void (*)(cairo_t*)>(Cairo(), "cairo_fill") and which returns real (cr); returning a void
// expression is allowed, so one form serves all results. decltype only takes the type and calls
// nothing. Since C functions cannot be overloaded, a parameter list or result that differs from
// the header's declaration does not compile. The order of `arguments` is not checked that way: two
// doubles swapped there would pass unnoticed.
#define STIKR_ON_DEMAND(library, result, name, parameters, arguments)                      \
  extern "C" result name parameters {                                                      \
    static const auto real = Find<decltype(&name)>(library(), #name);                     \
    return real arguments;                                                                 \
  }

// Each entry loads only the library it names, and any entry does so, even one that cleans up:
// FcFini or cairo_debug_reset_static_data called in a run that drew nothing would load the library
// first. png_set_longjmp_fn is here because the png_jmpbuf macro expands to it. An error inside
// libpng jumps from there straight back to the setjmp, over the frame of the function defined
// here, so these bodies must hold no local object with a destructor.
STIKR_ON_DEMAND(Fontconfig, FcBool, FcConfigSubstitute, (FcConfig* config, FcPattern* p, FcMatchKind kind), (config, p, kind))
STIKR_ON_DEMAND(Fontconfig, void, FcDefaultSubstitute, (FcPattern* pattern), (pattern))
STIKR_ON_DEMAND(Fontconfig, void, FcFini, (), ())
STIKR_ON_DEMAND(Fontconfig, FcPattern*, FcFontMatch, (FcConfig* config, FcPattern* p, FcResult* result), (config, p, result))
STIKR_ON_DEMAND(Fontconfig, FcBool, FcPatternAddInteger, (FcPattern* p, const char* object, int i), (p, object, i))
STIKR_ON_DEMAND(Fontconfig, FcBool, FcPatternAddString, (FcPattern* p, const char* object, const FcChar8* s), (p, object, s))
STIKR_ON_DEMAND(Fontconfig, FcPattern*, FcPatternCreate, (), ())
STIKR_ON_DEMAND(Fontconfig, void, FcPatternDestroy, (FcPattern* p), (p))
STIKR_ON_DEMAND(Fontconfig, FcResult, FcPatternGetString, (const FcPattern* p, const char* object, int n, FcChar8** s), (p, object, n, s))
STIKR_ON_DEMAND(Cairo, void, cairo_arc, (cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2), (cr, xc, yc, radius, angle1, angle2))
STIKR_ON_DEMAND(Cairo, void, cairo_clip, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_close_path, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, cairo_t*, cairo_create, (cairo_surface_t* target), (target))
STIKR_ON_DEMAND(Cairo, void, cairo_debug_reset_static_data, (), ())
STIKR_ON_DEMAND(Cairo, void, cairo_destroy, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_fill, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_fill_preserve, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_font_face_destroy, (cairo_font_face_t* font_face), (font_face))
STIKR_ON_DEMAND(Cairo, cairo_font_options_t*, cairo_font_options_create, (), ())
STIKR_ON_DEMAND(Cairo, void, cairo_font_options_destroy, (cairo_font_options_t* options), (options))
STIKR_ON_DEMAND(Cairo, void, cairo_font_options_set_hint_metrics, (cairo_font_options_t* options, cairo_hint_metrics_t hint_metrics), (options, hint_metrics))
STIKR_ON_DEMAND(Cairo, void, cairo_font_options_set_hint_style, (cairo_font_options_t* options, cairo_hint_style_t hint_style), (options, hint_style))
STIKR_ON_DEMAND(Cairo, cairo_font_face_t*, cairo_ft_font_face_create_for_pattern, (FcPattern* pattern), (pattern))
STIKR_ON_DEMAND(Cairo, cairo_surface_t*, cairo_image_surface_create, (cairo_format_t format, int width, int height), (format, width, height))
STIKR_ON_DEMAND(Cairo, cairo_surface_t*, cairo_image_surface_create_from_png, (const char* filename), (filename))
STIKR_ON_DEMAND(Cairo, unsigned char*, cairo_image_surface_get_data, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, int, cairo_image_surface_get_height, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, int, cairo_image_surface_get_stride, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, int, cairo_image_surface_get_width, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, void, cairo_matrix_init, (cairo_matrix_t* matrix, double xx, double yx, double xy, double yy, double x0, double y0), (matrix, xx, yx, xy, yy, x0, y0))
STIKR_ON_DEMAND(Cairo, void, cairo_move_to, (cairo_t* cr, double x, double y), (cr, x, y))
STIKR_ON_DEMAND(Cairo, void, cairo_new_sub_path, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_new_path, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_paint, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, cairo_surface_t*, cairo_pdf_surface_create_for_stream, (cairo_write_func_t write_func, void* closure, double width_in_points, double height_in_points), (write_func, closure, width_in_points, height_in_points))
STIKR_ON_DEMAND(Cairo, void, cairo_pdf_surface_set_size, (cairo_surface_t* surface, double width_in_points, double height_in_points), (surface, width_in_points, height_in_points))
STIKR_ON_DEMAND(Cairo, cairo_surface_t*, cairo_recording_surface_create, (cairo_content_t content, const cairo_rectangle_t* extents), (content, extents))
STIKR_ON_DEMAND(Cairo, void, cairo_rectangle, (cairo_t* cr, double x, double y, double width, double height), (cr, x, y, width, height))
STIKR_ON_DEMAND(Cairo, void, cairo_restore, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_rotate, (cairo_t* cr, double angle), (cr, angle))
STIKR_ON_DEMAND(Cairo, void, cairo_save, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_scale, (cairo_t* cr, double sx, double sy), (cr, sx, sy))
STIKR_ON_DEMAND(Cairo, void, cairo_translate, (cairo_t* cr, double tx, double ty), (cr, tx, ty))
STIKR_ON_DEMAND(Cairo, void, cairo_set_font_face, (cairo_t* cr, cairo_font_face_t* font_face), (cr, font_face))
STIKR_ON_DEMAND(Cairo, void, cairo_set_font_matrix, (cairo_t* cr, const cairo_matrix_t* matrix), (cr, matrix))
STIKR_ON_DEMAND(Cairo, void, cairo_set_font_options, (cairo_t* cr, const cairo_font_options_t* options), (cr, options))
STIKR_ON_DEMAND(Cairo, void, cairo_set_font_size, (cairo_t* cr, double size), (cr, size))
STIKR_ON_DEMAND(Cairo, void, cairo_set_line_width, (cairo_t* cr, double width), (cr, width))
STIKR_ON_DEMAND(Cairo, void, cairo_set_source_surface, (cairo_t* cr, cairo_surface_t* surface, double x, double y), (cr, surface, x, y))
STIKR_ON_DEMAND(Cairo, void, cairo_set_source_rgb, (cairo_t* cr, double red, double green, double blue), (cr, red, green, blue))
STIKR_ON_DEMAND(Cairo, void, cairo_show_page, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_show_text, (cairo_t* cr, const char* utf8), (cr, utf8))
STIKR_ON_DEMAND(Cairo, const char*, cairo_status_to_string, (cairo_status_t status), (status))
STIKR_ON_DEMAND(Cairo, void, cairo_stroke, (cairo_t* cr), (cr))
STIKR_ON_DEMAND(Cairo, void, cairo_surface_destroy, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, void, cairo_surface_finish, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, void, cairo_surface_flush, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, cairo_status_t, cairo_surface_status, (cairo_surface_t* surface), (surface))
STIKR_ON_DEMAND(Cairo, cairo_status_t, cairo_surface_write_to_png_stream, (cairo_surface_t* surface, cairo_write_func_t write_func, void* closure), (surface, write_func, closure))
STIKR_ON_DEMAND(Cairo, void, cairo_text_extents, (cairo_t* cr, const char* utf8, cairo_text_extents_t* extents), (cr, utf8, extents))
STIKR_ON_DEMAND(Cairo, void, cairo_glyph_free, (cairo_glyph_t* glyphs), (glyphs))
STIKR_ON_DEMAND(Cairo, void, cairo_matrix_init_identity, (cairo_matrix_t* matrix), (matrix))
STIKR_ON_DEMAND(Cairo, void, cairo_pdf_surface_set_metadata, (cairo_surface_t* surface, cairo_pdf_metadata_t metadata, const char* utf8), (surface, metadata, utf8))
STIKR_ON_DEMAND(Cairo, cairo_scaled_font_t*, cairo_scaled_font_create, (cairo_font_face_t* font_face, const cairo_matrix_t* font_matrix, const cairo_matrix_t* ctm, const cairo_font_options_t* options), (font_face, font_matrix, ctm, options))
STIKR_ON_DEMAND(Cairo, void, cairo_scaled_font_destroy, (cairo_scaled_font_t* scaled_font), (scaled_font))
STIKR_ON_DEMAND(Cairo, cairo_status_t, cairo_scaled_font_text_to_glyphs, (cairo_scaled_font_t* scaled_font, double x, double y, const char* utf8, int utf8_len, cairo_glyph_t** glyphs, int* num_glyphs, cairo_text_cluster_t** clusters, int* num_clusters, cairo_text_cluster_flags_t* cluster_flags), (scaled_font, x, y, utf8, utf8_len, glyphs, num_glyphs, clusters, num_clusters, cluster_flags))
STIKR_ON_DEMAND(Cairo, void, cairo_show_glyphs, (cairo_t* cr, const cairo_glyph_t* glyphs, int num_glyphs), (cr, glyphs, num_glyphs))
STIKR_ON_DEMAND(Png, png_structp, png_create_write_struct, (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn), (user_png_ver, error_ptr, error_fn, warn_fn))
STIKR_ON_DEMAND(Png, png_infop, png_create_info_struct, (png_const_structrp png_ptr), (png_ptr))
STIKR_ON_DEMAND(Png, void, png_destroy_write_struct, (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr), (png_ptr_ptr, info_ptr_ptr))
STIKR_ON_DEMAND(Png, png_voidp, png_get_io_ptr, (png_const_structrp png_ptr), (png_ptr))
STIKR_ON_DEMAND(Png, jmp_buf*, png_set_longjmp_fn, (png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size), (png_ptr, longjmp_fn, jmp_buf_size))
STIKR_ON_DEMAND(Png, void, png_set_write_fn, (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn, png_flush_ptr output_flush_fn), (png_ptr, io_ptr, write_data_fn, output_flush_fn))
STIKR_ON_DEMAND(Png, void, png_set_IHDR, (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height, int bit_depth, int color_type, int interlace_method, int compression_method, int filter_method), (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method, filter_method))
STIKR_ON_DEMAND(Png, void, png_set_compression_level, (png_structrp png_ptr, int level), (png_ptr, level))
STIKR_ON_DEMAND(Png, void, png_set_filter, (png_structrp png_ptr, int method, int filters), (png_ptr, method, filters))
STIKR_ON_DEMAND(Png, void, png_write_info, (png_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr))
STIKR_ON_DEMAND(Png, void, png_set_bgr, (png_structrp png_ptr), (png_ptr))
STIKR_ON_DEMAND(Png, void, png_set_filler, (png_structrp png_ptr, png_uint_32 filler, int flags), (png_ptr, filler, flags))
STIKR_ON_DEMAND(Png, void, png_write_row, (png_structrp png_ptr, png_const_bytep row), (png_ptr, row))
STIKR_ON_DEMAND(Png, void, png_write_end, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr))
