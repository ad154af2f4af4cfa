// Replays the records of an enhanced metafile onto a device context.
//
// The player keeps the metafile's own drawing state (mapping, world transform,
// objects, colours, clipping, path) and maps every point through one transform:
// world transform, then the page mapping into the reference device's pixels, then
// the picture frame onto the target rectangle in the context's device pixels. The
// context draws in device pixels while the player runs (its mapping is set aside and
// put back afterwards, with everything else the records change), so shapes, text and
// bitmaps go through the same rasteriser, fonts and clipping as all other drawing.
//
// Unknown records are skipped. A record whose size does not fit the data ends the
// playback; a record whose own counts or offsets do not fit its size is skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Limits.h"
#include "platform/gdi/Curves.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DibSource.h"
#include "platform/gdi/EmfFormat.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/Raster.h"

namespace platform::gdi {

// An affine map of row vectors: x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  DPoint Apply(DPoint p) const { return DPoint{p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  // This map first, then o.
  Affine Then(const Affine& o) const;
  double Det() const { return m11 * m22 - m12 * m21; }
  bool AxisAligned() const { return m12 == 0 && m21 == 0; }
};

class EmfPlayer {
 public:
  EmfPlayer(DeviceContext& dc, const EnhMetaFile& file, const RECT& target);
  ~EmfPlayer();
  EmfPlayer(const EmfPlayer&) = delete;
  EmfPlayer& operator=(const EmfPlayer&) = delete;

  // False when the playback ended at a damaged record.
  bool Play();

 private:
  struct Pen {
    int style = PS_SOLID;
    double width = 0;  // logical units; 0 is one pixel
    bool cosmetic = true;
    COLORREF color = RGB(0, 0, 0);
    bool IsNull() const { return style == PS_NULL; }
  };
  // A pattern of device pixels (0x00RRGGBB, rows top-down); a monochrome one holds
  // 0 and 1, drawn in the text and background colours.
  struct Pattern {
    int width = 0, height = 0;
    bool mono = false;
    std::vector<uint32_t> pixels;
  };
  struct Brush {
    int style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
    int hatch = 0;
    std::shared_ptr<const Pattern> pattern;
    bool IsNull() const { return style == BS_NULL; }
    bool IsSolid() const { return style == BS_SOLID; }
  };
  struct Font {
    LOGFONT lf{};
    int stock = SYSTEM_FONT;  // -1 for a created font
  };
  struct Object {
    enum class Kind { Pen, Brush, Font, Other } kind = Kind::Other;
    Pen pen;
    Brush brush;
    Font font;
  };
  struct State {
    int mapMode = MM_TEXT;
    DPoint windowOrg, viewportOrg;
    DPoint windowExt{1, 1}, viewportExt{1, 1};
    Affine world;
    Pen pen;
    Brush brush;
    Font font;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    bool clockwise = false;
    DPoint curPos;
    // The metafile's clip region and the meta region it works within (device
    // pixels of the target); has* false means no limit.
    bool hasClip = false;
    Region32 clip;
    bool hasMeta = false;
    Region32 meta;
  };
  struct Figure {
    std::vector<DPoint> pts;  // device pixels
    bool closed = false;
  };

  // ---- the loop and the state (EmfPlayer.cpp)
  void Dispatch(const emf::Record& r);
  bool StateRecord(const emf::Record& r);
  bool ObjectRecord(const emf::Record& r);
  void SelectStock(uint32_t index);
  const Affine& Transform();
  void Invalidate() { m_bTransformDirty = true; }
  Affine PageMap() const;
  void SetMetricExtents(int mode);
  DPoint ToDevice(DPoint logical) { return Transform().Apply(logical); }
  DPoint ToDevice(double x, double y) { return ToDevice(DPoint{x, y}); }
  // Rounded to a raster coordinate.
  static int Round(double v);
  static POINT RoundPoint(DPoint p) { return POINT{Round(p.x), Round(p.y)}; }
  // The bounding box in device pixels of a logical rectangle's transformed corners.
  RECT DeviceBox(double l, double t, double r, double b) { return BoxThrough(Transform(), l, t, r, b); }
  static RECT BoxThrough(const Affine& m, double l, double t, double r, double b);
  // Scale of the transform along the logical x and y axes.
  double ScaleX();
  double ScaleY();

  // ---- clipping (EmfPlayer.cpp)
  void ApplyClip();
  void CombineClip(const Region32& region, int mode);
  // Region data (a header and rectangles) at offset of the record, mapped into the
  // target; false when it does not fit.
  bool ReadRegion(const emf::Record& r, uint64_t offset, uint64_t size, bool logical, Region32& out);
  bool ClipRecord(const emf::Record& r);

  // ---- shapes and paths (EmfPlayerDraw.cpp)
  bool DrawRecord(const emf::Record& r);
  bool PolyRecord(const emf::Record& r, bool wide);
  bool PolyPolyRecord(const emf::Record& r, bool wide);
  bool PolyDrawRecord(const emf::Record& r, bool wide);
  bool PathRecord(const emf::Record& r);
  bool RegionPaintRecord(const emf::Record& r);
  void ArcRecord(uint32_t type, const RECT& box, DPoint start, DPoint end);
  // Points for a whole turn of the ellipse, and Bézier segments flattened, within
  // what is left of the playback's budget of curve points (then coarsely).
  int StepsPerCircle(const EllipseBox& logicalBox);
  void Bezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, std::vector<DPoint>& out);
  // Closed polygons: filled with the brush and outlined with the pen; in a path
  // they are added as closed figures.
  void DrawPolygons(const std::vector<std::vector<DPoint>>& polygons);
  // Open polylines with the pen; in a path, new open figures.
  void DrawPolylines(const std::vector<std::vector<DPoint>>& lines);
  // Continues from the current position through the device points (the current
  // position is not among them); in a path, continues the open figure.
  void ContinueFrom(const std::vector<DPoint>& pts);
  void FillPolygons(const std::vector<std::vector<DPoint>>& polygons, const Brush& brush);
  void FillSpansWith(const std::vector<Span>& spans, const Brush& brush);
  void Stroke(const std::vector<DPoint>& pts, bool closed);
  void StrokeWith(const std::vector<DPoint>& pts, bool closed, uint32_t pixel, int tip);
  int PenWidthDevice();
  // The axis-aligned rectangle and ellipse with GDI's own pixel rules.
  bool DrawBoxShape(uint32_t type, const RECT& box);
  void FillPath(bool fill, bool stroke);

  // ---- text (EmfPlayerText.cpp)
  bool TextRecord(const emf::Record& r, bool wide);
  HFONT RealizeFont();

  // ---- bitmaps (EmfPlayerBitmap.cpp)
  struct RecordDib {
    std::vector<uint8_t> info;  // the BITMAPINFO, padded with zeros
    const uint8_t* bits = nullptr;
    DibLayout layout;
    UINT usage = DIB_RGB_COLORS;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  };
  // The DIB of a record; with bandLines, the bits hold only that many scan lines.
  bool LoadDib(const emf::Record& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits, UINT usage,
               RecordDib& out, uint32_t bandLines = 0);
  bool BitmapRecord(const emf::Record& r);
  void PatternFill(const RECT& device, DWORD rop);
  void StretchDib(const RecordDib& dib, double x, double y, double w, double h, int sx, int sy, int sw, int sh,
                  DWORD rop);
  // Source rectangle counted from the top of the DIB.
  void BlendDib(const RecordDib& dib, double x, double y, double w, double h, int sx, int sy, int sw, int sh,
                bool transparent, COLORREF key, int constantAlpha, bool perPixelAlpha);
  std::shared_ptr<const Pattern> PatternFromDib(const RecordDib& dib, bool mono);

  DeviceContext& m_dc;
  const EnhMetaFile& m_file;
  RECT m_target;
  State m_state;
  std::vector<State> m_saved;
  std::unordered_map<uint32_t, Object> m_objects;
  Affine m_playback;  // reference device pixels -> target device pixels
  Affine m_transform;
  bool m_bTransformDirty = true;
  // The path being recorded or kept for filling, stroking or clipping.
  bool m_bInPath = false;
  bool m_bPathWidened = false;
  // A move starts a new figure with the next line.
  bool m_bFigureOpen = false;
  std::vector<Figure> m_path;
  // Curve points still to be made: a bound on the memory and time that a metafile
  // of many large curves can take.
  uint64_t m_nCurveBudget = kMaxCurvePoints;
  // The font made for the text records, kept while it fits.
  HFONT m_hFont = nullptr;
  LOGFONT m_fontKey{};
};

}  // namespace platform::gdi
