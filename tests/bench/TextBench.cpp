// Text drawing speed: 1,000 strings of 20 characters in a 12-pixel font with the glyphs
// cached, drawn with TextOut and, for comparison, with Cairo using the same face.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/win32/Gdi.h"

namespace {

// CairoStrings opens this file itself, while TextOutStrings asks for a font by the name Arial, so
// the two draw the same face only where that name leads here.
const char kFace[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kStrings = 1000;
constexpr int kLength = 20;
constexpr int kPixels = 12;

// The same 1,000 strings of letters, digits and blanks every run.
const std::vector<std::string>& Strings() {
  // Built on the first call and kept, so callers may hold the reference for the whole run. Both
  // drawing functions fetch it before their timed loops, which keeps the building out of the
  // measurement.
  static const std::vector<std::string> strings = [] {
    std::vector<std::string> out;
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789,.";
    unsigned state = 12345;
    for (int i = 0; i < kStrings; ++i) {
      std::string s;
      for (int j = 0; j < kLength; ++j) {
        state = state * 1103515245u + 12345u;
        // The low bits of a generator that wraps at a power of two repeat after few steps, so the
        // index comes from bit 16 upwards. The array has 67 bytes with its closing zero; taking 1
        // off gives 66 characters and never picks the zero.
        s += alphabet[(state >> 16) % (sizeof alphabet - 1)];
      }
      out.push_back(s);
    }
    return out;
  }();
  return strings;
}

// Where string i goes: rows of the surface, several strings to a row.
int StringX(int i) { return (i % 5) * 150 + 5; }
// Five strings to a row and 40 rows give 200 places, so 1,000 strings cover each place five times.
// String 203 is in row 40, which wraps to row 0: x = 3 * 150 + 5 = 455, y = 10. The lowest row
// starts at 39 * 14 + 10 = 556, inside the 600 lines.
int StringY(int i) { return ((i / 5) % 40) * 14 + 10; }

// Must follow the timed loop, when iterations() holds the passes made. Each pass draws 1,000 * 20
// = 20,000 characters, and kIsRate divides the total by the measured time.
void ReportRate(benchmark::State& state) {
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStrings * kLength,
                                                 benchmark::Counter::kIsRate);
}

void TextOutStrings(benchmark::State& state, BYTE quality) {
  std::shared_ptr<platform::Surface> surface = platform::Surface::Create(kWidth, kHeight);
  platform::gdi::DeviceInfo device;
  device.kind = platform::gdi::DeviceInfo::Kind::Memory;
  HDC dc = platform::gdi::CreateDeviceDC(surface, device);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) surface->SetPixel(x, y, 0xFFFFFF);
  LOGFONT lf{};
  // A negative height asks for the character height without internal leading, which corresponds to
  // the size given to cairo_set_font_size; a positive one would mean the whole cell.
  lf.lfHeight = -kPixels;
  lf.lfWeight = 400;
  lf.lfQuality = quality;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HFONT oldFont = SelectObject(dc, font);
  // Only the glyphs are painted, as with cairo_show_text; an opaque background would add a fill
  // behind each string.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const auto& strings = Strings();
  for (int i = 0; i < kStrings; ++i) TextOut(dc, StringX(i), StringY(i), strings[i].data(), kLength);  // warm the cache

  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) TextOut(dc, StringX(i), StringY(i), strings[i].data(), kLength);
    benchmark::DoNotOptimize(surface->Row(0));
  }
  ReportRate(state);
  // The font has to leave the context before it is deleted, since GDI objects must not be deleted
  // while selected.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteDC(dc);
}

// The face Cairo draws with; kept for the whole run, as Cairo may cache fonts made
// from it beyond the benchmark.
FT_Face CairoFace() {
  // The outcome of the first call is kept, even a failed one: a null face then makes each Cairo
  // benchmark skip. The library stays open beside the face, which is valid only as long as its
  // library is.
  static FT_Face face = [] {
    FT_Library library = nullptr;
    FT_Face f = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFace, 0, &f) != 0) return FT_Face{};
    return f;
  }();
  return face;
}

void CairoStrings(benchmark::State& state, cairo_antialias_t antialias) {
  FT_Face face = CairoFace();
  if (!face) {
    state.SkipWithError("Liberation Sans is missing");
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_set_font_face(cr, cairoFace);
  cairo_set_font_size(cr, kPixels);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias);
  // Full hinting with hinted metrics fits the outlines to the pixel grid and rounds advances to
  // whole pixels.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const auto& strings = Strings();
  auto drawAll = [&] {
    for (int i = 0; i < kStrings; ++i) {
      // Cairo places text by its baseline and TextOut by default by the top of the cell, so y
      // moves down by the font size to put both in about the same place.
      cairo_move_to(cr, StringX(i), StringY(i) + kPixels);
      cairo_show_text(cr, strings[i].c_str());
    }
    // Finishes pending drawing inside the timed pass, and is needed before the pixels are accessed
    // directly.
    cairo_surface_flush(surface);
  };
  drawAll();  // warm the cache

  for (auto _ : state) {
    drawAll();
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  ReportRate(state);
  cairo_font_options_destroy(options);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(cairoFace);
}

// Quality 3 is set beside CAIRO_ANTIALIAS_NONE and 4 beside CAIRO_ANTIALIAS_GRAY, so the results
// are to be read in pairs.
void BM_TextOut_Mono(benchmark::State& state) { TextOutStrings(state, 3); }
void BM_Cairo_Mono(benchmark::State& state) { CairoStrings(state, CAIRO_ANTIALIAS_NONE); }
void BM_TextOut_Grey(benchmark::State& state) { TextOutStrings(state, 4); }
void BM_Cairo_Grey(benchmark::State& state) { CairoStrings(state, CAIRO_ANTIALIAS_GRAY); }

}  // namespace

BENCHMARK(BM_TextOut_Mono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo_Mono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOut_Grey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo_Grey)->Unit(benchmark::kMillisecond);
