/*
 * Shows a wide picture through two lookup tables that tell, for each pixel of the view, which
 * picture column and row to read. SetPicture stores the picture and the warps and has
 * BuildProjection fill the tables; RenderView adds the current pan and tilt to the table values at
 * each paint. During a drag OnMouseMove records the distance from the press point, and the timer
 * adds it to pan and tilt and asks for a repaint. Create has to come before a load, since the
 * tables are built for the view size it stores.
 */
#include "media/PanoramaWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

#include "document/DocumentHost.h"
#include "imaging/ImageLib.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"

namespace {

// Converting a double outside the range of int is undefined, so such values stop at the nearest
// limit and a NaN gives 0. Other values are cut towards zero: -48.4 becomes -48.
int Saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The true non-negative remainder.
int Wrap(int64_t v, int m) {
  // % keeps the sign of v, so a negative remainder is moved up by m: -48 with m = 1000 gives 952.
  // m must be above 0.
  const int64_t r = v % m;
  return static_cast<int>(r < 0 ? r + m : r);
}

double Radians(double a) { return a * std::numbers::pi / 180; }

bool EndsWithJpg(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string tail = path.substr(path.size() - 4);
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the casts.
  return tail[0] == '.' && std::toupper(static_cast<unsigned char>(tail[1])) == 'J' &&
         std::toupper(static_cast<unsigned char>(tail[2])) == 'P' &&
         std::toupper(static_cast<unsigned char>(tail[3])) == 'G';
}

// ---- cursors ------------------------------------------------------------------------

using Grid = std::vector<std::string>;

void Fill(Grid& g, int x, int y) {
  if (x >= 0 && x < 32 && y >= 0 && y < 32) g[size_t(y)][size_t(x)] = '#';
}

// An arrow head: a solid triangle whose apex lies 12 pixels from the hot spot in the
// direction (dx, dy), 6 pixels long, 11 wide at its base.
void ArrowHead(Grid& g, int dx, int dy) {
  for (int t = 0; t < 6; ++t) {  // t from the apex
    for (int s = -t; s <= t; ++s) {
      // One of dx and dy must be 0, as s widens the head along that axis. For (0, -1) the apex is
      // at (16, 3) and the base, at t = 5, runs from x = 11 to 21 on row 8.
      const int along = 12 - t;
      const int x = CPanoramaWnd::kCursorHotX + dx * along + (dx == 0 ? s : 0);
      const int y = CPanoramaWnd::kCursorHotY + dy * along + (dy == 0 ? s : 0);
      Fill(g, x, y);
    }
  }
}

void Dot(Grid& g) {
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) Fill(g, CPanoramaWnd::kCursorHotX + x, CPanoramaWnd::kCursorHotY + y);
}

void Ring(Grid& g) {
  for (int y = -8; y <= 8; ++y)
    for (int x = -8; x <= 8; ++x) {
      const double r = std::sqrt(double(x * x + y * y));
      if (r >= 6 && r <= 7.5) Fill(g, CPanoramaWnd::kCursorHotX + x, CPanoramaWnd::kCursorHotY + y);
    }
}

// Every transparent pixel next to a black one becomes white: the outline.
void Outline(Grid& g) {
  Grid out = g;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Only '#' neighbours count, so the outline stays one pixel thick.
      if (g[size_t(y)][size_t(x)] != ' ') continue;
      for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx)
          if (nx >= 0 && nx < 32 && ny >= 0 && ny < 32 && g[size_t(ny)][size_t(nx)] == '#') out[size_t(y)][size_t(x)] = 'o';
    }
  g = out;
}

}  // namespace

std::vector<std::string> CPanoramaWnd::CursorShape(int id) {
  Grid g(32, std::string(32, ' '));
  switch (id) {
    case kStill:
      ArrowHead(g, 0, -1);
      ArrowHead(g, 0, 1);
      ArrowHead(g, -1, 0);
      ArrowHead(g, 1, 0);
      break;
    case kUp: ArrowHead(g, 0, -1); break;
    case kDown: ArrowHead(g, 0, 1); break;
    case kLeft: ArrowHead(g, -1, 0); break;
    case kRight: ArrowHead(g, 1, 0); break;
    case kHotspot: Ring(g); break;
    default: return {};
  }
  Dot(g);
  // Comes last, because it surrounds just what is already black.
  Outline(g);
  return g;
}

HCURSOR CPanoramaWnd::GetCursor(int id) {
  // Shared by all panorama windows and never emptied, so callers must not destroy a cursor they
  // get here.
  static std::map<int, HCURSOR> cursors;
  auto it = cursors.find(id);
  if (it != cursors.end()) return it->second;
  const Grid g = CursorShape(id);
  if (g.empty()) return LoadCursor(nullptr, IDC_ARROW);
  BYTE andPlane[32 * 4] = {}, xorPlane[32 * 4] = {};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char c = g[size_t(y)][size_t(x)];
      // One bit a pixel, 4 bytes a row, the leftmost pixel in the highest bit: x = 10 is bit 0x20
      // of byte 1. AND 1 with XOR 0 keeps the screen, AND 0 with XOR 1 gives white, and both 0
      // give black.
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      if (c == ' ') andPlane[y * 4 + x / 8] |= bit;
      if (c == 'o') xorPlane[y * 4 + x / 8] |= bit;
    }
  HCURSOR cursor = CreateCursor(nullptr, kCursorHotX, kCursorHotY, 32, 32, andPlane, xorPlane);
  cursors[id] = cursor;
  return cursor;
}

// ---- the window ---------------------------------------------------------------------

CPanoramaWnd::~CPanoramaWnd() {
  if (m_hWnd) DestroyWindow();
}

void CPanoramaWnd::SetHotspot(const std::string& name, int x, int width) {
  m_strHotspot = name;
  m_nHotspotX = x;
  m_nHotspotWidth = width;
}

BOOL CPanoramaWnd::Create(HWND parent, const RECT& rect) {
  if (!CreateEx(0, nullptr, "vr", WS_CHILD, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                parent, kControlId))
    return FALSE;
  // The next SetPicture uses these sizes; tables already built are not redone here.
  m_nViewWidth = rect.right - rect.left;
  m_nViewHeight = rect.bottom - rect.top;
  return TRUE;
}

void CPanoramaWnd::Show(BOOL bShow) {
  if (m_hWnd) ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

BOOL CPanoramaWnd::LoadPanorama(const std::string& path, int fov, int warpX) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // Puts the former cursor back on every way out, early returns included.
  struct Restore {
    HCURSOR c;
    ~Restore() { SetCursor(c); }
  } restore{old};
  int w = 0, h = 0;
  // The document names the file by a Windows path.
  const std::optional<std::string> file = EndsWithJpg(path) ? platform::ResolveWindowsPath(path) : std::nullopt;
  HGLOBAL pixels = file ? LoadJpegFile(file->c_str(), &w, &h) : nullptr;
  if (!pixels) {
    // A wrong extension, an unresolved path and a failed decode all end here, with the state of an
    // earlier picture untouched.
    platform::AfxMessageBox("Cannot open image " + path, MB_OK);
    return FALSE;
  }
  const BYTE* rgb = static_cast<const BYTE*>(GlobalLock(pixels));
  if (!rgb) {
    GlobalFree(pixels);
    platform::AfxMessageBox("Memory error. " + path, MB_OK);
    return FALSE;
  }
  bool ok = true;
  // Caught here so that the pixel block is still unlocked and freed below.
  try {
    SetPicture(rgb, w, h, fov, warpX);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  GlobalUnlock(pixels);
  GlobalFree(pixels);
  if (!ok) {
    platform::AfxMessageBox("Memory error. " + path, MB_OK);
    return FALSE;
  }
  if (m_hWnd) ShowWindow(SW_SHOW);
  return TRUE;
}

void CPanoramaWnd::SetPicture(const BYTE* rgb, int w, int h, int fov, int warpX) {
  // Stays false if an allocation below throws, so RenderView draws nothing from a half-made load.
  m_bLoaded = false;
  m_picture.SetFromRgb(rgb, w, h);
  m_nPanoWidth = w;
  m_nPanoHeight = h;
  m_nPan = m_nTilt = 0;
  m_nFov = fov;
  // 0 asks for a quarter of the view width: 260 gives 65.
  m_nWarpX = warpX != 0 ? warpX : m_nViewWidth / 4;
  m_nWarpY = m_nViewHeight / 4;
  BuildProjection(fov);
  if (m_nViewWidth > 0 && m_nViewHeight > 0) m_view.Create(m_nViewWidth, m_nViewHeight);
  m_bLoaded = true;
}

void CPanoramaWnd::BuildProjection(int fov) {
  m_colOffsets.clear();
  m_rowOffsets.clear();
  const int W = m_nViewWidth, H = m_nViewHeight, PW = m_nPanoWidth, PH = m_nPanoHeight;
  // A view without pixels has no row 0 to take the tilt limit from: no tables.
  if (W <= 0 || H <= 0 || PW <= 0 || PH <= 0) return;
  const double a = Radians(fov);
  // The horizontal angle starts at -tan(a / 2), taken as radians, and grows by one step a column.
  // With fov 80 and W = 260 the step is about 0.00645 and the half range 0.839.
  m_dStepX = 2 * std::tan(a / 2) / W;
  m_dHalfX = W * m_dStepX / 2;
  m_dStepY = 2 * std::tan(a / 2) / H;
  m_dHalfY = H * m_dStepY / 2;
  // The picture rows above a centred view: heights of 1000 and 180 give 410.
  const int g = PH - H < 2 ? 0 : std::clamp((PH - H) / 2, 0, PH - 1);
  m_colOffsets.resize(size_t(W));
  // With a warp of 65 and PW = 1000, column 0 gets 65 * sin(-0.839), cut to -48 and wrapped to
  // 952; column 130 has a sine of 0 and stays 130. RenderView relies on entries within 0 to PW -
  // 1.
  for (int j = 0; j < W; ++j)
    m_colOffsets[size_t(j)] = Wrap(Saturate(j + m_nWarpX * std::sin(j * m_dStepX - m_dHalfX)), PW);
  m_rowOffsets.resize(size_t(W) * size_t(H));
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      const double bend = std::cos(j * m_dStepX - m_dHalfX) * std::sin(i * m_dStepY - m_dHalfY) * m_nWarpY;
      m_rowOffsets[size_t(i) * W + j] = Saturate(double(g) + Saturate(i + bend));
    }
  // The picture row at the top middle of the view, so a tilt of minus this value brings row 0
  // there. With g = 410 and a vertical warp of 45 it is 410 - 33 = 377; with g = 0 it is -33.
  m_nTiltLimit = m_rowOffsets[size_t(W / 2)];
}

int CPanoramaWnd::HotspotLeft() const {
  // A band that has left the view on the left comes round again: x = 50, width 40 and pan 980 give
  // -930, then 70 in a picture of 1000 columns. One still partly visible, such as -20, is kept.
  int hx = m_nHotspotX - m_nPan;
  if (hx < -m_nHotspotWidth) hx += m_nPanoWidth;
  return hx;
}

bool CPanoramaWnd::InHotspot(int x) const {
  if (m_nHotspotWidth == 0) return false;
  const int hx = HotspotLeft();
  return hx < x && x < hx + m_nHotspotWidth;
}

void CPanoramaWnd::RenderView(HDC hdc) {
  const int W = m_nViewWidth, H = m_nViewHeight, PW = m_nPanoWidth, PH = m_nPanoHeight;
  if (!m_bLoaded || m_colOffsets.empty() || m_view.IsEmpty() || m_picture.IsEmpty()) return;
  const uint32_t* src = reinterpret_cast<const uint32_t*>(m_picture.GetBits());
  uint32_t* dst = reinterpret_cast<uint32_t*>(m_view.GetBits());
  const uint32_t grey = 0xFF808080u;
  // The source column of each view column for this pan: both parts lie below PW, so one
  // correction is the remainder.
  std::vector<uint32_t> columns(static_cast<size_t>(W));
  for (int j = 0; j < W; ++j) {
    const int column = m_nPan + m_colOffsets[size_t(j)];
    columns[size_t(j)] = uint32_t(column >= PW ? column - PW : column);
  }
  const int64_t tilt = m_nTilt;
  for (int i = 0; i < H; ++i) {
    const int* rows = m_rowOffsets.data() + size_t(i) * W;
    uint32_t* out = dst + size_t(i) * W;
    for (int j = 0; j < W; ++j) {
      const int64_t row = rows[j] + tilt;
      // A negative row becomes a huge unsigned number, so one comparison catches rows above and
      // below the picture.
      out[j] = uint64_t(row) < uint64_t(PH) ? src[size_t(row) * size_t(PW) + columns[size_t(j)]] : grey;
    }
  }
  m_view.Draw(hdc, 0, 0);
  // This name turns on a display of the band's two edges and the current pan.
  if (m_strHotspot == "~~") {
    const int hx = HotspotLeft();
    platform::FillSolidRect(hdc, hx, 0, 2, H, RGB(230, 240, 125));
    platform::FillSolidRect(hdc, hx + m_nHotspotWidth - 2, 0, 2, H, RGB(130, 240, 255));
    char text[32];
    std::snprintf(text, sizeof text, "<- %d", m_nPan);
    TextOut(hdc, 0, 0, text, static_cast<int>(std::char_traits<char>::length(text)));
  }
}

void CPanoramaWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc) RenderView(hdc);
  EndPaint(m_hWnd, &ps);
}

void CPanoramaWnd::SetDragCursor(int id) {
  m_nCursor = id;
  SetCursor(id ? GetCursor(id) : LoadCursor(nullptr, IDC_ARROW));
}

void CPanoramaWnd::OnLButtonDown(UINT, POINT point) {
  m_ptPress = point;
  // Zeroed so that timer ticks before the first move leave the view still.
  m_ptDrag = POINT{0, 0};
  m_bDragging = true;
  if (InHotspot(point.x)) {
    // A press in the band starts neither capture nor timer. If the parent is no player, the cast
    // gives null and no script runs.
    m_bDragging = false;
    CWnd* parent = m_hWnd ? CWnd::FromHandle(::GetParent(m_hWnd)) : nullptr;
    if (auto* player = dynamic_cast<IPlayerWindow*>(parent)) player->RunScriptByName(m_strHotspot);
    return;
  }
  if (m_hWnd) {
    ::SetCapture(m_hWnd);
    SetTimer(kDragTimer, kDragPeriod);
  }
  SetDragCursor(kStill);
}

void CPanoramaWnd::OnMouseMove(UINT, POINT point) {
  if (m_bDragging) {
    // Right and up are positive. The timer adds this on each tick, so holding the pointer 20
    // pixels to the right keeps turning by 20 columns a tick.
    m_ptDrag = POINT{point.x - m_ptPress.x, m_ptPress.y - point.y};
    int id;
    // The choice affects the cursor alone: (30, 5) shows the right arrow and (30, 10) the up
    // arrow, while (0, 5) has no side and also shows up.
    if (m_ptDrag.x == 0 && m_ptDrag.y == 0)
      id = kStill;
    else if (std::abs(m_ptDrag.y) <= 9 && point.x < m_ptPress.x)
      id = kLeft;
    else if (std::abs(m_ptDrag.y) <= 9 && point.x > m_ptPress.x)
      id = kRight;
    else
      id = point.y < m_ptPress.y ? kUp : kDown;
    SetDragCursor(id);
  } else if (m_nHotspotWidth != 0) {
    SetDragCursor(InHotspot(point.x) ? kHotspot : 0);
  }
}

void CPanoramaWnd::OnLButtonUp(UINT, POINT) {
  m_bDragging = false;
  if (m_hWnd) {
    ::ReleaseCapture();
    KillTimer(kDragTimer);
  }
}

void CPanoramaWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kDragTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  m_nPan += m_ptDrag.x;
  m_nTilt += m_ptDrag.y;
  if (m_ptDrag.x == 0 && m_ptDrag.y == 0) return;
  // Past an end the pan jumps to the opposite edge: with 1000 columns, 995 + 20 gives 0 and 5 - 20
  // gives 999. RenderView's single correction needs it within 0 to PW - 1.
  if (m_nPan >= m_nPanoWidth) m_nPan = 0;
  if (m_nPan < 0) m_nPan = m_nPanoWidth - 1;
  // Two comparisons in this order, also when the limit is negative.
  if (m_nTilt > m_nTiltLimit) m_nTilt = m_nTiltLimit;
  // With a limit of -33, a tilt of 0 becomes -33 above and 33 here. std::clamp would be undefined
  // with its bounds reversed like that.
  if (m_nTilt < -m_nTiltLimit) m_nTilt = -m_nTiltLimit;
  if (m_hWnd) Invalidate(FALSE);
}
