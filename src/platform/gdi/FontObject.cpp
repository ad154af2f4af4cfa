#include "platform/gdi/FontObject.h"

#include <cstring>

#include "platform/gdi/DeviceContext.h"

namespace platform::gdi {

namespace {

// The resolution stock fonts are sized for.
constexpr double kScreenDpi = 96.0;

LOGFONT StockLogFont(LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily, const char* face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charSet;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

// The stock fonts keep the names and sizes of the classic system fonts, so that a
// program comparing face names finds what it expects; they are drawn with the
// substitute faces, at the same physical size on devices of other resolutions.
std::unique_ptr<GdiObject> MakeStockFont(int stockIndex) {
  constexpr BYTE kVariableSwiss = 0x22;
  constexpr BYTE kFixedModern = 0x31;
  switch (stockIndex) {
    case OEM_FIXED_FONT:
      return std::make_unique<FontObject>(StockLogFont(12, 400, 255, kFixedModern, "Terminal"), true);
    case ANSI_FIXED_FONT:
      return std::make_unique<FontObject>(StockLogFont(12, 400, 0, kFixedModern, "Courier"), true);
    case ANSI_VAR_FONT:
      return std::make_unique<FontObject>(StockLogFont(12, 400, 0, kVariableSwiss, "MS Sans Serif"), true);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
      return std::make_unique<FontObject>(StockLogFont(16, 700, 0, kVariableSwiss, "System"), true);
    case SYSTEM_FIXED_FONT:
      return std::make_unique<FontObject>(StockLogFont(15, 400, 0, kFixedModern, "Fixedsys"), true);
    case DEFAULT_GUI_FONT:
      return std::make_unique<FontObject>(StockLogFont(-11, 400, 0, kVariableSwiss, "MS Sans Serif"), true);
    default:
      return nullptr;
  }
}

FontObject::FontObject(const LOGFONT& lf, bool deviceScaled)
    : GdiObject(kKind), m_logFont(lf), m_bDeviceScaled(deviceScaled) {
  m_logFont.lfFaceName[LF_FACESIZE - 1] = 0;
}

int FontObject::Describe(int size, void* out) const {
  if (!out) return sizeof(LOGFONT);
  if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
  std::memcpy(out, &m_logFont, sizeof(LOGFONT));
  return sizeof(LOGFONT);
}

std::shared_ptr<FontInstance> FontObject::RealizeFor(const DeviceContext& dc) const {
  double sx = 1.0;
  double sy = 1.0;
  DeviceScale(dc, &sx, &sy);
  if (m_bDeviceScaled) {
    sx *= dc.Device().logPixelsX / kScreenDpi;
    sy *= dc.Device().logPixelsY / kScreenDpi;
  }
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_pRealized || sx != m_lastScaleX || sy != m_lastScaleY) {
    m_pRealized = FontEngine::Instance().Realize(m_logFont, sx, sy);
    m_lastScaleX = sx;
    m_lastScaleY = sy;
  }
  return m_pRealized;
}

std::shared_ptr<FontInstance> SelectedFont(const DeviceContext& dc) {
  const FontObject* font = Find<FontObject>(ToGdiObj(dc.Font()));
  if (!font) font = Find<FontObject>(ObjectTable::Stock(SYSTEM_FONT));
  return font ? font->RealizeFor(dc) : nullptr;
}

void DeviceScale(const DeviceContext& dc, double* scaleX, double* scaleY) {
  if (dc.State().mapMode == MM_TEXT) {
    *scaleX = 1.0;
    *scaleY = 1.0;
    return;
  }
  // Measured through the mapping itself, so that every mapping mode is covered.
  constexpr int kSpan = 10000;
  const POINT a = dc.ToDevice(0, 0);
  const POINT b = dc.ToDevice(kSpan, kSpan);
  *scaleX = static_cast<double>(b.x - a.x) / kSpan;
  *scaleY = static_cast<double>(b.y - a.y) / kSpan;
  if (*scaleX == 0) *scaleX = 1.0 / kSpan;
  if (*scaleY == 0) *scaleY = 1.0 / kSpan;
}

}  // namespace platform::gdi
