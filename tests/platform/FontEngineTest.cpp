// The font engine: faces found for font descriptions, GDI metrics against what
// FreeType reads from the face itself, and the glyphs it renders.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/FontInstance.h"

using platform::gdi::FontEngine;
using platform::gdi::FontFaceFile;
using platform::gdi::FontInstance;
using platform::gdi::Glyph;

namespace {

const char kLiberationSans[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// stays null-terminated even when it is cut. A negative height gives the em size, a positive one
// the cell height.
LOGFONT MakeFont(const char* face, LONG height, LONG weight = 400, bool italic = false, BYTE pitchAndFamily = 0) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A face file read with FreeType directly, independent of the engine.
class FreeTypeFace {
 public:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
  // is recorded and leaves m_face null. Callers check Face() before they use it.
  explicit FreeTypeFace(const std::string& path) {
    EXPECT_EQ(FT_Init_FreeType(&m_library), 0);
    EXPECT_EQ(FT_New_Face(m_library, path.c_str(), 0, &m_face), 0) << path;
  }
  // The face goes first because it belongs to the library that opened it.
  ~FreeTypeFace() {
    if (m_face) FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  FT_Face Face() const { return m_face; }
  // The table is owned by the face and is valid only while this object lives. The face must be
  // loaded and have an OS/2 table, since FreeType returns null otherwise.
  const TT_OS2& Os2() const { return *static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2)); }
  // Sum of the hinted, rounded advances of ASCII text at a pixel size, as drawn
  // without anti-aliasing.
  int HintedWidth(const char* text, int ppem) const {
    // A width of 0 tells FreeType to use the height for both axes. The size stays set on the face,
    // so each call sets its own.
    FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(ppem));
    int width = 0;
    for (const char* p = text; *p; ++p) {
      EXPECT_EQ(FT_Load_Char(m_face, static_cast<unsigned char>(*p), FT_LOAD_TARGET_MONO), 0);
      // Advances are in 1/64 pixel. Adding 32 before the shift rounds to the nearest pixel: 480
      // (7.5 pixels) becomes 512 >> 6 = 8, while 479 becomes 511 >> 6 = 7. Each glyph is rounded
      // before it is added, not the sum at the end.
      width += static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    }
    return width;
  }

 private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

}  // namespace

// Fixes where bold begins: weight 599 still gets the regular file and 600 the bold one. Names
// match whatever their case, and with an empty name the pitch and family byte decides. The
// Liberation fonts have to be installed for this to pass.
TEST(FontEngine, FindsTheSubstituteFacesWithTheirStyles) {
  struct Case {
    const char* face;
    LONG weight;
    bool italic;
    BYTE pitchAndFamily;
    const char* file;
  } cases[] = {
      {"Arial", 400, false, 0, "LiberationSans-Regular.ttf"},
      {"arial", 599, false, 0, "LiberationSans-Regular.ttf"},
      {"Arial", 600, false, 0, "LiberationSans-Bold.ttf"},
      {"Arial", 400, true, 0, "LiberationSans-Italic.ttf"},
      {"ARIAL", 900, true, 0, "LiberationSans-BoldItalic.ttf"},
      {"Times New Roman", 400, false, 0, "LiberationSerif-Regular.ttf"},
      {"Times New Roman", 700, true, 0, "LiberationSerif-BoldItalic.ttf"},
      {"Courier New", 700, false, 0, "LiberationMono-Bold.ttf"},
      {"", 400, false, 0x10, "LiberationSerif-Regular.ttf"},  // roman family, no name
      {"", 400, false, 0x31, "LiberationMono-Regular.ttf"},   // modern, fixed pitch
  };
  for (const Case& c : cases) {
    const FontFaceFile face = FontEngine::Instance().FindFace(MakeFont(c.face, -12, c.weight, c.italic, c.pitchAndFamily));
    EXPECT_EQ(BaseName(face.path), c.file) << c.face << " " << c.weight << (c.italic ? " italic" : "");
    // Each style asked for here has a file of its own, so none may be synthesised on top of it.
    EXPECT_FALSE(face.embolden);
    EXPECT_FALSE(face.oblique);
  }
}

TEST(FontEngine, SystemNamesAndUnknownNamesGetASansFace) {
  for (const char* name : {"MS Sans Serif", "System", "", "No Such Face At All"}) {
    const FontFaceFile face = FontEngine::Instance().FindFace(MakeFont(name, -12));
    // Either family will do, because the fallback depends on the fonts installed.
    EXPECT_TRUE(face.family == "Liberation Sans" || face.family == "DejaVu Sans") << name << ": " << face.family;
  }
}

TEST(FontEngine, AStyleTheFamilyLacksIsSynthesised) {
  // Whatever faces a system has, a bold or italic request ends either on such a face
  // or with the style made from the plain one.
  for (const char* name : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Arial"}) {
    const FontFaceFile bold = FontEngine::Instance().FindFace(MakeFont(name, -12, 700));
    EXPECT_TRUE(bold.weight >= 600 || bold.embolden) << name;
    // Emboldening must happen exactly when the face found is lighter than 600. A 700 face that was
    // emboldened as well would come out too heavy, and a 400 face left alone would not look bold.
    EXPECT_EQ(bold.embolden, bold.weight < 600) << name;
    const FontFaceFile italic = FontEngine::Instance().FindFace(MakeFont(name, -12, 400, true));
    // Exactly one of the two must be true: a face that is italic itself, or an upright one that is
    // slanted. Both together would lean the glyphs twice.
    EXPECT_NE(italic.italic, italic.oblique) << name;
  }
}

TEST(FontEngine, SynthesisedBoldAndObliqueChangeTheGlyphs) {
  // The descriptions are filled in by hand because FindFace would return the real bold and italic
  // files for Arial, and nothing would be synthesised.
  FontFaceFile plain;
  plain.path = kLiberationSans;
  FontFaceFile bold = plain;
  bold.embolden = true;
  FontFaceFile oblique = plain;
  oblique.oblique = true;
  const LOGFONT lf = MakeFont("Arial", -24);
  auto regular = FontInstance::Create(plain, lf, 1, 1);
  auto emboldened = FontInstance::Create(bold, lf, 1, 1);
  auto slanted = FontInstance::Create(oblique, lf, 1, 1);
  ASSERT_TRUE(regular && emboldened && slanted);
  EXPECT_GT(emboldened->TextWidth("Hello"), regular->TextWidth("Hello"));
  EXPECT_EQ(emboldened->Metrics().weight, 700);
  // Slanting changes the shape but not the advances, so the text width stays equal, whereas
  // emboldening widens it.
  EXPECT_EQ(slanted->TextWidth("Hello"), regular->TextWidth("Hello"));
  // The slant leans the top of an 'l' to the right: its box grows wider.
  EXPECT_GT(slanted->GetGlyph('l').width, regular->GetGlyph('l').width + 2);
}

TEST(FontEngine, MetricsFollowTheFacesOwnTables) {
  const FontFaceFile face = FontEngine::Instance().FindFace(MakeFont("Arial", -12));
  // The expected values are read from this same file, so the test stops here if another face was
  // chosen.
  ASSERT_EQ(BaseName(face.path), "LiberationSans-Regular.ttf");
  FreeTypeFace ft(face.path);
  ASSERT_TRUE(ft.Face());
  const TT_OS2& os2 = ft.Os2();
  // Kept as a double so that the divisions below keep their fraction for lround. For example, 1900
  // units at em 12 in a face of 2048 units per em give 11.13, rounded to 11.
  const double upem = ft.Face()->units_per_EM;
  for (int em : {8, 11, 12, 13, 16, 24, 37, 72}) {
    auto font = FontEngine::Instance().Realize(MakeFont("Arial", -em));
    ASSERT_TRUE(font);
    const auto& m = font->Metrics();
    EXPECT_EQ(m.ascent, std::lround(os2.usWinAscent * em / upem)) << em;
    EXPECT_EQ(m.descent, std::lround(os2.usWinDescent * em / upem)) << em;
    EXPECT_EQ(m.height, m.ascent + m.descent);
    // The internal leading is the part of the cell beyond the em: an ascent of 11 and a descent of
    // 3 at em 12 leave 14 - 12 = 2.
    EXPECT_EQ(m.internalLeading, m.height - em) << em;
    EXPECT_EQ(m.aveCharWidth, std::lround(os2.xAvgCharWidth * em / upem)) << em;
    // The width must equal the plain sum of the rounded advances, so kerning, or fractions carried
    // from glyph to glyph, would show as a difference.
    for (const char* text : {"Hello, World", "The quick brown fox jumps over the lazy dog", "iiiilllWWWW 0123"})
      EXPECT_EQ(font->TextWidth(text), ft.HintedWidth(text, em)) << em << " " << text;
  }
}

// Makes a round trip: a font is made by em size, its cell height is read, and a second font is
// asked for by that height. The cell must match exactly, the em size only to within one pixel.
TEST(FontEngine, PositiveHeightIsTheCellAndNegativeTheCharacter) {
  for (int em : {10, 12, 16, 20, 33}) {
    auto byEm = FontEngine::Instance().Realize(MakeFont("Arial", -em));
    ASSERT_TRUE(byEm);
    const int cell = byEm->Metrics().height;
    EXPECT_GT(cell, em);
    auto byCell = FontEngine::Instance().Realize(MakeFont("Arial", cell));
    ASSERT_TRUE(byCell);
    // Asking for the cell height of an em size gives back that em size, within the
    // rounding of the two conversions.
    EXPECT_EQ(byCell->Metrics().height, cell);
    EXPECT_EQ(byCell->Metrics().ascent + byCell->Metrics().descent, cell);
    EXPECT_LE(std::abs(byCell->Metrics().emHeight - em), 1) << em;
  }
  // Zero asks for a default size rather than nothing.
  auto fallback = FontEngine::Instance().Realize(MakeFont("Arial", 0));
  ASSERT_TRUE(fallback);
  EXPECT_GT(fallback->Metrics().height, 8);
}

// Requests for this face snap to fixed cell heights instead of scaling freely: 10 is raised to 13,
// while 17 drops to 16. The lower-case entry shows that the rule does not depend on the case of
// the name.
TEST(FontEngine, TheDialogFaceKeepsItsFewSmallSizes) {
  struct Case {
    const char* face;
    LONG height;
    int cell;
  } cases[] = {
      {"MS Sans Serif", 10, 13},  // below the smallest size: the smallest
      {"MS Sans Serif", -11, 13}, {"MS Sans Serif", 17, 16}, {"ms sans serif", 20, 20},
      {"MS Sans Serif", 60, 60},  // beyond the sizes there were: as asked
      {"Arial", 10, 10},          // an outline face takes any size
  };
  for (const Case& c : cases) {
    auto font = FontEngine::Instance().Realize(MakeFont(c.face, c.height));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Metrics().height, c.cell) << c.face << " " << c.height;
  }
}

TEST(FontEngine, WidthAndScaleStretchTheFont) {
  auto normal = FontEngine::Instance().Realize(MakeFont("Arial", -20));
  LOGFONT wide = MakeFont("Arial", -20);
  // lfWidth asks for an average character width, so twice the normal one stretches the font
  // sideways and leaves its height alone.
  wide.lfWidth = normal->Metrics().aveCharWidth * 2;
  auto stretched = FontEngine::Instance().Realize(wide);
  ASSERT_TRUE(normal && stretched);
  EXPECT_EQ(stretched->Metrics().height, normal->Metrics().height);
  EXPECT_NEAR(stretched->Metrics().aveCharWidth, 2 * normal->Metrics().aveCharWidth, 1);
  // The 14 advances are rounded one by one at each size, so the doubled width matches only within
  // a few pixels.
  EXPECT_NEAR(stretched->TextWidth("Stretched text"), 2 * normal->TextWidth("Stretched text"), 6);

  // A device scale of 3 x 2 makes a font 40 pixels high whose widths follow the x scale.
  auto scaled = FontEngine::Instance().Realize(MakeFont("Arial", -20), 3.0, 2.0);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->Metrics().emHeight, 40);
  // The em width follows the x scale, 20 * 3 = 60, and the em height the y scale, 20 * 2 = 40.
  EXPECT_EQ(scaled->Metrics().emWidth, 60);
  EXPECT_NEAR(scaled->TextWidth("Scaled"), 3 * normal->TextWidth("Scaled"), 6);
}

// A glyph carries its pixels in one of two forms: runs in spans when monochrome, or one byte per
// pixel in coverage when grey. The other container must stay empty, so that a drawing routine can
// tell them apart.
TEST(FontEngine, QualityChoosesMonochromeOrGreyGlyphs) {
  struct Case {
    BYTE quality;
    bool antialiased;
  } cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
  for (const Case& c : cases) {
    LOGFONT lf = MakeFont("Arial", -20);
    lf.lfQuality = c.quality;
    auto font = FontEngine::Instance().Realize(lf);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Antialiased(), c.antialiased) << int(c.quality);
    const Glyph& g = font->GetGlyph('O');
    ASSERT_GT(g.width, 0);
    if (c.antialiased) {
      EXPECT_TRUE(g.spans.empty());
      ASSERT_EQ(g.coverage.size(), static_cast<size_t>(g.width * g.height));
      int partial = 0;
      // The comparison adds 0 or 1, which counts the pixels that are neither blank nor solid.
      for (uint8_t v : g.coverage) partial += v > 0 && v < 255;
      EXPECT_GT(partial, 10) << "grey glyphs have soft edges";
    } else {
      EXPECT_TRUE(g.coverage.empty());
      ASSERT_FALSE(g.spans.empty());
      for (const auto& s : g.spans) {
        EXPECT_GE(s.x, 0);
        EXPECT_GT(s.length, 0);
        // A run may end exactly at the right edge: in a box 10 wide, x 7 with length 3 is the
        // limit. The row must be strictly below the height.
        EXPECT_LE(s.x + s.length, g.width);
        EXPECT_LT(s.y, g.height);
      }
    }
  }
}

// Glyph boxes are placed relative to the baseline with y growing downwards, so top is negative
// above it and top + height is the bottom edge. A top of -17 with a height of 17 ends at 0, on the
// baseline.
TEST(FontEngine, GlyphsSitOnTheBaselineAndMapWindows1252) {
  auto font = FontEngine::Instance().Realize(MakeFont("Arial", -32));
  ASSERT_TRUE(font);
  const Glyph& x = font->GetGlyph('x');
  EXPECT_LT(x.top, 0);                      // above the baseline
  EXPECT_NEAR(x.top + x.height, 0, 1);      // resting on it
  const Glyph& p = font->GetGlyph('p');
  EXPECT_GT(p.top + p.height, 4);           // the descender goes below
  // 0x80 is the euro sign in Windows-1252: a real glyph, not the missing-glyph box
  // that an unmapped control character gets.
  const Glyph& euro = font->GetGlyph(0x80);
  const Glyph& missing = font->GetGlyph(0x01);
  EXPECT_GT(euro.advance, 0);
  // One difference in span count, width or advance is enough to tell the two glyphs apart.
  EXPECT_FALSE(euro.spans.size() == missing.spans.size() && euro.width == missing.width &&
               euro.advance == missing.advance);
}

TEST(FontEngine, RotationTurnsTheGlyphBox) {
  LOGFONT lf = MakeFont("Arial", -40);
  auto upright = FontEngine::Instance().Realize(lf);
  // Escapement is in tenths of a degree, so 900 is a quarter turn and its sine is 1. lfOrientation
  // stays 0, which means the escapement alone has to turn the glyphs too.
  lf.lfEscapement = 900;
  auto turned = FontEngine::Instance().Realize(lf);
  ASSERT_TRUE(upright && turned);
  const Glyph& l0 = upright->GetGlyph('l');
  const Glyph& l90 = turned->GetGlyph('l');
  EXPECT_GT(l0.height, 3 * l0.width);
  EXPECT_GT(l90.width, 3 * l90.height);  // lying on its side
  EXPECT_LT(l90.left, -20);              // the stem points back along the baseline's left
  // The advance is measured along the baseline, so turning the baseline leaves it unchanged.
  EXPECT_EQ(turned->Advance('l'), upright->Advance('l'));
  EXPECT_EQ(turned->Escapement(), 900);
  EXPECT_DOUBLE_EQ(turned->Sin(), 1.0);
}

// An absurd height must still give a usable font, with its em height held to 2048, rather than a
// failure or a huge bitmap.
TEST(FontEngine, HugeHeightsAreCapped) {
  auto font = FontEngine::Instance().Realize(MakeFont("Arial", -2000000000));
  ASSERT_TRUE(font);
  EXPECT_LE(font->Metrics().emHeight, 2048);
  EXPECT_GT(font->Advance('W'), 0);
}

TEST(FontEngine, InstalledFontFilesCanBeRemovedOnce) {
  EXPECT_FALSE(FontEngine::Instance().AddFontFile("/nonexistent/font.ttf"));
  EXPECT_TRUE(FontEngine::Instance().AddFontFile(kLiberationSans));
  // Undoes the one successful add, so the second removal finds nothing and reports false.
  EXPECT_TRUE(FontEngine::Instance().RemoveFontFile(kLiberationSans));
  EXPECT_FALSE(FontEngine::Instance().RemoveFontFile(kLiberationSans));
  // Arial must still resolve to the same file: removing the added entry does not take away the
  // face found on the system.
  EXPECT_EQ(BaseName(FontEngine::Instance().FindFace(MakeFont("Arial", -12)).path), "LiberationSans-Regular.ttf");
}
