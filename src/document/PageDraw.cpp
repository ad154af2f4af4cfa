// Drawing a page: its background (a colour, a picture drawn once or in tiles, or the
// background of the first page), then its objects from the bottom of the z order up,
// with copies drawn as their source; and the regions that tell the objects' own
// windows which part of them no object drawn above covers.
#include <algorithm>
#include <array>

#include "document/GdiScope.h"
#include "document/Page.h"
#include "document/PageManager.h"
#include "document/RectMath.h"
#include "imaging/ImageLib.h"
#include "platform/win32/Gdi.h"

void CPage::MakePalette() {
  if (m_palette) DeleteObject(m_palette);
  constexpr int kEntries = 255;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + (kEntries - 1) * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = kEntries;
  for (int i = 0; i < kEntries; ++i) {
    PALETTEENTRY& e = lp->palPalEntry[i];
    e.peRed = static_cast<BYTE>((16 * i) % 256);
    e.peGreen = static_cast<BYTE>((4 * i) % 256);
    e.peBlue = static_cast<BYTE>(i);
    e.peFlags = 0;
  }
  m_palette = CreatePalette(lp);
}

namespace {

// The background bitmaps that the pages left last gave up, newest first (for the whole
// process: all pages are drawn on the user-interface thread). Two are kept: when a page
// is left for the page left before it, that page's bitmap is still there to take back
// while the one just left goes aside. A page's pixels and palette stay as they were read,
// so a kept bitmap is still the one its picture would make.
struct SpareBitmap {
  const CPage* pPage = nullptr;
  HBITMAP hBitmap = nullptr;
};
constexpr size_t kSpareBitmaps = 2;

std::array<SpareBitmap, kSpareBitmaps>& Spares() {
  static std::array<SpareBitmap, kSpareBitmaps> spares;
  return spares;
}

// The page's kept bitmap, taken out of the list; null when none is kept.
HBITMAP TakeSpare(const CPage* page) {
  auto& spares = Spares();
  for (size_t i = 0; i < spares.size(); ++i) {
    if (spares[i].pPage != page || !spares[i].hBitmap) continue;
    HBITMAP bitmap = spares[i].hBitmap;
    for (size_t j = i; j + 1 < spares.size(); ++j) spares[j] = spares[j + 1];
    spares.back() = SpareBitmap{};
    return bitmap;
  }
  return nullptr;
}

}  // namespace

void CPage::CreateBackgroundBitmap() {
  if (m_hBackgroundBitmap) DeleteObject(m_hBackgroundBitmap);
  m_hBackgroundBitmap = TakeSpare(this);
  if (m_hBackgroundBitmap) return;
  if (m_pBackgroundPixels.empty() || !BackgroundComplete()) return;
  m_hBackgroundBitmap =
      RgbImageToBitmap(m_pBackgroundPixels.data(), m_nBackgroundWidth, m_nBackgroundHeight, m_palette);
}

void CPage::DeleteBackgroundBitmap() {
  if (m_hBackgroundBitmap) DeleteObject(m_hBackgroundBitmap);
  m_hBackgroundBitmap = nullptr;
  if (HBITMAP kept = TakeSpare(this)) DeleteObject(kept);
}

void CPage::ReleaseBackgroundBitmap() {
  if (HBITMAP older = TakeSpare(this)) DeleteObject(older);
  if (!m_hBackgroundBitmap) return;
  auto& spares = Spares();
  if (spares.back().hBitmap) DeleteObject(spares.back().hBitmap);
  for (size_t j = spares.size() - 1; j > 0; --j) spares[j] = spares[j - 1];
  spares.front() = SpareBitmap{this, m_hBackgroundBitmap};
  m_hBackgroundBitmap = nullptr;
}

bool CPage::BackgroundComplete() const {
  if (m_nBackgroundWidth <= 0 || m_nBackgroundHeight <= 0) return false;
  return m_pBackgroundPixels.size() / 3 / static_cast<uint64_t>(m_nBackgroundWidth) >=
         static_cast<uint64_t>(m_nBackgroundHeight);
}

void CPage::PaintBackground(HDC hdc, CPage* pFirstPage) {
  if (m_bFirstPageBackground && pFirstPage && pFirstPage != this)
    pFirstPage->DrawBackground(hdc);
  else
    DrawBackground(hdc);
}

void CPage::DrawBackground(HDC hdc) {
  if (!m_bHasBackgroundPicture) {
    const RECT page{0, 0, m_nPageWidth, m_nPageHeight};
    platform::FillSolidRect(hdc, &page, m_crBackground);
    return;
  }
  // A picture without pixels (or of no size: its tiles would never end) draws nothing.
  if (m_pBackgroundPixels.empty() || !BackgroundComplete()) return;
  const int pw = m_nBackgroundWidth, ph = m_nBackgroundHeight;
  const int64_t columns = (int64_t(pw) + m_nPageWidth + 1) / pw;
  const int64_t rows = (int64_t(ph) + m_nPageHeight + 1) / ph;

  if (GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASPRINTER) {
    const BYTE* pixels = m_pBackgroundPixels.data();
    if (!m_bTileBackground) {
      DrawRgbImage(hdc, pixels, pw, ph, 0, 0, m_nPageWidth, m_nPageHeight);
      return;
    }
    for (int64_t i = 0; i < columns; ++i)
      for (int64_t j = 0; j < rows; ++j)
        DrawRgbImage(hdc, pixels, pw, ph, static_cast<int>(i * pw), static_cast<int>(j * ph), pw, ph);
  } else {
    if (!m_hBackgroundBitmap) CreateBackgroundBitmap();
    if (!m_hBackgroundBitmap) return;
    if (!m_bTileBackground) {
      BlitBitmap(hdc, m_hBackgroundBitmap, m_palette, 0, 0);
      return;
    }
    // Only the tiles that meet the clip box are copied; the others would leave no trace.
    RECT clip;
    if (GetClipBox(hdc, &clip) == ERROR) return;
    const int64_t i0 = std::max<int64_t>(0, clip.left / pw), j0 = std::max<int64_t>(0, clip.top / ph);
    const int64_t i1 = std::min<int64_t>(columns, (int64_t(clip.right) + pw - 1) / pw);
    const int64_t j1 = std::min<int64_t>(rows, (int64_t(clip.bottom) + ph - 1) / ph);
    for (int64_t i = i0; i < i1; ++i)
      for (int64_t j = j0; j < j1; ++j)
        BlitBitmap(hdc, m_hBackgroundBitmap, m_palette, static_cast<int>(i * pw), static_cast<int>(j * ph));
  }
  // Tiles that reach past the page's right and bottom edges are blanked.
  const RECT below{0, m_nPageHeight + 1, m_nPageWidth + 1, docrect::Sat(int64_t(m_nPageHeight) + ph)};
  const RECT right{m_nPageWidth + 1, 0, docrect::Sat(int64_t(m_nPageWidth) + pw),
                   docrect::Sat(int64_t(m_nPageHeight) + ph)};
  platform::FillSolidRect(hdc, &below, 0xFFFFFF);
  platform::FillSolidRect(hdc, &right, 0xFFFFFF);
}

void CPage::BlitBitmap(HDC hdc, HBITMAP hBitmap, HPALETTE hPalette, int x, int y) {
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return;
  SetMapMode(mem, GetMapMode(hdc));
  HBITMAP old = SelectObject(mem, hBitmap);
  HPALETTE oldPalette = nullptr;
  if (hPalette && (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE)) {
    oldPalette = SelectPalette(hdc, hPalette, FALSE);
    RealizePalette(hdc);
  }
  BITMAP bm{};
  GetObject(hBitmap, sizeof bm, &bm);
  BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  if (oldPalette) SelectPalette(hdc, oldPalette, FALSE);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void CPage::DrawObjects(HDC hdc, HDC hdcClip, int nOutline, CPageManager* pManager) {
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CPageObject& o = *m_objects[i];
    if (!o.m_bCopy) {
      o.Draw(hdc, hdcClip, nOutline, 0);
      if (o.m_nKind == OBJ_PICTURE && o.HasScrollBars()) {
        docgdi::Region cover;
        GetCoveringRegion(i, pManager, cover);
        o.ClipScrollBars(cover);
      } else if (IHostedWindow* window = o.GetOwnWindow(); window && window->HasWindow()) {
        GiveVisibleRegion(i, pManager, *window);
      }
      continue;
    }
    if (o.m_bHidden || !pManager) continue;
    CPageObject* source = pManager->FindObject(o.m_strText);
    if (!source) continue;
    o.m_rect.right = docrect::Sat(int64_t(o.m_rect.left) + source->m_rect.right - source->m_rect.left);
    o.m_rect.bottom = docrect::Sat(int64_t(o.m_rect.top) + source->m_rect.bottom - source->m_rect.top);
    const POINT offset = source->m_ptDrawOffset;
    const int hidden = source->m_bHidden, copy = source->m_bCopy;
    source->m_ptDrawOffset.x = docrect::Sat(int64_t(o.m_rect.left) - source->m_rect.left);
    source->m_ptDrawOffset.y = docrect::Sat(int64_t(o.m_rect.top) - source->m_rect.top);
    source->m_bHidden = 0;
    source->m_bCopy = 1;
    source->Draw(hdc, hdcClip, nOutline, 0);
    source->m_ptDrawOffset = offset;
    source->m_bHidden = hidden;
    source->m_bCopy = copy;
  }
}

void CPage::UnionObjectRects(const CPage& page, size_t after, HRGN region) {
  if (after == kNoPosition) SetRectRgn(region, 0, 0, 0, 0);
  bool first = true;
  for (size_t i = after == kNoPosition ? 0 : after + 1; i < page.m_objects.size(); ++i) {
    const CPageObject& o = *page.m_objects[i];
    if (o.m_bHidden || o.m_nKind == OBJ_HOT_KEY || o.m_nKind == OBJ_GROUP) continue;
    const RECT b = o.GetBounds();
    if (first) {
      SetRectRgn(region, b.left, b.top, b.right, b.bottom);
      first = false;
    } else {
      docgdi::Region add(b);
      CombineRgn(region, region, add, RGN_OR);
    }
  }
}

void CPage::GetCoveringRegion(size_t position, CPageManager* pManager, HRGN region) {
  SetRectRgn(region, 0, 0, 0, 0);
  auto join = [&](const CPage& page, size_t after) {
    docgdi::Region part;
    UnionObjectRects(page, after, part);
    CombineRgn(region, region, part, RGN_OR);
  };
  CPage* layer = pManager ? pManager->m_pMasterLayer.get() : nullptr;
  CPage* master = pManager ? pManager->m_pMasterPage.get() : nullptr;
  if (this != layer && layer) join(*layer, kNoPosition);
  if (this == master && pManager->m_pCurrentPage && pManager->m_pCurrentPage != this)
    join(*pManager->m_pCurrentPage, kNoPosition);
  join(*this, position);
}

void CPage::GiveVisibleRegion(size_t position, CPageManager* pManager, IHostedWindow& window) {
  docgdi::Region visible;
  GetVisibleRegion(position, pManager, visible);
  const CPageObject& o = *m_objects[position];
  window.SetVisibleRegion(visible, o.m_rect.left, o.m_rect.top);
}

void CPage::GetVisibleRegion(size_t position, CPageManager* pManager, HRGN region) {
  if (position >= m_objects.size()) {
    SetRectRgn(region, 0, 0, 0, 0);
    return;
  }
  CPageObject& o = *m_objects[position];
  bool shaped = false;
  if (o.m_nKind == OBJ_VIDEO && o.m_pVideoWnd && o.m_pVideoWnd->GetShapeRegion(region)) {
    OffsetRgn(region, o.m_rect.left, o.m_rect.top);
    shaped = true;
  }
  if (!shaped) SetRectRgn(region, o.m_rect.left, o.m_rect.top, o.m_rect.right, o.m_rect.bottom);
  docgdi::Region cover;
  GetCoveringRegion(position, pManager, cover);
  CombineRgn(region, region, cover, RGN_DIFF);
  OffsetRgn(region, docrect::Sat(-int64_t(o.m_rect.left)), docrect::Sat(-int64_t(o.m_rect.top)));
}
