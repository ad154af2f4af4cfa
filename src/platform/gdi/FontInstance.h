// One font realized at a device size: metrics as GDI reports them and a glyph cache
// indexed by the Windows-1252 byte.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/FontEngine.h"
#include "platform/win32/Types.h"

typedef struct FT_FaceRec_* FT_Face;

namespace platform::gdi {

// Device-pixel metrics of a realized font, named after the TEXTMETRIC fields.
struct FontMetrics {
  int height = 0;  // ascent + descent: the cell height
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;  // cell height less the em height
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool fixedPitch = false;
  int emHeight = 0;  // pixels per em, vertically
  int emWidth = 0;   // pixels per em, horizontally
  // Lines drawn for underline and strike-out: top of the line relative to the baseline
  // (positive below it) and thickness, at least one pixel each.
  int underlineOffset = 1;
  int underlineThickness = 1;
  int strikeOutOffset = 0;
  int strikeOutThickness = 1;
};

// A horizontal run of full coverage in a monochrome glyph, relative to the glyph's box.
struct GlyphSpan {
  int16_t y;
  int16_t x;
  int16_t length;
};

// A rendered glyph. The box's top-left lies at (pen x + left, pen y + top) in device
// pixels, y growing downwards, where the pen sits on the baseline.
struct Glyph {
  int advance = 0;  // whole pixels along the baseline (hinted, rounded)
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // anti-aliased glyphs: width x height, 0..255
  std::vector<GlyphSpan> spans;   // monochrome glyphs: the pixels set, as runs
};

class FontInstance {
 public:
  // Loads the face and sizes it; null when the face file cannot be read.
  static std::shared_ptr<FontInstance> Create(const FontFaceFile& face, const LOGFONT& lf, double scaleX,
                                              double scaleY);
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const FontMetrics& Metrics() const { return m_metrics; }
  const FontFaceFile& Face() const { return m_face; }
  const LOGFONT& LogFont() const { return m_logFont; }
  bool Antialiased() const { return m_antialiased; }
  // Rotation of the baseline, counter-clockwise, in tenths of a degree (0 when upright).
  int Escapement() const { return m_escapement; }
  double Cos() const { return m_cos; }
  double Sin() const { return m_sin; }

  // The glyph of one Windows-1252 byte, rendered on first use; safe from any thread.
  const Glyph& GetGlyph(unsigned char c) const {
    const Glyph* g = m_glyphs[c].load(std::memory_order_acquire);
    return g ? *g : loadGlyph(c);
  }
  int Advance(unsigned char c) const { return GetGlyph(c).advance; }
  // Sum of the advances: GDI's extents have no kerning.
  int TextWidth(std::string_view text) const;

 private:
  FontInstance() = default;
  const Glyph& loadGlyph(unsigned char c) const;

  FontFaceFile m_face;
  LOGFONT m_logFont{};
  FT_Face m_ftFace = nullptr;
  FontMetrics m_metrics;
  bool m_antialiased = false;
  bool m_symbol = false;  // the face maps its characters at 0xF000 + byte
  int m_escapement = 0;
  double m_cos = 1.0;
  double m_sin = 0.0;
  int m_loadFlags = 0;
  mutable std::mutex m_loadLock;
  mutable std::array<std::atomic<const Glyph*>, 256> m_glyphs{};
};

}  // namespace platform::gdi
