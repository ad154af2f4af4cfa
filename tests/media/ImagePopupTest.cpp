// The image pop-up headless: which files it takes, where its window goes and what size
// it paints a picture at on a 1024 x 768 screen, and that its buttons and keys hide it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "media/ImagePopup.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "support/TempDir.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A 24-bit BMP of w x h whose first half (left, or top when `across` is false) is red
// and the rest blue.
std::string TwoColourBmp(int w, int h, bool across) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t imageSize = uint32_t(stride) * h, fileSize = 54 + imageSize;
  std::string b(fileSize, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;  // bottom-up
    for (int x = 0; x < w; ++x) {
      const bool first = across ? x < w / 2 : y < h / 2;
      const COLORREF c = first ? kRed : kBlue;
      const size_t at = 54 + size_t(row) * stride + size_t(x) * 3;
      b[at] = char(GetBValue(c)), b[at + 1] = char(GetGValue(c)), b[at + 2] = char(GetRValue(c));
    }
  }
  return b;
}

TEST(ImagePopup, PaintSizeOnTheScreen) {
  struct Case {
    int w, h;
    SIZE drawn;
  };
  const Case cases[] = {
      {4000, 1000, {1024, 256}},  // wider than the screen: its width
      {1000, 3000, {256, 768}},   // taller: its height
      {2000, 2000, {768, 768}},   // both, one after the other
      {800, 600, {800, 600}},     // smaller: its own size
      {1024, 768, {1024, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const SIZE s = CImagePopup::PaintSize(c.w, c.h, 1024, 768);
    EXPECT_EQ(s.cx, c.drawn.cx);
    EXPECT_EQ(s.cy, c.drawn.cy);
  }
}

TEST(ImagePopup, FitKeepsTheWindowOnTheScreen) {
  struct Case {
    int x, y, w, h;
    RECT window;
  };
  // Frame additions of 8 x 30.
  const Case cases[] = {
      {100, 100, 300, 200, {100, 100, 408, 330}},   // fits where it is
      {900, 700, 300, 200, {716, 538, 1024, 768}},  // moved back onto the screen
      {100, 100, 4000, 1000, {0, 0, 1024, 768}},    // cut to the screen
      {-50, -20, 100, 100, {0, 0, 108, 130}},       // never above or left of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    const RECT r = CImagePopup::FitRect(c.x, c.y, 8, 30, c.w, c.h, 1024, 768);
    EXPECT_EQ(r.left, c.window.left);
    EXPECT_EQ(r.top, c.window.top);
    EXPECT_EQ(r.right, c.window.right);
    EXPECT_EQ(r.bottom, c.window.bottom);
  }
}

class ImagePopupWindow : public testing::Test {
 protected:
  void SetUp() override {
    platform::WindowFrames::Install();
    ASSERT_TRUE(m_popup.Create(nullptr));
  }
  std::string Win(const std::string& name) const { return platform::UnixToWindows(m_dir / name); }
  // Pumps what is queued.
  static void Drain() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  COLORREF At(int x, int y) {
    std::shared_ptr<platform::Surface> frame = platform::WindowFrames::Get(m_popup.m_hWnd);
    if (!frame || x >= frame->Width() || y >= frame->Height()) return CLR_INVALID;
    return platform::RgbFromPixel(frame->Pixel(x, y));
  }
  void Show() {
    m_popup.FitToImage();
    m_popup.Invalidate();
    m_popup.ShowWindow(SW_SHOW);
    UpdateWindow(m_popup.m_hWnd);
  }

  testsupport::TempDir m_dir;
  CImagePopup m_popup;
};

TEST_F(ImagePopupWindow, IsAToolWindowWithACaption) {
  const LONG_PTR ex = GetWindowLongPtr(m_popup.m_hWnd, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_CLIENTEDGE);
  EXPECT_TRUE((GetWindowLongPtr(m_popup.m_hWnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
  EXPECT_FALSE(IsWindowVisible(m_popup.m_hWnd));
}

TEST_F(ImagePopupWindow, TakesBmpAndJpgInAnyCaseOnly) {
  m_dir.WriteFile("small.bmp", TwoColourBmp(20, 10, true));
  m_dir.WriteFile("SMALL2.BMP", TwoColourBmp(30, 10, true));
  m_dir.WriteFile("photo.jpeg", "not looked at");
  EXPECT_TRUE(m_popup.LoadPicture(Win("small.bmp")));
  EXPECT_EQ(m_popup.Width(), 20u);
  EXPECT_TRUE(m_popup.LoadPicture(Win("small2.bmp")));
  EXPECT_EQ(m_popup.Width(), 30u);
  // A four-letter extension is no picture; the last picture stays.
  platform::headless::ExpectMessageBox(IDOK, "Cannot open image " + Win("photo.jpeg"));
  EXPECT_FALSE(m_popup.LoadPicture(Win("photo.jpeg")));
  platform::headless::ExpectMessageBox(IDOK, "Cannot open image " + Win("gone.bmp"));
  EXPECT_FALSE(m_popup.LoadPicture(Win("gone.bmp")));
  EXPECT_EQ(m_popup.Width(), 30u);
  const std::string jpeg = platform::UnixToWindows(std::string(ZVR_TEST_DATA) + "/jpeg/flower_444.jpg");
  std::string upper = jpeg;
  upper.replace(upper.size() - 4, 4, ".JPG");
  EXPECT_TRUE(m_popup.LoadPicture(upper));
  EXPECT_EQ(m_popup.Width(), 128u);
}

TEST_F(ImagePopupWindow, LargePicturesArePaintedScaledToTheScreen) {
  struct Case {
    const char* name;
    int w, h;
    bool across;
    POINT red, blue, unpainted;
  };
  const Case cases[] = {
      // Drawn 1024 x 256: red left, blue right, nothing below.
      {"wide.bmp", 4000, 1000, true, {100, 100}, {900, 100}, {100, 400}},
      // Drawn 256 x 768: red above, blue below, nothing to the right.
      {"tall.bmp", 1000, 3000, false, {100, 100}, {100, 600}, {400, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_dir.WriteFile(c.name, TwoColourBmp(c.w, c.h, c.across));
    ASSERT_TRUE(m_popup.LoadPicture(Win(c.name)));
    Show();
    RECT window;
    m_popup.GetWindowRect(&window);
    // The window is cut to the screen and lies on it.
    EXPECT_GE(window.left, 0);
    EXPECT_GE(window.top, 0);
    EXPECT_LE(window.right, 1024);
    EXPECT_LE(window.bottom, 768);
    EXPECT_EQ(At(c.red.x, c.red.y), kRed);
    EXPECT_EQ(At(c.blue.x, c.blue.y), kBlue);
    const COLORREF outside = At(c.unpainted.x, c.unpainted.y);
    EXPECT_NE(outside, kRed);
    EXPECT_NE(outside, kBlue);
    m_popup.ShowWindow(SW_HIDE);
    // Paint with a clean frame next time.
    if (auto frame = platform::WindowFrames::Get(m_popup.m_hWnd))
      for (int y = 0; y < frame->Height(); ++y)
        for (int x = 0; x < frame->Width(); ++x) frame->SetPixel(x, y, 0);
  }
}

TEST_F(ImagePopupWindow, SmallPicturesGetAWindowOfTheirSize) {
  m_dir.WriteFile("small.bmp", TwoColourBmp(40, 20, true));
  ASSERT_TRUE(m_popup.LoadPicture(Win("small.bmp")));
  Show();
  RECT client;
  m_popup.GetClientRect(&client);
  EXPECT_EQ(client.right, 40);
  EXPECT_EQ(client.bottom, 20);
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(35, 15), kBlue);
}

TEST_F(ImagePopupWindow, EitherButtonEnterEscapeAndClosingHideIt) {
  m_dir.WriteFile("small.bmp", TwoColourBmp(40, 20, true));
  ASSERT_TRUE(m_popup.LoadPicture(Win("small.bmp")));
  const std::function<void()> answers[] = {
      [&] { platform::headless::MouseInput(m_popup.m_hWnd, WM_LBUTTONUP, 5, 5); },
      [&] { platform::headless::MouseInput(m_popup.m_hWnd, WM_RBUTTONUP, 5, 5); },
      [&] { platform::headless::KeyInput(WM_KEYDOWN, VK_RETURN); },
      [&] { platform::headless::KeyInput(WM_KEYDOWN, VK_ESCAPE); },
      [&] { PostMessage(m_popup.m_hWnd, WM_CLOSE, 0, 0); },
  };
  int n = 0;
  for (const auto& answer : answers) {
    SCOPED_TRACE(n++);
    Show();
    SetFocus(m_popup.m_hWnd);
    ASSERT_TRUE(IsWindowVisible(m_popup.m_hWnd));
    answer();
    Drain();
    EXPECT_FALSE(IsWindowVisible(m_popup.m_hWnd));
    // Hidden, not destroyed: it shows again with its picture.
    EXPECT_TRUE(IsWindow(m_popup.m_hWnd));
    EXPECT_EQ(m_popup.Width(), 40u);
  }
}

}  // namespace
