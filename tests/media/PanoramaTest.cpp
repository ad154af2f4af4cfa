// The panorama viewer: loading, the projection's centring and tilt limit, rendering
// with the mended offsets, dragging, the hotspot band and its markers, the cursors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/PanoramaWnd.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageBox.h"
#include "support/GdiCanvas.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"

namespace {

// A JPEG of that size made by ImageMagick: a colour gradient with noise, so that
// columns and rows differ.
std::string MakeJpeg(const testsupport::TempDir& dir, int w, int h, const std::string& name = "p.jpg") {
  const std::string path = dir / name;
  const std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                          " plasma:red-blue -seed 3 -quality 95 " + path + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return path;
}

uint32_t PicturePixel(const CPanoramaWnd& p, int64_t row, int64_t column) {
  return reinterpret_cast<const uint32_t*>(p.m_picture.GetBits())[row * p.m_nPanoWidth + column] & 0xFFFFFFu;
}

uint32_t ViewPixel(const CPanoramaWnd& p, int row, int column) {
  return reinterpret_cast<const uint32_t*>(p.m_view.GetBits())[size_t(row) * p.m_nViewWidth + column] & 0xFFFFFFu;
}

// Every view pixel is grey where its row leaves the picture, else the picture pixel the
// tables name, its column a true remainder of the pan plus the offset.
void ExpectViewFollowsTables(const CPanoramaWnd& p) {
  const int W = p.m_nViewWidth, H = p.m_nViewHeight;
  int wrong = 0;
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      const int64_t row = int64_t(p.m_rowOffsets[size_t(i) * W + j]) + p.m_nTilt;
      const int col = p.m_colOffsets[size_t(j)];
      ASSERT_GE(col, 0);
      ASSERT_LT(col, p.m_nPanoWidth);
      const uint32_t want = row < 0 || row >= p.m_nPanoHeight
                                ? 0x808080u
                                : PicturePixel(p, row, (int64_t(p.m_nPan) + col) % p.m_nPanoWidth);
      wrong += ViewPixel(p, i, j) != want;
    }
  EXPECT_EQ(wrong, 0);
}

CPanoramaWnd& Loaded(CPanoramaWnd& p, const std::string& path, int w, int h, int fov = 80, int warpX = 0) {
  p.m_nViewWidth = w;
  p.m_nViewHeight = h;
  EXPECT_TRUE(p.LoadPanorama(path, fov, warpX));
  return p;
}

TEST(PanoramaProjection, CentringAndTiltLimit) {
  testsupport::TempDir dir;
  struct Case { int pw, ph, w, h, centre; } cases[] = {
      {2000, 500, 400, 300, 100},  // (500 - 300) / 2
      {2000, 301, 400, 300, 0},    // no taller than the view plus 1
      {2000, 302, 400, 300, 1},
      {900, 200, 400, 300, 0},     // lower than the view
  };
  for (const Case& c : cases) {
    CPanoramaWnd p;
    Loaded(p, MakeJpeg(dir, c.pw, c.ph), c.w, c.h);
    ASSERT_EQ(p.m_nPanoWidth, c.pw);
    EXPECT_EQ(p.m_nWarpX, c.w / 4);
    EXPECT_EQ(p.m_nWarpY, c.h / 4);
    // The middle row has no vertical bend: its offsets are the centring plus the row.
    for (int j : {0, c.w / 3, c.w - 1}) EXPECT_EQ(p.m_rowOffsets[size_t(c.h / 2) * c.w + j], c.centre + c.h / 2) << c.ph;
    EXPECT_EQ(p.m_nTiltLimit, p.m_rowOffsets[size_t(c.w / 2)]);
    zvrtest::GdiCanvas canvas(c.w, c.h);
    p.RenderView(canvas.dc());
    ExpectViewFollowsTables(p);
  }
}

TEST(PanoramaProjection, MendedOffsetsStayInsideThePicture) {
  testsupport::TempDir dir;
  const std::string path = MakeJpeg(dir, 300, 200);
  for (int warp : {10 * 300, -300, 1}) {
    CPanoramaWnd p;
    Loaded(p, path, 160, 120, 80, warp);
    EXPECT_EQ(p.m_nWarpX, warp);
    p.m_nPan = 299;
    zvrtest::GdiCanvas canvas(160, 120);
    p.RenderView(canvas.dc());
    ExpectViewFollowsTables(p);
  }
  // A field of view of any value makes tables that stay inside.
  for (int fov : {180, 0, -720, 100000}) {
    CPanoramaWnd p;
    Loaded(p, path, 50, 40, fov, 0);
    zvrtest::GdiCanvas canvas(50, 40);
    p.RenderView(canvas.dc());
    ExpectViewFollowsTables(p);
  }
}

TEST(PanoramaProjection, PanoramaWiderThan32767Columns) {
  testsupport::TempDir dir;
  // A real photograph stretched to 40000 x 1000, past ImageMagick's usual size policy.
  dir.WriteFile("policy/policy.xml",
                "<policymap><policy domain=\"resource\" name=\"width\" value=\"64KP\"/>"
                "<policy domain=\"resource\" name=\"area\" value=\"256MP\"/></policymap>");
  const std::string path = dir / "wide.jpg";
  const std::string cmd = "MAGICK_CONFIGURE_PATH=" + (dir / "policy") + " convert " + std::string(ZVR_TEST_DATA) +
                          "/jpeg/flower_420.jpg -resize 40000x1000! " + path;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CPanoramaWnd p;
  Loaded(p, path, 200, 150);
  ASSERT_EQ(p.m_nPanoWidth, 40000);
  p.m_nPan = 39950;  // the view crosses the picture's right edge
  zvrtest::GdiCanvas canvas(200, 150);
  p.RenderView(canvas.dc());
  ExpectViewFollowsTables(p);
  p.m_nPan = 33000;
  p.RenderView(canvas.dc());
  ExpectViewFollowsTables(p);
}

TEST(PanoramaProjection, EmptyViewBuildsAndDrawsNothing) {
  testsupport::TempDir dir;
  const std::string path = MakeJpeg(dir, 300, 200);
  for (auto size : {std::pair{0, 100}, std::pair{100, 0}}) {
    CPanoramaWnd p;
    Loaded(p, path, size.first, size.second);
    EXPECT_TRUE(p.m_colOffsets.empty());
    EXPECT_TRUE(p.m_rowOffsets.empty());
    zvrtest::GdiCanvas canvas(10, 10, RGB(1, 2, 3));
    p.RenderView(canvas.dc());
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));
  }
}

TEST(PanoramaLoad, RefusesOtherNamesAndFailedFiles) {
  testsupport::TempDir dir;
  const std::string jpeg = MakeJpeg(dir, 40, 20, "a.jpeg");
  const std::string upper = MakeJpeg(dir, 40, 20, "b.JpG");
  dir.WriteFile("bad.jpg", "not a picture");
  struct Case { std::string path; bool ok; } cases[] = {
      {jpeg, false}, {dir / "bad.jpg", false}, {dir / "missing.jpg", false}, {upper, true}};
  for (const Case& c : cases) {
    CPanoramaWnd p;
    p.m_nViewWidth = 20;
    p.m_nViewHeight = 10;
    if (!c.ok) platform::headless::ExpectMessageBox(IDOK, "Cannot open image " + c.path);
    EXPECT_EQ(p.LoadPanorama(c.path, 80, 0) != FALSE, c.ok) << c.path;
    zvrtest::GdiCanvas canvas(20, 10, RGB(1, 2, 3));
    p.RenderView(canvas.dc());
    EXPECT_EQ(canvas.At(5, 5) == RGB(1, 2, 3), !c.ok);
  }
}

TEST(PanoramaDrag, TurnsByTheDisplacementEveryTickAndWraps) {
  testsupport::TempDir dir;
  CPanoramaWnd p;
  Loaded(p, MakeJpeg(dir, 500, 300), 200, 150);
  p.OnLButtonDown(0, POINT{100, 80});
  EXPECT_TRUE(p.m_bDragging);
  EXPECT_EQ(p.m_nCursor, CPanoramaWnd::kStill);
  p.OnMouseMove(0, POINT{130, 80});
  EXPECT_EQ(p.m_nCursor, CPanoramaWnd::kRight);
  p.OnTimer(CPanoramaWnd::kDragTimer);
  EXPECT_EQ(p.m_nPan, 30);
  p.OnTimer(CPanoramaWnd::kDragTimer);
  EXPECT_EQ(p.m_nPan, 60);
  p.m_nPan = 480;
  p.OnTimer(CPanoramaWnd::kDragTimer);
  EXPECT_EQ(p.m_nPan, 0);  // at the right end the pan jumps to 0
  p.OnMouseMove(0, POINT{90, 80});
  EXPECT_EQ(p.m_nCursor, CPanoramaWnd::kLeft);
  p.OnTimer(CPanoramaWnd::kDragTimer);
  EXPECT_EQ(p.m_nPan, 499);
  // Cursors by displacement: up to 9 pixels vertically is sideways, more is up or down.
  const struct { int x, y, cursor; } moves[] = {
      {100, 80, CPanoramaWnd::kStill}, {100, 75, CPanoramaWnd::kUp},  {100, 89, CPanoramaWnd::kDown},
      {120, 89, CPanoramaWnd::kRight}, {120, 90, CPanoramaWnd::kDown}, {80, 70, CPanoramaWnd::kUp}};
  for (const auto& m : moves) {
    p.OnMouseMove(0, POINT{m.x, m.y});
    EXPECT_EQ(p.m_nCursor, m.cursor) << m.x << "," << m.y;
  }
  // Tilting stops at the limit.
  p.OnMouseMove(0, POINT{100, 0});
  for (int i = 0; i < 20; ++i) p.OnTimer(CPanoramaWnd::kDragTimer);
  EXPECT_EQ(p.m_nTilt, p.m_nTiltLimit);
  p.OnLButtonUp(0, POINT{100, 0});
  EXPECT_FALSE(p.m_bDragging);
  p.OnMouseMove(0, POINT{0, 0});
  const int pan = p.m_nPan;
  p.OnTimer(CPanoramaWnd::kDragTimer);  // a tick after the release: the displacement stays 0
  EXPECT_EQ(p.m_nPan, pan + p.m_ptDrag.x);
}

TEST(PanoramaDrag, NegativeTiltLimitClampsInItsOrder) {
  testsupport::TempDir dir;
  CPanoramaWnd p;
  Loaded(p, MakeJpeg(dir, 500, 100), 200, 150);  // lower than the view
  ASSERT_LT(p.m_nTiltLimit, 0);
  p.OnLButtonDown(0, POINT{50, 50});
  p.OnMouseMove(0, POINT{50, 40});
  p.OnTimer(CPanoramaWnd::kDragTimer);
  // Above the (negative) limit gives the limit, which is below minus the limit.
  EXPECT_EQ(p.m_nTilt, -p.m_nTiltLimit);
  zvrtest::GdiCanvas canvas(200, 150);
  p.RenderView(canvas.dc());
  ExpectViewFollowsTables(p);
}

// A parent window that is the player window.
struct Parent : CWnd, testsupport::TestPlayerWindow {
  void RunScriptByName(const std::string& name) override { runs.push_back(name); }
  std::vector<std::string> runs;
};

TEST(PanoramaHotspot, PressInTheBandRunsTheScriptAndStartsNoDrag) {
  testsupport::TempDir dir;
  Parent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "player", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  CPanoramaWnd p;
  p.SetHotspot("door", 250, 40);
  ASSERT_TRUE(p.Create(parent.CWnd::m_hWnd, RECT{10, 10, 210, 160}));
  EXPECT_FALSE(IsWindowVisible(p.m_hWnd));
  EXPECT_EQ(GetDlgCtrlID(p.m_hWnd), 1000);
  ASSERT_TRUE(p.LoadPanorama(MakeJpeg(dir, 500, 300), 80, 0));
  EXPECT_TRUE(IsWindowVisible(p.m_hWnd));
  p.m_nPan = 200;  // the band lies at 50 .. 90 in the view
  p.OnMouseMove(0, POINT{60, 20});
  EXPECT_EQ(p.m_nCursor, CPanoramaWnd::kHotspot);
  p.OnMouseMove(0, POINT{95, 20});
  EXPECT_EQ(p.m_nCursor, 0);
  p.OnLButtonDown(0, POINT{60, 20});
  EXPECT_EQ(parent.runs, (std::vector<std::string>{"door"}));
  EXPECT_FALSE(p.m_bDragging);
  EXPECT_NE(GetCapture(), p.m_hWnd);
  p.OnLButtonDown(0, POINT{50, 20});  // the band's edge is outside it
  EXPECT_EQ(parent.runs.size(), 1u);
  EXPECT_TRUE(p.m_bDragging);
  EXPECT_EQ(GetCapture(), p.m_hWnd);
  p.OnLButtonUp(0, POINT{50, 20});
  EXPECT_NE(GetCapture(), p.m_hWnd);
}

TEST(PanoramaHotspot, AuthorMarkersShowTheBandAndThePan) {
  testsupport::TempDir dir;
  const std::string path = MakeJpeg(dir, 500, 300);
  CPanoramaWnd plain, marked;
  Loaded(plain, path, 200, 150);
  Loaded(marked, path, 200, 150);
  marked.SetHotspot("~~", 150, 40);
  plain.m_nPan = marked.m_nPan = 100;
  zvrtest::GdiCanvas a(200, 150), b(200, 150);
  plain.RenderView(a.dc());
  marked.RenderView(b.dc());
  for (int y : {20, 149}) {
    EXPECT_EQ(b.At(50, y), RGB(230, 240, 125));
    EXPECT_EQ(b.At(51, y), RGB(230, 240, 125));
    EXPECT_EQ(b.At(88, y), RGB(130, 240, 255));
    EXPECT_EQ(b.At(89, y), RGB(130, 240, 255));
    EXPECT_EQ(b.At(52, y), a.At(52, y));
    EXPECT_EQ(b.At(90, y), a.At(90, y));
  }
  // The text "<- 100" at the corner.
  int differs = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x) differs += a.At(x, y) != b.At(x, y);
  EXPECT_GT(differs, 10);
  // A band left of the pan by more than its width is found a turn further on.
  marked.SetHotspot("~~", 20, 40);
  marked.m_nPan = 450;
  marked.RenderView(b.dc());
  EXPECT_EQ(b.At(20 - 450 + 500, 100), RGB(230, 240, 125));
}

TEST(PanoramaCursors, ShapesAndHotSpots) {
  const int ids[] = {CPanoramaWnd::kStill, CPanoramaWnd::kUp,   CPanoramaWnd::kDown,
                     CPanoramaWnd::kLeft,  CPanoramaWnd::kRight, CPanoramaWnd::kHotspot};
  // The apex of each arrow head, 12 pixels from the hot spot.
  const POINT up{16, 3}, down{16, 27}, left{4, 15}, right{28, 15};
  auto at = [](const std::vector<std::string>& g, POINT p) { return g[size_t(p.y)][size_t(p.x)]; };
  for (int id : ids) {
    SCOPED_TRACE(id);
    const std::vector<std::string> g = CPanoramaWnd::CursorShape(id);
    ASSERT_EQ(g.size(), 32u);
    EXPECT_EQ(at(g, POINT{16, 15}), '#');  // the dot
    EXPECT_EQ(at(g, POINT{16, 13}), 'o');  // outlined in white
    EXPECT_EQ(at(g, POINT{0, 0}), ' ');
    EXPECT_EQ(at(g, up) == '#', id == CPanoramaWnd::kStill || id == CPanoramaWnd::kUp);
    EXPECT_EQ(at(g, down) == '#', id == CPanoramaWnd::kStill || id == CPanoramaWnd::kDown);
    EXPECT_EQ(at(g, left) == '#', id == CPanoramaWnd::kStill || id == CPanoramaWnd::kLeft);
    EXPECT_EQ(at(g, right) == '#', id == CPanoramaWnd::kStill || id == CPanoramaWnd::kRight);
    EXPECT_EQ(at(g, POINT{16 + 5, 15 + 5}) == '#', id == CPanoramaWnd::kHotspot);  // the ring

    const platform::CursorImage* image = platform::FindCursorImage(CPanoramaWnd::GetCursor(id));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->xHotSpot, 16);
    EXPECT_EQ(image->yHotSpot, 15);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t px = image->argb[size_t(y) * 32 + x];
        const char c = g[size_t(y)][size_t(x)];
        const char seen = (px >> 24) == 0 ? ' ' : (px & 0xFFFFFF) == 0 ? '#' : 'o';
        ASSERT_EQ(seen, c) << x << "," << y;
      }
  }
  EXPECT_EQ(CPanoramaWnd::GetCursor(CPanoramaWnd::kUp), CPanoramaWnd::GetCursor(CPanoramaWnd::kUp));
}

}  // namespace
