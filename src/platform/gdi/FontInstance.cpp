/*
 * Opens a face with FreeType, derives GDI-style metrics in device pixels, and renders glyphs one
 * byte value at a time as they are first needed. Create settles the pixel size, load flags and
 * rotation before the font is shared, and loadGlyph relies on them staying fixed. Finished glyphs
 * are published through atomic slots, so a glyph already made can be read without the lock, and
 * they live as long as the font. Aliased glyphs are stored as horizontal spans, grey ones as a
 * coverage map.
 */
#include "platform/gdi/FontInstance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "platform/Limits.h"
#include "platform/win32/CodePage.h"

namespace platform::gdi {

namespace {

// Cell height used when a font asks for height 0.
constexpr int kDefaultCellHeight = 16;

int clampEm(double v) {
  if (!(v >= 1.0)) return 1;  // also NaN
  if (v > kMaxEm) return kMaxEm;
  return static_cast<int>(std::lround(v));
}

// Drops the sign of a mirrored axis, and falls back to 1 for zero, NaN or extreme scales, which
// keeps the divisions by the scale in Create valid.
double positiveScale(double s) {
  s = std::fabs(s);
  return (s > 1e-6 && s < 1e6) ? s : 1.0;
}

}  // namespace

// Returns null only when the library is missing or the face cannot be opened; incomplete font
// tables are made up for with estimates.
std::shared_ptr<FontInstance> FontInstance::Create(const FontFaceFile& face, const LOGFONT& lf, double scaleX,
                                                   double scaleY) {
  FontEngine& engine = FontEngine::Instance();
  FT_Face ftFace = nullptr;
  {
    std::lock_guard<std::mutex> lock(engine.LibraryLock());
    if (!engine.Library() || FT_New_Face(engine.Library(), face.path.c_str(), face.index, &ftFace) != 0)
      return nullptr;
  }
  std::shared_ptr<FontInstance> font(new FontInstance());
  // From here the instance owns the face, and its destructor closes it.
  font->m_ftFace = ftFace;
  font->m_face = face;
  font->m_logFont = lf;

  // Symbol fonts carry only a symbol map; their characters sit at 0xF000 + byte.
  if (!ftFace->charmap) {
    for (int i = 0; i < ftFace->num_charmaps; ++i)
      if (ftFace->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) FT_Set_Charmap(ftFace, ftFace->charmaps[i]);
  }
  font->m_symbol = ftFace->charmap && ftFace->charmap->encoding == FT_ENCODING_MS_SYMBOL;

  // Design metrics, in font units. GDI measures the cell with the Windows ascent and
  // descent of the OS/2 table, and the external leading from the line gap that the
  // horizontal header adds beyond them.
  const double upem = ftFace->units_per_EM > 0 ? ftFace->units_per_EM : 1000.0;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HHEA));
  double winAscent = ftFace->ascender;
  // FreeType gives the descender as negative below the baseline, while the Windows descent is
  // positive.
  double winDescent = -static_cast<double>(ftFace->descender);
  // Version 0xFFFF is FreeType's mark for a missing OS/2 table.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  // The sum is a divisor further down, so it must be above zero.
  if (winAscent + winDescent <= 0) {
    winAscent = upem * 0.8;
    winDescent = upem * 0.2;
  }
  const double hheaAscent = hhea ? hhea->Ascender : ftFace->ascender;
  const double hheaDescent = hhea ? hhea->Descender : ftFace->descender;
  const double lineGap = hhea ? hhea->Line_Gap : 0;

  const double sx = positiveScale(scaleX);
  const double sy = positiveScale(scaleY);
  FontMetrics& m = font->m_metrics;
  double requested = lf.lfHeight == 0 ? kDefaultCellHeight : lf.lfHeight;
  if (face.rasterSizes) {
    // The classic dialog face came in a few cell heights only: the largest that fits
    // the request, or the smallest when none does. Programs sized their buttons and
    // captions for those; larger requests are taken as they are.
    static const int kCells[] = {13, 16, 20, 24, 29, 37};
    // A negative request is an em height and is turned into a cell height first. With a cell of
    // 1.15 em, -11 gives 12.65 and picks 13; a request of 18 picks 16.
    const double cell = requested > 0 ? requested * sy : -requested * sy * (winAscent + winDescent) / upem;
    if (cell < kCells[5] + 0.5) {
      int chosen = kCells[0];
      for (int c : kCells)
        if (c <= cell + 0.5) chosen = c;
      // Divided by the scale because the branch below multiplies by it again; the positive value
      // also makes that branch treat it as a cell height.
      requested = chosen / sy;
    }
  }
  if (requested > 0) {
    // The cell height: ascent and descent share it in the face's own proportion.
    const int cell = clampEm(requested * sy);
    // With ascent 0.9 em and descent 0.25 em, a cell of 16 gives an em of 14, an ascent of 13 and,
    // as the remainder, a descent of 3, so the height is exactly the cell.
    m.emHeight = clampEm(cell * upem / (winAscent + winDescent));
    m.ascent = static_cast<int>(std::lround(winAscent * cell / (winAscent + winDescent)));
    m.descent = cell - m.ascent;
  } else {
    // The character (em) height.
    m.emHeight = clampEm(-requested * sy);
    // Here the cell follows from the em: for the same face an em of 14 gives 13 + 4 = 17, which
    // leaves an internal leading of 3.
    m.ascent = static_cast<int>(std::lround(winAscent * m.emHeight / upem));
    m.descent = static_cast<int>(std::lround(winDescent * m.emHeight / upem));
  }
  m.height = m.ascent + m.descent;
  m.internalLeading = std::max(0, m.height - m.emHeight);

  const double avgUnits = (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : upem / 2;
  if (lf.lfWidth != 0) {
    const double natural = avgUnits * m.emHeight / upem;
    // lfWidth is the average character width wanted. If the face averages half an em, an em height
    // of 20 has a natural width of 10, so lfWidth 5 at scale 1 gives an em width of 10, letters
    // half as wide.
    m.emWidth = clampEm(m.emHeight * (std::fabs(static_cast<double>(lf.lfWidth)) * sx) / natural);
  } else {
    m.emWidth = clampEm(m.emHeight * sx / sy);
  }
  FT_Set_Pixel_Sizes(ftFace, static_cast<FT_UInt>(m.emWidth), static_cast<FT_UInt>(m.emHeight));

  const double xScale = m.emWidth / upem;
  const double yScale = m.emHeight / upem;
  m.aveCharWidth = std::max(1, static_cast<int>(std::lround(avgUnits * xScale)));
  m.maxCharWidth = std::max(1, static_cast<int>(std::lround(ftFace->max_advance_width * xScale)));
  // With a line gap of 100, a Windows cell of 1150 and a header extent of 1100, 50 units remain;
  // at 0.02 pixels per unit that is 1. hheaDescent is negative, so the subtraction adds it.
  m.externalLeading = std::max(
      0, static_cast<int>(std::lround((lineGap - ((winAscent + winDescent) - (hheaAscent - hheaDescent))) * yScale)));
  m.weight = face.embolden ? 700 : face.weight;
  m.italic = lf.lfItalic != 0;
  m.underline = lf.lfUnderline != 0;
  m.strikeOut = lf.lfStrikeOut != 0;
  m.fixedPitch = FT_IS_FIXED_WIDTH(ftFace);

  m.underlineThickness = std::max(1, static_cast<int>(std::lround(ftFace->underline_thickness * yScale)));
  // FreeType places the underline by its centre, so half the thickness is taken off to reach the
  // top edge, measured downwards from the baseline.
  m.underlineOffset = std::max(1, static_cast<int>(std::lround(-ftFace->underline_position * yScale -
                                                               m.underlineThickness / 2.0)));
  // Keeps the line inside the cell: offset 2 and thickness 1 with a descent of 2 move up to offset
  // 1.
  if (m.underlineOffset + m.underlineThickness > m.descent)
    m.underlineOffset = std::max(0, m.descent - m.underlineThickness);
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    m.strikeOutThickness = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * yScale)));
    // The table measures upwards, so the sign is turned to get an offset that is negative above
    // the baseline.
    m.strikeOutOffset = -static_cast<int>(std::lround(os2->yStrikeoutPosition * yScale));
  } else {
    m.strikeOutThickness = m.underlineThickness;
    m.strikeOutOffset = -static_cast<int>(std::lround(m.emHeight * 0.3));
  }

  // Not anti-aliased unless the font asks for it: ANTIALIASED_QUALITY and the
  // ClearType qualities, which are drawn as grey anti-aliasing.
  font->m_antialiased = lf.lfQuality == 4 || lf.lfQuality == 5 || lf.lfQuality == 6;
  // Embedded bitmaps are refused because emboldening, slanting and rotation work on outlines. The
  // hinting target has to agree with the render mode in loadGlyph.
  font->m_loadFlags = FT_LOAD_NO_BITMAP | (font->m_antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);

  // The remainder keeps the sign in C++: -900 becomes 2700, and 4500 becomes 900. Quarter turns
  // get exact values, since the computed cosine of 90 degrees is not quite zero.
  int escapement = static_cast<int>(lf.lfEscapement % 3600);
  if (escapement < 0) escapement += 3600;
  font->m_escapement = escapement;
  switch (escapement) {
    case 0:
      break;
    case 900:
      font->m_cos = 0.0;
      font->m_sin = 1.0;
      break;
    case 1800:
      font->m_cos = -1.0;
      font->m_sin = 0.0;
      break;
    case 2700:
      font->m_cos = 0.0;
      font->m_sin = -1.0;
      break;
    default: {
      const double angle = escapement / 10.0 * 3.14159265358979323846 / 180.0;
      font->m_cos = std::cos(angle);
      font->m_sin = std::sin(angle);
    }
  }
  return font;
}

FontInstance::~FontInstance() {
  // Relaxed loads are enough, as nobody else can be using the font once its last reference is
  // gone.
  for (auto& slot : m_glyphs) delete slot.load(std::memory_order_relaxed);
  if (m_ftFace) {
    std::lock_guard<std::mutex> lock(FontEngine::Instance().LibraryLock());
    FT_Done_Face(m_ftFace);
  }
}

// Adds up whole-pixel advances without kerning, so the result equals the sum of the single
// character widths; empty text gives 0.
int FontInstance::TextWidth(std::string_view text) const {
  int width = 0;
  for (unsigned char c : text) width += GetGlyph(c).advance;
  return width;
}

const Glyph& FontInstance::loadGlyph(unsigned char c) const {
  // The face has a single glyph slot that each load overwrites, so loads run one at a time. The
  // second look at the slot catches a glyph finished by another thread during the wait.
  std::lock_guard<std::mutex> lock(m_loadLock);
  if (const Glyph* done = m_glyphs[c].load(std::memory_order_acquire)) return *done;

  auto glyph = std::make_unique<Glyph>();
  const FT_ULong code = m_symbol ? 0xF000u + c : static_cast<FT_ULong>(Cp1252ToCodePoint(c));
  FT_UInt index = FT_Get_Char_Index(m_ftFace, code);
  // Some symbol maps use the plain byte instead. Index 0 is still loaded, which shows the face's
  // missing-glyph shape.
  if (index == 0 && m_symbol) index = FT_Get_Char_Index(m_ftFace, c);
  // If loading fails, the empty glyph is stored all the same and not tried again.
  if (FT_Load_Glyph(m_ftFace, index, m_loadFlags) == 0) {
    FT_GlyphSlot slot = m_ftFace->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Has to come before the advance is read, because emboldening widens that too.
      if (m_face.embolden) FT_GlyphSlot_Embolden(slot);
      if (m_face.oblique) FT_GlyphSlot_Oblique(slot);
    }
    // The advance is in 64ths of a pixel and rounds to nearest: 650 gives 10 and 672 gives 11. It
    // is taken before the rotation, so it is a distance along the baseline.
    glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (m_escapement != 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Matrix rotation;
      rotation.xx = static_cast<FT_Fixed>(std::lround(m_cos * 65536.0));
      rotation.xy = static_cast<FT_Fixed>(std::lround(-m_sin * 65536.0));
      rotation.yx = static_cast<FT_Fixed>(std::lround(m_sin * 65536.0));
      rotation.yy = static_cast<FT_Fixed>(std::lround(m_cos * 65536.0));
      FT_Outline_Transform(&slot->outline, &rotation);
    }
    if (FT_Render_Glyph(slot, m_antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph->left = slot->bitmap_left;
      // FreeType counts the top upwards from the baseline; the sign is turned for a y axis that
      // runs down.
      glyph->top = -slot->bitmap_top;
      glyph->width = static_cast<int>(bitmap.width);
      glyph->height = static_cast<int>(bitmap.rows);
      const size_t area = static_cast<size_t>(glyph->width) * static_cast<size_t>(glyph->height);
      if (area > 0 && bitmap.buffer) {
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) glyph->coverage.assign(area, 0);
        for (int y = 0; y < glyph->height; ++y) {
          // The pitch is the signed step in bytes between rows and may include padding, so the
          // width cannot take its place.
          const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
          if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            int runStart = -1;
            // Runs one step past the last pixel to close a run that touches the edge: with width
            // 10 and pixels 7 to 9 set, x = 10 adds the span at 7 of length 3.
            for (int x = 0; x <= glyph->width; ++x) {
              const bool on = x < glyph->width && (row[x >> 3] & (0x80 >> (x & 7)));
              if (on) {
                if (runStart < 0) runStart = x;
              } else if (runStart >= 0) {
                glyph->spans.push_back({static_cast<int16_t>(y), static_cast<int16_t>(runStart),
                                        static_cast<int16_t>(x - runStart)});
                runStart = -1;
              }
            }
          } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            uint8_t* out = glyph->coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph->width);
            // Stretches fewer grey levels to 0..255; the usual 256 levels are copied unchanged.
            const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (int x = 0; x < glyph->width; ++x)
              out[x] = static_cast<uint8_t>(levels == 255 ? row[x] : row[x] * 255 / levels);
          }
        }
      }
    }
  }
  const Glyph* done = glyph.release();
  // The release store pairs with the acquire load, so a thread that sees the pointer also sees the
  // finished glyph. The slot owns it until the destructor.
  m_glyphs[c].store(done, std::memory_order_release);
  return *done;
}

}  // namespace platform::gdi
