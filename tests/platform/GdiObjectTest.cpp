/*
 * Checks the lifetime rules of GDI handles and the state that a device context carries. Objects
 * are created, selected into contexts, deleted and queried again, which shows when a handle stops
 * being valid and which deletes are refused or put off. Further tests follow saved states,
 * coordinate mapping and the capabilities reported for screen, window, printer and memory
 * contexts. The virtual screen and the window surface provider are process-wide, so a test that
 * changes them sets them before it asks for a context and puts them back at the end.
 */
#include <gtest/gtest.h>

#include "platform/gdi/DeviceContext.h"
#include "platform/win32/Gdi.h"

namespace {

TEST(GdiObjects, HandlesAreCheckedByKind) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  // A pen handle is no region, no palette, no context.
  const HGDIOBJ penObj = ToGdiObj(pen);
  // The reinterpreted handle gets past the compiler, so the kind has to be checked at run time.
  // Each call reports a mismatch with its own failure value: ERROR for regions, CLR_INVALID for
  // the palette lookup and 0 for capabilities.
  EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(penObj), nullptr), ERROR);
  EXPECT_EQ(GetNearestPaletteIndex(reinterpret_cast<HPALETTE>(penObj), 0), CLR_INVALID);
  EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(penObj), BITSPIXEL), 0);
  LOGPEN lp{};
  // Success is the number of bytes written, so the size is compared rather than a plain true.
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

  EXPECT_TRUE(DeleteObject(pen));
  // Deleted: every call fails, a second delete too.
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0);
  EXPECT_FALSE(DeleteObject(pen));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  // A value that was not handed out by any create call is refused just like a deleted handle.
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HPEN>(static_cast<uintptr_t>(0x12345678))), nullptr);
  DeleteDC(dc);
  DeleteObject(brush);
}

TEST(GdiObjects, StockObjectsStayAndNewContextsHoldThem) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(white, nullptr);
  // Two names for one stock object, so comparing handles works with either.
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
  // Deleting a stock object reports success and leaves it in place; callers may delete whatever
  // they hold without first asking where it came from.
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(GetObjectType(white), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), static_cast<DWORD>(OBJ_FONT));
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), static_cast<DWORD>(OBJ_PAL));

  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), static_cast<DWORD>(OBJ_MEMDC));
  // A new context starts with stock objects, so there is something valid to draw with and to
  // select back before any of the caller's own objects are chosen.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), white);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
  // The 1 x 1 monochrome bitmap of a new memory context.
  BITMAP bm{};
  ASSERT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteDC(dc);
}

TEST(GdiObjects, SelectedObjectsAreNotDeleted) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 4, 4);
  HBITMAP old = SelectObject(dc, bmp);
  EXPECT_NE(old, nullptr);
  // One context at a time, and no deleting while selected.
  EXPECT_EQ(SelectObject(other, bmp), nullptr);
  // Bitmaps differ from pens and brushes here: deleting a selected bitmap fails outright and is
  // not put off, so the caller has to deselect it and delete again.
  EXPECT_FALSE(DeleteObject(bmp));
  EXPECT_EQ(GetObjectType(bmp), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(SelectObject(dc, old), bmp);
  EXPECT_NE(SelectObject(other, bmp), nullptr);
  // The default bitmap is now in both contexts at once, so the rule of one context at a time does
  // not bind it. Selecting it is what frees bmp, and the delete that follows depends on that.
  SelectObject(other, old);
  EXPECT_TRUE(DeleteObject(bmp));

  // A selected pen stays usable until it is deselected, then it goes.
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(9, 9, 9));
  HPEN oldPen = SelectObject(dc, pen);
  // TRUE here means that the delete was accepted, not that the pen is gone. The handle keeps its
  // type until the old pen is selected back below.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  SelectObject(dc, oldPen);
  EXPECT_EQ(GetObjectType(pen), 0u);

  // Deleting a context lets go of what it held.
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  SelectObject(dc, brush);
  // The same put-off delete, but ended by DeleteDC instead of by selecting another brush. A second
  // DeleteDC on that context then fails, since its handle is gone.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_FALSE(DeleteDC(dc));
  DeleteDC(other);
}

TEST(GdiDc, SaveAndRestoreBringBackStateAndObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SetTextColor(dc, RGB(1, 2, 3));
  // SaveDC returns the depth of the saved stack, counted from 1, and that number can later be
  // given to RestoreDC.
  const int first = SaveDC(dc);
  EXPECT_EQ(first, 1);
  SelectObject(dc, red);
  SetTextColor(dc, RGB(9, 9, 9));
  SetViewportOrgEx(dc, 5, 6, nullptr);
  IntersectClipRect(dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(dc), 2);
  SetBkMode(dc, TRANSPARENT);
  // A negative level counts back from the newest save. This undoes just the background mode; the
  // red pen was selected before the second save, so it stays.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), ToGdiObj(red));
  // A positive level names a save directly and brings back the text colour, pen, origin and clip
  // as they were at that point.
  EXPECT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  POINT org{};
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org.x, 0);
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // A result of 0 means that the context has no clip region, so the one set by IntersectClipRect
  // went with the restore. The call needs an existing region to write to, hence the empty probe.
  EXPECT_EQ(GetClipRgn(dc, probe), 0);
  // Levels that do not exist fail.
  EXPECT_FALSE(RestoreDC(dc, 1));
  EXPECT_FALSE(RestoreDC(dc, -1));
  // The pen is no longer selected, so it can go now.
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_EQ(GetObjectType(red), 0u);
  DeleteObject(probe);
  DeleteDC(dc);
}

TEST(GdiDc, MappingModesMapPointsBothWays) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetWindowOrgEx(dc, 10, 20, nullptr);
  SetViewportOrgEx(dc, 100, 200, nullptr);
  POINT p{15, 25};
  // In MM_TEXT the window origin is subtracted and the viewport origin added: 15 - 10 + 100 = 105
  // and 25 - 20 + 200 = 205.
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(p.y, 205);
  // Extents mean nothing until the mode is anisotropic.
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 30, -20, nullptr);
  p = POINT{15, 25};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  // The extents are set again after the mode change. Their ratio gives the scale, 30 / 10 = 3
  // across and -20 / 10 = -2 down, where the minus sign flips the y axis.
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 30, -20, nullptr);
  p = POINT{15, 25};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 100 + 15);  // (15 - 10) * 3
  EXPECT_EQ(p.y, 200 - 10);  // (25 - 20) * -2
  // The way back divides by the same scale: (115 - 100) / 3 + 10 = 15 and (190 - 200) / -2 + 20 =
  // 25.
  DPtoLP(dc, &p, 1);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 25);
  // Rounding is to the nearest unit, halves away from zero.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, 4, 4, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  // At a scale of 1/4 the values 1, 2 and 3 become 0.25, 0.5 and 0.75, so they round to 0, 1 and
  // 1. The negative y values show that -0.5 goes to -1 and not to 0.
  POINT q[3] = {{1, -1}, {2, -2}, {3, -3}};
  LPtoDP(dc, q, 3);
  EXPECT_EQ(q[0].x, 0);
  EXPECT_EQ(q[0].y, 0);
  EXPECT_EQ(q[1].x, 1);
  EXPECT_EQ(q[1].y, -1);
  EXPECT_EQ(q[2].x, 1);
  // The window extent is a divisor in the mapping, so zero is refused.
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
  // Back to MM_TEXT: one unit is one pixel again.
  SetMapMode(dc, MM_TEXT);
  SIZE ext{};
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext.cx, 1);
  DeleteDC(dc);
}

TEST(GdiDc, ScreenReportsTheVirtualScreen) {
  platform::SetVirtualScreen(800, 600, 32, platform::kDefaultRasterCaps);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  // A screen deeper than 8 bits has no fixed number of colours and reports -1. The 8-bit palette
  // screen further down reports its 20 static colours, although its system palette has 256
  // entries.
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
  EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHDIB);
  EXPECT_FALSE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
  RECT box{};
  EXPECT_EQ(GetClipBox(screen, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 800);
  EXPECT_EQ(box.bottom, 600);
  HDC mem = CreateCompatibleDC(screen);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), 800);
  DeleteDC(mem);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // A released context handle is no longer valid, so it answers 0 as any bad handle does. The
  // 8-bit part below therefore gets a new context.
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 0);

  platform::SetVirtualScreen(640, 480, 8, RC_BITBLT | RC_PALETTE);
  screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 20);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS), RC_BITBLT | RC_PALETTE);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  ReleaseDC(nullptr, screen);
  // No check above ends the test early, as EXPECT carries on after a failure, so this line is
  // reached and later tests find the default screen.
  platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps);
}

}  // namespace

namespace {

// FrameOf is handed over as a plain function and cannot capture anything, so the frame it returns
// has to live at namespace scope. The test fills it before GetDC and empties it at the end.
std::shared_ptr<platform::Surface> g_windowFrame;
std::shared_ptr<platform::Surface> FrameOf(HWND hWnd) {
  // The made-up window value is just compared, not used as a real window. A null result is how the
  // provider says that it does not know a window.
  return hWnd == reinterpret_cast<HWND>(static_cast<uintptr_t>(0x42)) ? g_windowFrame : nullptr;
}

TEST(GdiDc, WindowAndPrinterContextsDrawOnTheirOwnSurfaces) {
  // A window's context draws on the frame the window code hands over; an unknown
  // window falls back to the screen.
  g_windowFrame = platform::Surface::Create(20, 10);
  platform::gdi::SetWindowSurfaceProvider(&FrameOf);
  HWND wnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x42));
  HDC dc = GetDC(wnd);
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
  SetPixel(dc, 3, 4, RGB(1, 2, 3));
  // Reads the surface itself and not the context, which proves that the drawing went to the frame.
  // The COLORREF is converted first because the surface stores pixels in its own format.
  EXPECT_EQ(g_windowFrame->Pixel(3, 4), platform::PixelFromRgb(RGB(1, 2, 3)));
  ReleaseDC(wnd, dc);
  HDC other = GetDC(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x43)));
  GetClipBox(other, &box);
  EXPECT_EQ(box.right, GetSystemMetrics(SM_CXSCREEN));
  ReleaseDC(nullptr, other);
  // The provider is taken out before the frame is dropped, so later tests get contexts without
  // calling FrameOf.
  platform::gdi::SetWindowSurfaceProvider(nullptr);
  g_windowFrame.reset();

  // A printer page: its size is the resolution, the paper may be larger.
  platform::gdi::DeviceInfo printer;
  printer.kind = platform::gdi::DeviceInfo::Kind::Printer;
  printer.technology = DT_RASPRINTER;
  printer.logPixelsX = printer.logPixelsY = 300;
  // At 300 dots an inch 2550 is a width of 8.5 inches. The printable surface is 2430 wide, which
  // leaves a margin of 60 on each side: 60 + 2430 + 60 = 2550. No physical height is set, so the
  // surface's own 3180 is reported below.
  printer.physicalWidth = 2550;
  printer.physicalOffsetX = 60;
  printer.rasterCaps = RC_BITBLT | RC_STRETCHDIB | RC_DI_BITMAP;
  HDC page = platform::gdi::CreateDeviceDC(platform::Surface::Create(2430, 3180), printer);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetDeviceCaps(page, HORZRES), 2430);
  EXPECT_EQ(GetDeviceCaps(page, VERTRES), 3180);
  EXPECT_EQ(GetDeviceCaps(page, PHYSICALWIDTH), 2550);
  EXPECT_EQ(GetDeviceCaps(page, PHYSICALHEIGHT), 3180);
  EXPECT_EQ(GetDeviceCaps(page, PHYSICALOFFSETX), 60);
  EXPECT_EQ(GetDeviceCaps(page, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(page, TECHNOLOGY), DT_RASPRINTER);
  // A memory context made for the printer is compatible with it.
  HDC mem = CreateCompatibleDC(page);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSY), 300);
  DeleteDC(mem);
  EXPECT_TRUE(DeleteDC(page));
}

TEST(GdiDc, FillSolidRectSetsTheBackgroundColourAndFillsWhateverTheMode) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
  // The screen context was needed just to make the memory context and bitmap compatible with it;
  // both stay valid after its release.
  ReleaseDC(nullptr, screen);
  HBITMAP old = SelectObject(dc, bmp);
  SetBkMode(dc, TRANSPARENT);
  // The last two numbers are width and height, so pixels 1 and 2 are filled each way. (3, 3) lies
  // outside and keeps the black of the new bitmap.
  platform::FillSolidRect(dc, 1, 1, 2, 2, RGB(9, 8, 7));
  EXPECT_EQ(GetBkColor(dc), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
