// The backdrop on the headless platform: its painting (the colour, the tiles' counts, the
// stretched picture, the corner), its picture's replacement, and its life with the player
// window: made by the first document that asks, changed by later ones, in the topmost
// band when asked, behind the player window, minimised and brought back with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "imaging/ImageLib.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"
#include "player/BackdropDlg.h"
#include "player/PlayerDlg.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"

namespace {

// A memory context wider and taller than the backdrop's screen, so that what is drawn
// beyond the screen shows; everything starts as kUntouched.
constexpr COLORREF kUntouched = 0x010203;
constexpr int kCanvasW = 40, kCanvasH = 30;

struct Canvas {
  HDC dc;
  HBITMAP bmp, old;
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, kCanvasW, kCanvasH);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    RECT all{0, 0, kCanvasW, kCanvasH};
    platform::FillSolidRect(dc, &all, kUntouched);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// A picture whose pixel (x, y) is red 10 x + 1, green 10 y + 1, blue 200.
std::vector<BYTE> Picture(int w, int h) {
  std::vector<BYTE> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgb.push_back(static_cast<BYTE>(10 * x + 1));
      rgb.push_back(static_cast<BYTE>(10 * y + 1));
      rgb.push_back(200);
    }
  return rgb;
}
COLORREF PictureAt(int x, int y) { return RGB(10 * x + 1, 10 * y + 1, 200); }

// A backdrop of a 10 x 8 screen, without a window.
struct Backdrop : CBackdropDlg {
  Backdrop(int mode, COLORREF colour) {
    m_nScreenWidth = 10;
    m_nScreenHeight = 8;
    m_nPictureMode = mode;
    m_crBackground = colour;
  }
};

TEST(BackdropPaint, ColourFillsTheScreenUnlessStretched) {
  for (int mode : {0, 1, 2, 7}) {
    SCOPED_TRACE(mode);
    Backdrop b(mode, RGB(9, 99, 199));
    Canvas c;
    b.Paint(c.dc);
    const COLORREF inside = mode == 2 ? kUntouched : RGB(9, 99, 199);
    EXPECT_EQ(c.At(0, 0), inside);
    EXPECT_EQ(c.At(9, 7), inside);
    EXPECT_EQ(c.At(10, 7), kUntouched);
    EXPECT_EQ(c.At(9, 8), kUntouched);
  }
}

// Tiled: (picture width + screen width + 1) / picture width columns and (screen height +
// picture height + 1) / picture height rows of the picture 1:1.
struct TileCase {
  int pw, ph;
  int columns, rows;
};

class BackdropTiles : public testing::TestWithParam<TileCase> {};

TEST_P(BackdropTiles, CountsOfTheTiles) {
  const TileCase& t = GetParam();
  Backdrop b(CBackdropDlg::PICTURE_TILED, 0);
  const std::vector<BYTE> rgb = Picture(t.pw, t.ph);
  b.SetPicture(rgb.data(), t.pw, t.ph);
  Canvas c;
  b.Paint(c.dc);
  const int right = t.columns * t.pw, bottom = t.rows * t.ph;
  ASSERT_LT(right, kCanvasW);
  ASSERT_LT(bottom, kCanvasH);
  EXPECT_EQ(c.At(right - t.pw, bottom - t.ph), PictureAt(0, 0));
  EXPECT_EQ(c.At(right - 1, bottom - 1), PictureAt(t.pw - 1, t.ph - 1));
  EXPECT_EQ(c.At(right, 0), right < 10 ? 0 : kUntouched);
  EXPECT_EQ(c.At(0, bottom), bottom < 8 ? 0 : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Table, BackdropTiles,
                         testing::Values(TileCase{12, 10, 1, 1},  // wider than the screen by 2: once
                                         TileCase{10, 8, 2, 2},   // as wide as the screen: twice
                                         TileCase{11, 9, 2, 2},   // one pixel wider: twice still
                                         TileCase{1, 1, 12, 10},  // one pixel: screen + 2
                                         TileCase{3, 2, 4, 5}));

TEST(BackdropPaint, StretchedIsTheImageLibrarysDrawing) {
  Backdrop b(CBackdropDlg::PICTURE_STRETCHED, RGB(9, 99, 199));
  const std::vector<BYTE> rgb = Picture(3, 2);
  b.SetPicture(rgb.data(), 3, 2);
  Canvas ours, reference;
  b.Paint(ours.dc);
  DrawRgbImage(reference.dc, rgb.data(), 3, 2, 0, 0, 10, 8);
  for (int y = 0; y < kCanvasH; ++y)
    for (int x = 0; x < kCanvasW; ++x) ASSERT_EQ(ours.At(x, y), reference.At(x, y)) << x << ", " << y;
}

TEST(BackdropPaint, OtherModesDrawThePictureAtTheCorner) {
  Backdrop b(5, RGB(9, 99, 199));
  const std::vector<BYTE> rgb = Picture(3, 2);
  b.SetPicture(rgb.data(), 3, 2);
  Canvas c;
  b.Paint(c.dc);
  EXPECT_EQ(c.At(0, 0), PictureAt(0, 0));
  EXPECT_EQ(c.At(2, 1), PictureAt(2, 1));
  EXPECT_EQ(c.At(3, 0), RGB(9, 99, 199));
  EXPECT_EQ(c.At(0, 2), RGB(9, 99, 199));
}

// The size comes only with a new picture: a later call without pixels or with no size
// keeps the picture and its size.
TEST(BackdropPaint, PictureWithoutPixelsKeepsTheOldOne) {
  Backdrop b(CBackdropDlg::PICTURE_TILED, 0);
  const std::vector<BYTE> rgb = Picture(3, 2);
  b.SetPicture(rgb.data(), 3, 2);
  const HBITMAP first = b.m_hPicture;
  b.SetPicture(nullptr, 50, 40);
  b.SetPicture(rgb.data(), 0, 2);
  EXPECT_EQ(b.m_hPicture, first);
  EXPECT_EQ(b.m_nPictureWidth, 3);
  EXPECT_EQ(b.m_nPictureHeight, 2);
  Canvas c;
  b.Paint(c.dc);
  EXPECT_EQ(c.At(3, 2), PictureAt(0, 0));
  // A size that is not positive draws nothing of the picture.
  b.m_nPictureWidth = 0;
  Canvas d;
  b.Paint(d.dc);
  EXPECT_EQ(d.At(0, 0), 0u);
}

// ---- with the player window

docwriter::DocumentHeader BackdropHeader(COLORREF colour, int zOrder = 0) {
  docwriter::DocumentHeader h;
  h.backdrop = 1;
  h.backdropColor = static_cast<int>(colour);
  h.zOrder = zOrder;
  h.zOrderAgain = zOrder;
  h.title = "Show";
  h.pageWidth = 60;
  h.pageHeight = 40;
  return h;
}

bool InFrontOf(HWND front, HWND back) {
  const std::vector<HWND> z = platform::GetTopLevelZOrder();
  auto f = std::find(z.begin(), z.end(), front), b = std::find(z.begin(), z.end(), back);
  return f != z.end() && b != z.end() && f < b;
}

class BackdropWindow : public testing::Test {
 protected:
  testsupport::ScopedPlayerProfile m_profile;
};

TEST_F(BackdropWindow, FirstDocumentMakesItLaterOnesChangeIt) {
  CPlayerDlg dlg;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, BackdropHeader(RGB(1, 2, 3), 1)));
  ASSERT_TRUE(dlg.m_pBackdropDlg);
  CBackdropDlg* backdrop = dlg.m_pBackdropDlg.get();
  platform::WindowInfo info{};
  ASSERT_TRUE(platform::GetWindowInfo(backdrop->m_hWnd, &info));
  EXPECT_EQ(info.windowRect.left, 0);
  EXPECT_EQ(info.windowRect.top, 0);
  EXPECT_EQ(info.windowRect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(info.windowRect.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(info.visible);
  EXPECT_NE(info.exStyle & WS_EX_TOPMOST, 0u);
  EXPECT_FALSE(IsWindowEnabled(backdrop->m_hWnd));
  // It cannot be closed.
  SendMessage(backdrop->m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(backdrop->m_hWnd));

  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(dlg.m_hWnd, GWLP_HWNDPARENT)), backdrop->m_hWnd);
  EXPECT_TRUE(InFrontOf(dlg.m_hWnd, backdrop->m_hWnd));
  EXPECT_EQ(backdrop->GetWindowText(), "Show");

  // A later document changes its colour; one without a backdrop leaves it.
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, BackdropHeader(RGB(4, 5, 6))));
  EXPECT_EQ(dlg.m_pBackdropDlg.get(), backdrop);
  EXPECT_EQ(backdrop->m_crBackground, RGB(4, 5, 6));
  docwriter::DocumentHeader plain = BackdropHeader(RGB(7, 8, 9));
  plain.backdrop = 0;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, plain));
  EXPECT_EQ(dlg.m_pBackdropDlg.get(), backdrop);
  EXPECT_EQ(backdrop->m_crBackground, RGB(4, 5, 6));
}

// A backdrop made once the player window exists owns it and lies behind it.
TEST_F(BackdropWindow, MadeByALaterDocumentItStaysBehindThePlayer) {
  CPlayerDlg dlg;
  docwriter::DocumentHeader plain = BackdropHeader(0);
  plain.backdrop = 0;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, plain));
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  EXPECT_FALSE(dlg.m_pBackdropDlg);
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, BackdropHeader(RGB(1, 2, 3))));
  ASSERT_TRUE(dlg.m_pBackdropDlg);
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(dlg.m_hWnd, GWLP_HWNDPARENT)), dlg.m_pBackdropDlg->m_hWnd);
  EXPECT_TRUE(InFrontOf(dlg.m_hWnd, dlg.m_pBackdropDlg->m_hWnd));
}

TEST_F(BackdropWindow, MinimisedWithThePresentationAndBackFullScreenWhenActivated) {
  CPlayerDlg dlg;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, BackdropHeader(RGB(1, 2, 3))));
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  HWND hBackdrop = dlg.m_pBackdropDlg->m_hWnd;
  dlg.MinimizePresentation(FALSE);
  EXPECT_TRUE(IsIconic(hBackdrop));
  EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
  EXPECT_FALSE(IsIconic(dlg.m_hWnd));
  // Its task-bar entry activates it: it covers the screen again, the player in front.
  SendMessage(hBackdrop, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_FALSE(IsIconic(hBackdrop));
  EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
  RECT r{};
  GetWindowRect(hBackdrop, &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  // Restoring through the call works the same.
  dlg.MinimizePresentation(FALSE);
  dlg.MinimizePresentation(TRUE);
  EXPECT_FALSE(IsIconic(hBackdrop));
  EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
  // And so do the scripts' Minimize and Restore.
  CScript script;
  ASSERT_TRUE(script.Compile("Minimize()"));
  dlg.ExecuteScript(&script);
  EXPECT_TRUE(IsIconic(hBackdrop));
  EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
  ASSERT_TRUE(script.Compile("Restore()"));
  dlg.ExecuteScript(&script);
  EXPECT_FALSE(IsIconic(hBackdrop));
  EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
}

// Without a backdrop the player window itself is minimised.
TEST_F(BackdropWindow, WithoutOneThePlayerWindowMinimises) {
  CPlayerDlg dlg;
  docwriter::DocumentHeader plain = BackdropHeader(0);
  plain.backdrop = 0;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, plain));
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  dlg.MinimizePresentation(FALSE);
  EXPECT_TRUE(IsIconic(dlg.m_hWnd));
  dlg.MinimizePresentation(TRUE);
  EXPECT_FALSE(IsIconic(dlg.m_hWnd));
}

}  // namespace
